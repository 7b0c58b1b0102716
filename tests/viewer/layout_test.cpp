// The frame and the view on video memory, cell by cell.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/machine.hpp"
#include "support/terminal_checks.hpp"
#include "viewer/layout.hpp"
#include "viewer/line_store.hpp"

namespace {

using namespace viewer;

// A line table built straight in far memory from a list of texts.
struct Store {
    viewer::LineTable table{pc::dos::far_malloc(viewer::line_table_bytes)};
    std::int16_t count = 0;
    // Slots are filled from 0 upwards, so count is both the next free slot and the number of lines
    // that draw_view and release_lines are told about.
    explicit Store(const std::vector<std::string>& lines) {
        auto* slots = static_cast<pc::dos::FarPointer*>(pc::dos::far_memory(table.block));
        for (const std::string& line : lines) {
            // One byte more than the text for its terminating zero. An empty line therefore still
            // gets a block of one byte rather than a null slot.
            slots[count] = pc::dos::far_malloc(line.size() + 1);
            std::memcpy(pc::dos::far_memory(slots[count]), line.c_str(), line.size() + 1);
            ++count;
        }
    }
    // Frees the table block along with the lines: the line store tests find no far block in use
    // after the same call.
    ~Store() { viewer::release_lines(table, count); }
};

using glancer_test::video_row_text;

// The tests count rows and columns from 1, video memory from 0.
std::uint8_t attribute(int row, int column) {
    return pc::machine().video.at(row - 1, column - 1).attribute;
}

// Every cell of row has this attribute.
void expect_row_attribute(int row, std::uint8_t expected, const std::string& what) {
    // ASSERT_EQ leaves only this helper: the first wrong cell ends the check of this row, and the
    // calling test goes on.
    for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(attribute(row, c), expected) << what << " row " << row << " column " << c;
    }
}

// Also cuts: a text longer than 80 characters loses its end, so use it only for what should fit
// one row.
std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

// The high four bits of an attribute are the background and the low four the text colour, so these
// three share background 7 and differ only in the text.
constexpr std::uint8_t colour_body = 0x70, colour_left = 0x7E, colour_right = 0x7C;

// A freshly reset machine with the arguments the drawing calls need. The machine is global, so
// constructing a second Screen wipes what the first one drew.
struct Screen {
    char name[64] = "notes.txt";
    // Shared by frame() and view() and not cleared between calls, so leftovers of one drawing
    // would show up in the next if the viewer did not blank them.
    char buffer[viewer::line_buffer_bytes];
    ColourScheme colours;
    explicit Screen(std::int16_t mode = pc::colour_text_mode) {
        pc::reset_headless(25, 80, mode);
        // Must follow the reset, because the scheme depends on the video mode set there: the
        // header is 0x17 in colour and 0x70 in monochrome.
        colours = choose_colours();
    }
    void frame() { draw_frame(name, colours, buffer); }
    void view(const Store& store, viewer::ViewState state) {
        draw_view(state, store.table, store.count, colours, buffer);
    }
};

TEST(Layout, FirstViewOfASmallFileInBothSchemes) {
    struct Scheme {
        std::int16_t mode;
        std::uint8_t frame, body, left, right;
    };
    for (const Scheme s : {Scheme{pc::colour_text_mode, 0x17, 0x70, 0x7E, 0x7C},
                           Scheme{pc::monochrome_text_mode, 0x70, 0x07, 0x0F, 0x0F}}) {
        Screen screen(s.mode);
        Store store(
            {"first line", "has \x11 left mark", "has \x10 right mark", "both \x10\x11", ""});
        screen.frame();
        screen.view(store, {});
        EXPECT_EQ(video_row_text(1, 1, 8), " Line:  ");
        EXPECT_EQ(video_row_text(1, 9, 17), "1        ");
        EXPECT_EQ(video_row_text(1, 18, 27), " Col: 0   ");
        EXPECT_EQ(video_row_text(1, 28, 40), "       File: ");
        EXPECT_EQ(video_row_text(1, 41, 80), "NOTES.TXT" + std::string(31, ' '));
        expect_row_attribute(1, s.frame, "header");
        EXPECT_EQ(video_row_text(25).substr(0, 39), " ESC=Quit               GLANCER Utility");
        expect_row_attribute(25, s.frame, "status");
        EXPECT_EQ(video_row_text(2), padded("first line"));
        expect_row_attribute(2, s.body, "plain");
        expect_row_attribute(3, s.left, "left mark");
        expect_row_attribute(4, s.right, "right mark");
        expect_row_attribute(5, s.left, "both marks");
        EXPECT_EQ(video_row_text(6), padded(""));
        for (int row = 7; row <= 24; ++row) {
            EXPECT_EQ(video_row_text(row), padded("")) << row;
            expect_row_attribute(row, s.body, "past the end");
        }
    }
}

TEST(Layout, StatusRowHintUsesTheArrowGlyphs) {
    Screen screen;
    screen.frame();
    const std::string hint = video_row_text(25, 40, 80);
    for (const char arrow : {'\x18', '\x19', '\x1A', '\x1B'}) {
        EXPECT_NE(hint.find(arrow), std::string::npos) << int(arrow);
    }
}

TEST(Layout, MarkOutsideTheVisibleColumnsColoursTheWholeRow) {
    Screen screen;
    std::string far_right(300, 'r');
    // At offset 0 the columns 0 to 79 of the text are visible, so a mark at 250 is never drawn
    // itself, yet it must still colour the row.
    far_right[250] = '\x10';
    std::string far_left(300, 'l');
    far_left[5] = '\x11';
    Store store({far_right, far_left});
    screen.view(store, {0, 0});
    expect_row_attribute(2, colour_right, "mark right of column 80");
    // Offset 100 hides the mark at position 5 on the other side. The line is the second in the
    // store, hence row 3.
    screen.view(store, {0, 100});
    expect_row_attribute(3, colour_left, "mark left of the offset");
}

TEST(Layout, ColumnOffsets) {
    Screen screen;
    std::string line;
    for (int i = 0; i < 499; ++i) {
        line.push_back(static_cast<char>('A' + i % 26));
    }
    Store store({line, "short"});
    screen.view(store, {0, 0});
    EXPECT_EQ(video_row_text(2), line.substr(0, 80));
    screen.view(store, {0, 430});
    EXPECT_EQ(video_row_text(2), padded(line.substr(430, 69)));
    EXPECT_EQ(video_row_text(3), padded(""));
    EXPECT_EQ(video_row_text(1, 24, 27), "430 ");
    screen.view(store, {0, 500});
    EXPECT_EQ(video_row_text(2), padded(""));
    expect_row_attribute(2, colour_body, "offset 500");
    EXPECT_EQ(video_row_text(1, 24, 27), "500 ");
}

TEST(Layout, LoneCarriageReturnAndTab) {
    Screen screen;
    Store store({"before\rafter", "a\tb", std::string(495, 'x') + "ab\rc"});
    screen.view(store, {0, 0});
    EXPECT_EQ(video_row_text(2), padded("after"));
    EXPECT_EQ(video_row_text(3), padded("a\tb"));
    screen.view(store, {0, 490});
    EXPECT_EQ(video_row_text(4), padded("cxxxxab"));
}

TEST(Layout, NoRowKeepsCharactersOfAnEarlierTurn) {
    Screen screen;
    const std::string wide(499, 'z');
    Store store({wide, "q", wide, "ab"});
    screen.view(store, {0, 0});
    // A short line after a wide one in the same turn: the rest of the line
    // buffer is blank, not the wide line's characters.
    EXPECT_EQ(video_row_text(3), padded("q"));
    EXPECT_EQ(video_row_text(5), padded("ab"));
    // Near the last offset a few characters are left: the columns past them
    // lose what the turn before showed there.
    screen.view(store, {0, 490});
    EXPECT_EQ(video_row_text(2), padded(std::string(9, 'z')));
    EXPECT_EQ(video_row_text(3), padded(""));
    screen.view(store, {1, 0});
    EXPECT_EQ(video_row_text(2), padded("q"));
    EXPECT_EQ(video_row_text(3), wide.substr(0, 80));
    EXPECT_EQ(video_row_text(5), padded(""));
}

TEST(Layout, LineFieldAtTheLastLine) {
    Screen screen;
    Store store({});
    screen.view(store, {16248, 0});
    EXPECT_EQ(video_row_text(1, 9, 17), "16249    ");
}

// The header shows the name in capitals; the name itself is left as given.
TEST(Layout, LongFileNameIsCutAtColumn80AndUpperCased) {
    Screen screen;
    std::strcpy(screen.name, "some/very/long/path/to/a/file/named/mixed_Case-name.txt");
    screen.frame();
    EXPECT_EQ(video_row_text(1, 41, 80), "SOME/VERY/LONG/PATH/TO/A/FILE/NAMED/MIXE");
    EXPECT_STREQ(screen.name, "some/very/long/path/to/a/file/named/mixed_Case-name.txt");
    std::strcpy(screen.name, "\x82t\xE9.txt"); // only a-z are raised
    screen.frame();
    EXPECT_EQ(video_row_text(1, 41, 48), "\x82T\xE9.TXT ");
    // Both ends of a-z, and the bytes just outside them, which stay.
    std::strcpy(screen.name, "a`z{A@Z[");
    screen.frame();
    EXPECT_EQ(video_row_text(1, 41, 48), "A`Z{A@Z[");
}

// A name is data: its control bytes show as their glyphs in the header and
// nothing else on the screen moves.
TEST(Layout, ControlBytesInTheNameShowAsGlyphs) {
    Screen plain;
    plain.frame();
    std::vector<std::string> rows;
    for (int row = 2; row <= 25; ++row) {
        rows.push_back(video_row_text(row));
    }
    Screen screen;
    std::strcpy(screen.name, "a\nb\rc\x1b\bd\ae");
    screen.frame();
    EXPECT_EQ(video_row_text(1, 41, 50), "A\nB\rC\x1b\bD\aE");
    for (int row = 2; row <= 25; ++row) {
        EXPECT_EQ(video_row_text(row), rows[static_cast<std::size_t>(row - 2)]) << "row " << row;
    }
}

TEST(Layout, FortyColumnScreenCutsEveryRow) {
    pc::reset_headless(25, 40);
    char name[] = "a.txt";
    char buffer[viewer::line_buffer_bytes];
    const ColourScheme colours = choose_colours();
    draw_frame(name, colours, buffer);
    Store store({std::string(499, 'w')});
    draw_view({}, store.table, store.count, colours, buffer);
    EXPECT_EQ(video_row_text(2, 1, 40), std::string(40, 'w'));
    // The file name would start at column 41, outside the window: its first
    // character lands on column 40.
    EXPECT_EQ(video_row_text(1, 35, 40), "File:A");
    // Near the last column offset the row is blank to the screen's edge.
    draw_view({0, 490}, store.table, store.count, colours, buffer);
    EXPECT_EQ(video_row_text(2, 1, 40), std::string(9, 'w') + std::string(31, ' '));
}

} // namespace
