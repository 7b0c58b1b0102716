// The text output rules of write_text, on video memory.

#include <gtest/gtest.h>

#include <string>

#include "pc/boot.hpp"
#include "pc/machine.hpp"
#include "screen/text_screen.hpp"
#include "support/terminal_checks.hpp"

namespace {

using namespace screen;

using glancer_test::video_row_text;

// A screen filled with '.' so that untouched cells show.
void dotted_screen(std::int16_t rows = 25, std::int16_t columns = 80) {
    pc::reset_headless(rows, columns);
    for (pc::Cell& cell : pc::machine().video.cells) {
        cell.character = '.';
    }
    // The window is 25 by 80 whatever size was asked for, so on a 30 by 40 screen it is wider than
    // the screen and has to be cut.
    set_text_window(1, 1, 25, 80);
    // Text past the right edge is dropped only with wrapping off, and restore_video_mode turns it
    // on, so the at-edge cases need this line.
    set_wrapping(0);
}

TEST(WriteText, Rules) {
    struct Case {
        const char* name;
        int row, column;
        // Each string is a call of its own: {x80, "more"} checks that the at-edge state lasts from
        // one call to the next, {x80 + "yz"} that it works inside one.
        std::vector<std::string> writes;
        // Counted from 1, and not always the row written at: the LF case starts on row 6 and looks
        // at row 7.
        int check_row;
        std::string expected; // columns 1-80 of check_row
    };
    const std::string dots(80, '.');
    const std::string x79(79, 'x');
    const std::string x80(80, 'x');
    // In the case with CR mid-text, abcdef takes columns 10 to 15, CR goes to column 1 and not
    // back to 10, XY takes columns 1 and 2, and columns 3 to 9 keep their seven dots.
    const Case cases[] = {
        {"plain text at a position", 3, 5, {"abc"}, 3, "....abc" + dots.substr(7)},
        {"cut at column 80", 2, 75, {"0123456789"}, 2, dots.substr(0, 74) + "012345"},
        {"at-edge within one write", 2, 1, {x80 + "yz"}, 2, x80},
        {"at-edge across writes", 2, 1, {x80, "more"}, 2, x80},
        {"last byte exactly on column 80, then more", 2, 1, {x79 + "E", "F"}, 2, x79 + "E"},
        {"CR mid-text goes back to column 1",
         4,
         10,
         {"abcdef\rXY"},
         4,
         "XY......." + std::string("abcdef") + dots.substr(15)},
        {"CR ends the at-edge state", 2, 1, {x80 + "lost\rnew"}, 2, "new" + x80.substr(3)},
        {"tab, bell and the marks are glyphs",
         5,
         1,
         {"a\tb\a\x10\x11"},
         5,
         "a\tb\a\x10\x11" + dots.substr(6)},
        {"LF goes to column 1 of the next row", 6, 5, {"ab\ncd"}, 7, "cd" + dots.substr(2)},
        {"the bottom-right cell does not scroll",
         25,
         79,
         {"PQ", "R"},
         25,
         dots.substr(0, 78) + "PQ"},
    };
    for (const Case& c : cases) {
        dotted_screen();
        set_text_position(static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(c.column));
        for (const std::string& w : c.writes) {
            write_text(w.c_str());
        }
        EXPECT_EQ(video_row_text(c.check_row), c.expected) << c.name;
    }
    // Nothing scrolled away in the last case.
    EXPECT_EQ(video_row_text(24), dots);
}

// From column 78 only abc fits, in 78 to 80, and def is dropped at the edge. Were that state still
// on after the new position, Z would be lost too.
TEST(WriteText, SettingThePositionEndsTheAtEdgeState) {
    dotted_screen();
    set_text_position(2, 78);
    write_text("abcdef");
    set_text_position(2, 1);
    write_text("Z");
    EXPECT_EQ(video_row_text(2), "Z" + std::string(76, '.') + "abc");
}

TEST(WriteText, ColoursMakeTheAttribute) {
    dotted_screen();
    set_text_colour(14);
    set_background_colour(7);
    set_text_position(1, 1);
    write_text("A");
    // The background goes in the high four bits and the text colour in the low four: 7 and 14 give
    // 0x7E. Video memory counts from 0, text positions from 1.
    EXPECT_EQ(pc::machine().video.at(0, 0), (pc::Cell{'A', 0x7E}));
}

TEST(WriteText, WindowBoundsWritingAndPositions) {
    dotted_screen();
    // Setting the window also moves the position to its top left corner: the next write sets none,
    // yet starts at row 3, column 11.
    set_text_window(3, 11, 5, 20);
    write_text("0123456789abc"); // cut at column 20
    set_text_position(2, 1);     // window row 2 = screen row 4
    write_text("Q");
    EXPECT_EQ(video_row_text(3, 1, 21), "..........0123456789.");
    EXPECT_EQ(video_row_text(4, 11, 12), "Q.");
    // The window has three rows, so row 4 is refused and the position stays just after Q; W
    // therefore lands in column 12.
    set_text_position(4, 1); // outside the window: ignored
    write_text("W");
    EXPECT_EQ(video_row_text(4, 11, 13), "QW.");
}

TEST(WriteText, WindowIsCutToTheScreenFoundAtStart) {
    dotted_screen(30, 40);
    set_text_window(1, 1, 25, 80);
    set_text_position(1, 1);
    write_text(std::string(60, 'x').c_str());
    EXPECT_EQ(video_row_text(1, 1, 40), std::string(40, 'x'));
    // Row 26 exists on this 30-row screen, so the window alone refuses it.
    set_text_position(26, 1); // below the window's 25 rows
    write_text("nope");
    EXPECT_EQ(video_row_text(1, 1, 4), "xxxx");
    EXPECT_EQ(pc::machine().video.at(25, 0).character, '.');
}

TEST(ScreenHandOver, ClearAndRestore) {
    dotted_screen();
    set_text_colour(0);
    set_background_colour(1);
    set_text_position(10, 10);
    // Blanks take the current colours, here background 1 and text 0, so 0x10, and the cursor goes
    // home.
    clear_screen();
    const pc::Video& video = pc::machine().video;
    for (const pc::Cell& cell : video.cells) {
        ASSERT_EQ(cell, (pc::Cell{' ', 0x10}));
    }
    EXPECT_EQ(video.cursor_row, 0);
    EXPECT_EQ(video.cursor_column, 0);
    show_cursor(0);
    EXPECT_FALSE(video.cursor_visible);
    // The display's code page is the one loaded at start, not the mode's.
    pc::machine().video.code_page = 850;
    restore_video_mode();
    for (const pc::Cell& cell : video.cells) {
        ASSERT_EQ(cell, (pc::Cell{' ', 0x07}));
    }
    EXPECT_EQ(video.code_page, 850);
    EXPECT_TRUE(video.cursor_visible);
    EXPECT_EQ(video.text.wrapping, true);
    EXPECT_EQ(video.text.text_colour, 7);
    EXPECT_EQ(video.text.background, 0);
}

} // namespace
