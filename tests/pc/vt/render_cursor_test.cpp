/*
 * Runs the renderer's output through an emulated terminal and checks the cursor and the state left
 * behind at the end. One record of what the terminal shows lives across several renderings, so
 * every output has to reach the emulator once and in order, or record and screen would part. The
 * second test goes through a whole session: take, one rendering, give back.
 */
#include "pc/vt/render.hpp"

#include <gtest/gtest.h>
#include <string>

#include "support/presenter_screens.hpp"

namespace {

using namespace glancer_test;
using pc::vt::ColourDepth;
using pc::vt::DisplayCaps;
using pc::vt::Shown;

// The cursor ends where the video memory has it, visible or not; outside
// the terminal it cannot show and is hidden.
TEST(Render, CursorFollowsTheVideoMemory) {
    struct Case {
        bool visible;
        int row, column;
        int terminal_rows, terminal_columns;
        bool shows;
    };
    // Rows and columns count from 0, so 24,79 is the last cell of a 25x80 terminal and still
    // shows. In 10x40, 20,5 is out by its row alone and 2,60 by its column alone, which tests each
    // limit by itself.
    const Case cases[] = {
        {true, 3, 7, 25, 80, true},    {false, 3, 7, 25, 80, false}, {true, 24, 79, 25, 80, true},
        {true, 0, 0, 25, 80, true},    {true, 20, 5, 10, 40, false}, {true, 2, 60, 10, 40, false},
        {true, 12, 30, 30, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + " in " +
                     std::to_string(c.terminal_rows) + "x" + std::to_string(c.terminal_columns));
        const DisplayCaps caps{ColourDepth::ansi16, false, false};
        pc::Video video = sample_screen(pc::colour_text_mode);
        Shown shown = terminal(c.terminal_rows, c.terminal_columns);
        VtermScreen vt(c.terminal_rows, c.terminal_columns);
        vt.feed(rendered(video, shown, caps));
        // Move it on from a different state, so both ways are checked.
        video.cursor_visible = c.visible;
        video.cursor_row = static_cast<std::int16_t>(c.row);
        video.cursor_column = static_cast<std::int16_t>(c.column);
        vt.feed(rendered(video, shown, caps));
        EXPECT_EQ(vt.cursor_visible(), c.shows);
        if (c.shows) {
            EXPECT_EQ(vt.cursor_row(), c.row);
            EXPECT_EQ(vt.cursor_column(), c.column);
        }
        // Flipping the visibility and back makes the last rendering restore the state with the
        // position unchanged. A cursor outside the terminal has to stay hidden through both steps.
        video.cursor_visible = !c.visible;
        vt.feed(rendered(video, shown, caps));
        video.cursor_visible = c.visible;
        vt.feed(rendered(video, shown, caps));
        EXPECT_EQ(vt.cursor_visible(), c.shows);
        if (c.shows) {
            EXPECT_EQ(vt.cursor_row(), c.row);
            EXPECT_EQ(vt.cursor_column(), c.column);
        }
    }
}

// Taking hides the cursor; giving back leaves a blank screen in the
// terminal's own colours with the cursor visible at the top left.
TEST(Render, TakeAndGiveBack) {
    VtermScreen vt(screen_rows, screen_columns);
    std::string out;
    pc::vt::append_take(out);
    vt.feed(out);
    EXPECT_FALSE(vt.cursor_visible());

    // The emulator starts blank, so without a drawn screen a give-back that erased nothing would
    // pass too.
    Shown shown = terminal(screen_rows, screen_columns);
    vt.feed(rendered(sample_screen(pc::colour_text_mode), shown,
                     DisplayCaps{ColourDepth::direct, true, true}));
    out.clear();
    pc::vt::append_give_back(out);
    vt.feed(out);
    EXPECT_TRUE(vt.cursor_visible());
    EXPECT_EQ(vt.cursor_row(), 0);
    EXPECT_EQ(vt.cursor_column(), 0);
    // A printed character takes the colours in force, so this one reveals any colour left on by
    // the rendering. It comes after the position checks because it moves the cursor.
    vt.feed("x");
    EXPECT_EQ(vt.foreground(0, 0), vt.default_foreground());
    EXPECT_EQ(vt.background(0, 0), vt.default_background());
    EXPECT_EQ(
        vt.dump(), "x" + std::string(screen_columns - 1, ' ') + "\n" + [] {
            std::string rest;
            for (int row = 1; row < screen_rows; ++row) {
                rest += std::string(screen_columns, ' ') + "\n";
            }
            return rest;
        }());
}

} // namespace
