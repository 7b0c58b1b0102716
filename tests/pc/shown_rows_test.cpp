// Which rows of the video memory a screen of some height shows: the status
// row stays on the last row of a short screen.

#include <gtest/gtest.h>

#include <vector>

#include "pc/video.hpp"

namespace {

std::vector<int> rows_shown(int video_rows, int height) {
    const pc::Video video =
        pc::make_video(static_cast<std::int16_t>(video_rows), 80, pc::colour_text_mode);
    std::vector<int> rows;
    for (int row = 0; row < height; ++row) {
        rows.push_back(pc::shown_video_row(video, height, row));
    }
    return rows;
}

TEST(ShownVideoRows, ShortScreensKeepTheStatusRowLast) {
    struct Case {
        int video_rows;
        int height;
        int last_shown; // the video row on the screen's last row
        int before_last;
    };
    const Case cases[] = {
        {25, 25, 24, 23}, // the whole screen
        {25, 24, 24, 22}, // row 24 of 25 left out
        {25, 20, 24, 18}, // rows 20 to 24 of 25 left out
        {25, 2, 24, 0},   // the header and the status row only
        {40, 30, 29, 28}, // a taller video memory on a screen of more than 25 rows
        {40, 20, 24, 18}, // and on a short one: the blanks below row 25 go first
    };
    for (const Case& c : cases) {
        const std::vector<int> rows = rows_shown(c.video_rows, c.height);
        EXPECT_EQ(rows.back(), c.last_shown) << c.video_rows << " on " << c.height;
        EXPECT_EQ(rows[rows.size() - 2], c.before_last) << c.video_rows << " on " << c.height;
    }
    const std::vector<int> one = rows_shown(25, 1);
    EXPECT_EQ(one, std::vector<int>{24});
    // Rows past the video memory show none.
    const pc::Video video = pc::make_video(25, 80, pc::colour_text_mode);
    EXPECT_EQ(pc::shown_video_row(video, 30, 25), -1);
    EXPECT_EQ(pc::shown_video_row(video, 30, 24), 24);
}

} // namespace
