#include "pc/vt/render.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/presenter_screens.hpp"

namespace {

using namespace glancer_test;
using pc::vt::ColourDepth;
using pc::vt::DisplayCaps;
using pc::vt::Shown;

// A few changed cells cost a few bytes; nothing changed costs nothing; the
// terminal then shows what a full repaint would.
TEST(Render, SecondRenderingWritesOnlyTheChange) {
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        for (ColourDepth depth : all_depths) {
            SCOPED_TRACE(std::string(depth_name(depth)) + " mode " + std::to_string(mode));
            const DisplayCaps caps{depth, false, false};
            pc::Video video = sample_screen(mode);
            Shown shown = terminal(screen_rows, screen_columns);
            VtermScreen vt(screen_rows, screen_columns);
            const std::string first = rendered(video, shown, caps);
            vt.feed(first);

            put(video, 5, 10, "XY", 0x1E);
            put(video, 12, 3, "z", video.at(12, 3).attribute);
            put(video, screen_rows - 1, screen_columns - 1, "!", 0x17); // bottom-right cell
            const std::string second = rendered(video, shown, caps);
            vt.feed(second);
            EXPECT_TRUE(only_own_sequences(second));
            EXPECT_LT(second.size(), 150U);
            EXPECT_LT(second.size() * 20, first.size());
            EXPECT_EQ(rendered(video, shown, caps), "");

            const auto full = repainted(video, screen_rows, screen_columns, caps);
            EXPECT_EQ(screen_differences(vt, full->screen), std::vector<std::string>{});
            // Writing the bottom-right cell did not scroll the terminal.
            EXPECT_EQ(vt.glyph(0, 1), U'L');
            EXPECT_EQ(vt.glyph(screen_rows - 1, screen_columns - 1), U'!');
        }
    }
}

// After the record is declared invalid (a resize, a resume), the screen is
// cleared and painted anew, whatever the terminal showed meanwhile.
TEST(Render, InvalidRecordRepaintsEverything) {
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        SCOPED_TRACE(mode);
        const DisplayCaps caps{ColourDepth::ansi16, true, true};
        const pc::Video video = sample_screen(mode);
        Shown shown = terminal(screen_rows, screen_columns);
        VtermScreen vt(screen_rows, screen_columns);
        vt.feed(rendered(video, shown, caps));
        vt.feed("\x1b[3;5Hshell was here\x1b[44m\x1b[10;1H\x1b[K\x1b[?25h"); // someone else drew

        shown.valid = false;
        const std::string out = rendered(video, shown, caps);
        EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0U);
        vt.feed(out);
        const auto full = repainted(video, screen_rows, screen_columns, caps);
        EXPECT_EQ(screen_differences(vt, full->screen), std::vector<std::string>{});
        EXPECT_FALSE(vt.cursor_visible());
    }
}

} // namespace
