#include "pc/vt/render.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "pc/cp437.hpp"
#include "support/presenter_screens.hpp"

namespace {

using namespace glancer_test;
using pc::vt::ColourDepth;
using pc::vt::DisplayCaps;
using pc::vt::Shown;

// Fills video memory with letters in varied colours, every cell different
// from its neighbours.
void fill_pattern(pc::Video& video, int seed) {
    for (int row = 0; row < video.rows; ++row) {
        for (int column = 0; column < video.columns; ++column) {
            const int n = row * video.columns + column + seed;
            video.at(row, column) = {static_cast<std::uint8_t>('A' + n % 26),
                                     static_cast<std::uint8_t>((row % 8) << 4 | (n % 16))};
        }
    }
}

// A terminal smaller than the video memory shows its left part: its first
// rows, and the PC screen's last row (the status row) on its last row, also
// when the video memory is taller than the PC screen because the terminal
// was when the machine started; the bottom-right cell is written without
// scrolling, and nothing lands outside the terminal (an emulator one row and
// column larger, marked there, keeps its marks).
TEST(Render, SmallerTerminalShowsTheFirstRowsAndTheLast) {
    constexpr int rows = 10;
    constexpr int columns = 40;
    const DisplayCaps caps{ColourDepth::direct, true, true};
    for (const int video_rows : {screen_rows, screen_rows + 5}) {
        SCOPED_TRACE("video rows " + std::to_string(video_rows));
        pc::Video video = blank_video(video_rows);
        fill_pattern(video, 0);
        video.cursor_visible = true;
        video.cursor_row = 20; // below the terminal: the cursor cannot show
        video.cursor_column = 3;

        Shown shown = terminal(rows, columns);
        VtermScreen exact(rows, columns);
        VtermScreen wider(rows + 1, columns + 1);
        const std::string first = rendered(video, shown, caps);
        exact.feed(first);
        wider.feed(first);
        wider.feed("\x1b[0m");
        for (int row = 0; row <= rows; ++row) {
            wider.feed("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(columns + 1) +
                       "H#");
        }
        wider.feed("\x1b[" + std::to_string(rows + 1) + "H" + std::string(columns, '#'));

        fill_pattern(video, 7);
        const std::string second = rendered(video, shown, caps);
        exact.feed(second);
        wider.feed(second);
        for (VtermScreen* vt : {&exact, &wider}) {
            for (int row = 0; row < rows; ++row) {
                const int source = row == rows - 1 ? screen_rows - 1 : row;
                for (int column = 0; column < columns; ++column) {
                    ASSERT_EQ(vt->glyph(row, column),
                              pc::cp437_glyph(video.at(source, column).character))
                        << row << "," << column;
                    ASSERT_EQ(vt->background(row, column),
                              vga[(video.at(source, column).attribute >> 4) & 7]);
                }
            }
            EXPECT_FALSE(vt->cursor_visible());
        }
        for (int row = 0; row <= rows; ++row) {
            EXPECT_EQ(wider.glyph(row, columns), U'#') << row;
        }
        EXPECT_EQ(wider.row_text(rows), std::string(columns + 1, '#'));
    }
}

// A terminal larger than the video memory keeps the rest blank in its own
// colours, also where erasing to the end of a row would spill the row's
// background past column 80.
TEST(Render, LargerTerminalKeepsTheRestBlank) {
    constexpr int rows = 30;
    constexpr int columns = 100;
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        SCOPED_TRACE(mode);
        const DisplayCaps caps{ColourDepth::direct, true, true};
        pc::Video video = sample_screen(mode);
        Shown shown = terminal(rows, columns);
        VtermScreen vt(rows, columns);
        vt.feed(rendered(video, shown, caps));
        // Shorter lines: the trailing blanks of the body rows change.
        for (int row = 1; row <= body_rows; ++row) {
            put(video, row, 4, std::string(30, ' '), video.at(row, 0).attribute);
        }
        vt.feed(rendered(video, shown, caps));
        const auto full = repainted(video, rows, columns, caps);
        EXPECT_EQ(screen_differences(vt, full->screen), std::vector<std::string>{});
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (row < screen_rows && column < screen_columns) {
                    continue;
                }
                ASSERT_EQ(vt.glyph(row, column), U' ') << row << "," << column;
                ASSERT_EQ(vt.background(row, column), vt.default_background())
                    << row << "," << column;
                ASSERT_FALSE(vt.reverse(row, column)) << row << "," << column;
            }
        }
    }
}

} // namespace
