// The video memory as the Windows host sends it to a console that carries
// out virtual-terminal sequences, judged by a strict terminal that fills
// erased and scrolled-in cells with its own colours; and the test that
// tells such a console from one that only accepts the mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <windows.h>

#include "pc/code_page.hpp"
#include "pc/video.hpp"
#include "pc/vt/display_types.hpp"
#include "pc/windows/vt_screen.hpp"
#include "support/strict_terminal.hpp"

namespace {

using glancer_test::StrictColour;
using glancer_test::StrictTerminal;

// The VGA's sixteen colours as 0xRRGGBB, in the PC's order.
constexpr std::uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A viewer's screen: frame rows in 0x17, body rows in 0x70 with a few
// bytes that draw pictures (the two marks, a box corner, a shade), one row
// in 0x7E, the cursor hidden.
pc::Video viewer_video(int first_line) {
    pc::Video video = pc::make_video(25, 80, 3);
    video.cursor_visible = false;
    for (int row = 0; row < 25; ++row) {
        const bool frame = row == 0 || row == 24;
        for (int column = 0; column < 80; ++column) {
            pc::Cell& cell = video.at(row, column);
            cell.attribute = frame ? 0x17 : 0x70;
            cell.character = ' ';
        }
    }
    const std::string header = " Line: " + std::to_string(first_line);
    for (std::size_t i = 0; i < header.size(); ++i) {
        video.at(0, static_cast<int>(i)).character = static_cast<std::uint8_t>(header[i]);
    }
    for (int row = 1; row < 24; ++row) {
        const int line = first_line + row - 1;
        const std::string text = "line " + std::to_string(line) + " \x11\x10\xC9\xB1";
        for (std::size_t i = 0; i < text.size(); ++i) {
            video.at(row, static_cast<int>(2 + i)).character = static_cast<std::uint8_t>(text[i]);
        }
        if (line % 5 == 0) {
            for (int column = 0; column < 80; ++column) {
                video.at(row, column).attribute = 0x7E;
            }
        }
    }
    return video;
}

// Where the strict terminal shows the video memory other than exactly:
// the glyph of code page 437 and the VGA colours in 24-bit colour. A
// terminal shorter than the video memory shows its last row last.
void expect_shows_exactly(const StrictTerminal& terminal, const pc::Video& video) {
    const pc::CodePage& page = pc::code_page(437);
    for (int row = 0; row < terminal.rows(); ++row) {
        const int source = row == terminal.rows() - 1 ? video.rows - 1 : row;
        for (int column = 0; column < terminal.columns(); ++column) {
            const pc::Cell& cell = video.at(source, column);
            const auto& shown = terminal.cell(row, column);
            const StrictColour text{StrictColour::Kind::direct, vga[cell.attribute & 0x0F]};
            const StrictColour background{StrictColour::Kind::direct,
                                          vga[(cell.attribute >> 4) & 0x07]};
            ASSERT_TRUE(shown.glyph == page.glyphs[cell.character] && shown.pen.text == text &&
                        shown.pen.background == background && !shown.pen.reverse)
                << "row " << row << ", column " << column;
        }
    }
    EXPECT_TRUE(terminal.faults().empty()) << terminal.faults().front();
}

TEST(WindowsVtScreen, EveryPresentationShowsTheVgaColoursExactly) {
    StrictTerminal terminal(25, 80, /*back_colour_erase=*/false);
    pc::vt::Shown shown;
    std::string out;
    pc::Video video = viewer_video(1);
    video.pending_bells = 2;
    pc::windows::vt_render(video, shown, 25, 80, out);
    // The bells come after the picture, one BEL each.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.substr(out.size() - 2), "\a\a");
    terminal.feed(out);
    expect_shows_exactly(terminal, video);
    EXPECT_FALSE(terminal.cursor_visible());

    // Lines moving up and down (the presenter may scroll them), a page, and
    // the same screen again, which sends nothing.
    for (const int first : {2, 3, 2, 26, 26}) {
        video = viewer_video(first);
        out.clear();
        pc::windows::vt_render(video, shown, 25, 80, out);
        terminal.feed(out);
        expect_shows_exactly(terminal, video);
    }
    EXPECT_TRUE(out.empty()) << "an unchanged screen sent " << out.size() << " bytes";
}

TEST(WindowsVtScreen, AShorterWindowIsDrawnWholeWithTheStatusRowLast) {
    StrictTerminal terminal(25, 80, false);
    pc::vt::Shown shown;
    std::string out;
    const pc::Video video = viewer_video(1);
    pc::windows::vt_render(video, shown, 25, 80, out);
    terminal.feed(out);
    terminal.resize(20, 80);
    out.clear();
    pc::windows::vt_render(video, shown, 20, 80, out);
    terminal.feed(out);
    expect_shows_exactly(terminal, video);
}

// The console's own screen buffer: a console that takes the mode for the
// sequences and writes them as text (wine's) is no virtual terminal, and
// the buffer is left as it was, its mode and first row.
TEST(WindowsConsole, AModeAcceptedIsNotEnough) {
    const HANDLE buffer =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer == INVALID_HANDLE_VALUE) {
        // Run on a terminal (windows_console_input), the tests have one.
        if (std::getenv("GLANCER_CONSOLE_REQUIRED") != nullptr) {
            FAIL() << "no console";
        }
        GTEST_SKIP() << "no console to make a screen buffer in";
    }
    // What this console does with the mode and a cursor position, seen
    // directly.
    ASSERT_TRUE(SetConsoleMode(buffer, ENABLE_PROCESSED_OUTPUT));
    const bool accepted = SetConsoleMode(buffer, pc::windows::vt_output_mode) != FALSE;
    const wchar_t sequence[] = L"\x1b[1;5H";
    DWORD written = 0;
    SetConsoleCursorPosition(buffer, COORD{0, 0});
    WriteConsoleW(buffer, sequence, 6, &written, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(buffer, &info));
    const bool carried_out = accepted && info.dwCursorPosition.X == 4;
    FillConsoleOutputCharacterW(buffer, L' ', 80, COORD{0, 0}, &written);
    ASSERT_TRUE(SetConsoleMode(buffer, ENABLE_PROCESSED_OUTPUT));

    EXPECT_EQ(pc::windows::carries_vt(buffer), carried_out);
    if (!carried_out) {
        DWORD mode = 0;
        ASSERT_TRUE(GetConsoleMode(buffer, &mode));
        EXPECT_EQ(mode, static_cast<DWORD>(ENABLE_PROCESSED_OUTPUT));
        wchar_t row[8] = {};
        ReadConsoleOutputCharacterW(buffer, row, 8, COORD{0, 0}, &written);
        EXPECT_EQ(std::wstring(row, 8), std::wstring(8, L' '));
    }
    if (std::getenv("GLANCER_CONSOLE_REQUIRED") != nullptr) {
        // Wine's console, where these tests run: the mode is taken, the
        // sequence written as text.
        EXPECT_TRUE(accepted);
        EXPECT_FALSE(carried_out);
    }
    CloseHandle(buffer);
}

} // namespace
