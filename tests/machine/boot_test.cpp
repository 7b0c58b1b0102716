// The video memory the machine starts with for the console it finds: never
// smaller than the PC's 80 x 25, so that the program draws the whole screen
// on any console, and as large as the console up to the largest kept.

#include <gtest/gtest.h>

#include <string>

#include "machine/stand_in_host.hpp"
#include "pc/boot.hpp"
#include "pc/machine.hpp"

namespace {

TEST(Boot, VideoMemoryIsAtLeastThePcScreen) {
    struct Case {
        int rows, columns;             // the console as found
        int video_rows, video_columns; // the video memory made
    };
    const Case cases[] = {
        {25, 80, 25, 80},   {25, 60, 25, 80},     {10, 40, 25, 80}, {24, 80, 25, 80},
        {50, 132, 50, 132}, {300, 300, 255, 255}, {1, 1, 25, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
        pc::reset_headless();
        stand_in::reset();
        stand_in::host().rows = c.rows;
        stand_in::host().columns = c.columns;
        pc::boot();
        const pc::Video& video = pc::machine().video;
        EXPECT_EQ(video.rows, c.video_rows);
        EXPECT_EQ(video.columns, c.video_columns);
        EXPECT_EQ(video.cells.size(), static_cast<std::size_t>(c.video_rows * c.video_columns));
    }
    pc::reset_headless();
}

} // namespace
