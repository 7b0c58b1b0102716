#include "pc/vt/display.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/code_page.hpp"
#include "pc/cp437.hpp"
#include "support/strict_terminal.hpp"
#include "support/vterm_screen.hpp"

namespace {

using glancer_test::screen_differences;
using glancer_test::strict_differences;
using glancer_test::StrictTerminal;
using glancer_test::VtColour;
using glancer_test::VtermScreen;
using pc::vt::ColourDepth;
using pc::vt::DisplayCaps;
using pc::vt::Shown;

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int body_rows = 23;
constexpr int pc_colours = 16;

// The PC's colours as the VGA shows them, in PC order.
constexpr VtColour vga[pc_colours] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// The nearest xterm 256-colour entry to each VGA colour (worked out by hand
// over the cube, the grey ramp and xterm's system colours; a tie goes to the
// cube).
constexpr int xterm_entry[pc_colours] = {16,  19, 34, 37, 124, 127, 130, 248,
                                         240, 12, 83, 87, 203, 207, 227, 231};
// The ANSI colour for each PC colour: red and blue trade places.
constexpr int ansi_entry[pc_colours] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

const char* depth_name(ColourDepth depth) {
    switch (depth) {
    case ColourDepth::ansi8:
        return "ansi8";
    case ColourDepth::ansi16:
        return "ansi16";
    case ColourDepth::indexed256:
        return "indexed256";
    case ColourDepth::direct:
        return "direct";
    }
    return "?";
}

constexpr ColourDepth all_depths[] = {ColourDepth::direct, ColourDepth::indexed256,
                                      ColourDepth::ansi16, ColourDepth::ansi8};

// The colour the emulator should show for a PC text colour.
VtColour expected_text(const VtermScreen& vt, ColourDepth depth, int colour) {
    switch (depth) {
    case ColourDepth::direct:
        return vga[colour];
    case ColourDepth::indexed256:
        return vt.palette_colour(xterm_entry[colour]);
    case ColourDepth::ansi16:
        return vt.palette_colour(ansi_entry[colour]);
    case ColourDepth::ansi8:
        return vt.palette_colour(ansi_entry[colour] % 8);
    }
    return {};
}

// The colour the emulator should show for a PC background (0-7).
VtColour expected_background(const VtermScreen& vt, ColourDepth depth, int colour) {
    return depth == ColourDepth::ansi8 ? vt.palette_colour(ansi_entry[colour])
                                       : expected_text(vt, depth, colour);
}

// A blank video memory with the cursor hidden.
pc::Video blank_video(int rows = screen_rows, int columns = screen_columns,
                      std::int16_t mode = pc::colour_text_mode) {
    pc::Video video =
        pc::make_video(static_cast<std::int16_t>(rows), static_cast<std::int16_t>(columns), mode);
    video.cursor_visible = false;
    return video;
}

// What is known of a terminal of this size that was never drawn on.
Shown terminal(int rows, int columns) {
    Shown shown;
    shown.rows = rows;
    shown.columns = columns;
    return shown;
}

// The bytes of one presentation.
std::string present(const pc::Video& video, Shown& shown, const DisplayCaps& caps) {
    std::string out;
    pc::vt::render(video, shown, caps, out);
    return out;
}

// An emulator of the shown terminal's size after a full repaint of video.
struct Repainted {
    Repainted(int rows, int columns) : screen(rows, columns) {}
    VtermScreen screen;
    std::size_t bytes = 0;
};

// The screen and size of a full repaint, the reference for every other way.
std::unique_ptr<Repainted> repainted(const pc::Video& video, int rows, int columns,
                                     const DisplayCaps& caps) {
    Shown fresh = terminal(rows, columns);
    const std::string out = present(video, fresh, caps);
    auto result = std::make_unique<Repainted>(rows, columns);
    result->bytes = out.size();
    result->screen.feed(out);
    return result;
}

// Writes text into video memory at a cell in one attribute.
void put(pc::Video& video, int row, int column, std::string_view text, std::uint8_t attribute) {
    for (char byte : text) {
        video.at(row, column++) = {static_cast<std::uint8_t>(byte), attribute};
    }
}

// Decodes one UTF-8 code point at bytes[i], advancing i; -1 if malformed.
long decode_utf8(std::string_view bytes, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) {
        return lead;
    }
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length - 1) > bytes.size()) {
        return -1;
    }
    long code_point = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i++]);
        if ((next & 0xC0) != 0x80) {
            return -1;
        }
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return code_point;
}

// The bytes are well-formed UTF-8 whose only controls are the presenter's
// own sequences (cursor moves, SGR, erases, scroll region, IND and RI,
// cursor visibility): no other control, no C1, nothing a file could smuggle
// in.
testing::AssertionResult only_own_sequences(std::string_view bytes) {
    constexpr std::string_view finals = "HABCDGmJKrST";
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t at = i;
        const long code_point = decode_utf8(bytes, i);
        if (code_point < 0) {
            return testing::AssertionFailure() << "malformed UTF-8 at byte " << at;
        }
        if (code_point == 0x1B && i < bytes.size() && bytes[i] == 'M') {
            ++i; // RI
        } else if (code_point == 0x1B) {
            if (i >= bytes.size() || bytes[i] != '[') {
                return testing::AssertionFailure() << "ESC not starting CSI at byte " << at;
            }
            std::size_t end = i + 1;
            while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                          bytes[end] == ';' || bytes[end] == '?')) {
                ++end;
            }
            if (end >= bytes.size()) {
                return testing::AssertionFailure() << "unfinished CSI at byte " << at;
            }
            const std::string_view parameters = bytes.substr(i + 1, end - i - 1);
            const char final_byte = bytes[end];
            const bool cursor_mode =
                parameters == "?25" && (final_byte == 'l' || final_byte == 'h');
            if (!cursor_mode && (parameters.find('?') != std::string_view::npos ||
                                 finals.find(final_byte) == std::string_view::npos)) {
                return testing::AssertionFailure()
                       << "foreign sequence CSI " << parameters << final_byte << " at byte " << at;
            }
            i = end + 1;
        } else if ((code_point < 0x20 && code_point != '\n') ||
                   (code_point >= 0x7F && code_point < 0xA0)) {
            return testing::AssertionFailure() << "control " << code_point << " at byte " << at;
        }
    }
    return testing::AssertionSuccess();
}

// The parameters of every SGR sequence in the bytes ("" counts as 0).
std::vector<int> sgr_parameters(std::string_view bytes) {
    std::vector<int> parameters;
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end == std::string_view::npos || bytes[end] != 'm') {
            continue;
        }
        std::string_view list = bytes.substr(at + 2, end - at - 2);
        while (true) {
            const std::size_t semicolon = list.find(';');
            parameters.push_back(std::atoi(std::string(list.substr(0, semicolon)).c_str()));
            if (semicolon == std::string_view::npos) {
                break;
            }
            list.remove_prefix(semicolon + 1);
        }
    }
    return parameters;
}

// Whether the bytes set a scroll region (CSI top;bottom r).
bool sets_region(std::string_view bytes) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string_view::npos && bytes[end] == 'r' && end > at + 2) {
            return true;
        }
    }
    return false;
}

// ---- Glyphs and colours ----

// Every byte in every attribute (byte b in attribute b): the glyph of the
// PC character set, the text colour from bits 0-3 and the background from
// bits 4-6, blink ignored, in each colour depth.
TEST(Display, EveryByteAndAttributeInEachColourDepth) {
    pc::Video video = blank_video();
    for (int byte = 0; byte < 256; ++byte) {
        video.at(byte / screen_columns, byte % screen_columns) = {static_cast<std::uint8_t>(byte),
                                                                  static_cast<std::uint8_t>(byte)};
    }
    for (ColourDepth depth : all_depths) {
        SCOPED_TRACE(depth_name(depth));
        Shown shown = terminal(screen_rows, screen_columns);
        const std::string out = present(video, shown, DisplayCaps{depth, false, false});
        EXPECT_TRUE(only_own_sequences(out));
        VtermScreen vt(screen_rows, screen_columns);
        vt.feed(out);
        for (int byte = 0; byte < 256; ++byte) {
            const int row = byte / screen_columns;
            const int column = byte % screen_columns;
            SCOPED_TRACE("byte " + std::to_string(byte));
            EXPECT_EQ(vt.glyph(row, column), pc::cp437_glyph(static_cast<std::uint8_t>(byte)));
            EXPECT_EQ(vt.foreground(row, column), expected_text(vt, depth, byte & 0x0F));
            EXPECT_EQ(vt.background(row, column), expected_background(vt, depth, (byte >> 4) & 7));
            EXPECT_FALSE(vt.reverse(row, column));
            if (depth == ColourDepth::ansi8) {
                EXPECT_EQ(vt.bold(row, column), (byte & 0x08) != 0);
            }
        }
        // The rest of the screen: blanks in light grey on black.
        EXPECT_EQ(vt.background(screen_rows - 1, screen_columns - 1),
                  expected_background(vt, depth, 0));
        EXPECT_EQ(vt.foreground(screen_rows - 1, screen_columns - 1), expected_text(vt, depth, 7));
    }
}

// Monochrome: no colour at all, only normal, bold and reverse.
TEST(Display, MonochromeShowsReverseAndBoldOnly) {
    struct Case {
        std::uint8_t attribute;
        bool reverse;
        bool bold;
    };
    const Case cases[] = {
        {0x07, false, false}, {0x0F, false, true}, {0x70, true, false},  {0xF0, true, false},
        {0x78, true, true},   {0x8F, false, true}, {0x17, false, false}, {0x00, false, false},
    };
    pc::Video video = blank_video(screen_rows, screen_columns, pc::monochrome_text_mode);
    for (int byte = 0; byte < 256; ++byte) {
        video.at(byte / screen_columns, byte % screen_columns) = {static_cast<std::uint8_t>(byte),
                                                                  0x07};
    }
    const int case_row = 10;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        put(video, case_row, static_cast<int>(i) * 2, "Mm", cases[i].attribute);
    }
    // Turning bold and reverse off again must also stay within SGR 0, 1, 7.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        put(video, case_row + 1, static_cast<int>(i) * 2, "Mm",
            cases[std::size(cases) - 1 - i].attribute);
    }
    Shown shown = terminal(screen_rows, screen_columns);
    const std::string out = present(video, shown, DisplayCaps{ColourDepth::direct, true, true});
    EXPECT_TRUE(only_own_sequences(out));
    for (int parameter : sgr_parameters(out)) {
        EXPECT_TRUE(parameter == 0 || parameter == 1 || parameter == 7) << parameter;
    }
    VtermScreen vt(screen_rows, screen_columns);
    vt.feed(out);
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(vt.glyph(byte / screen_columns, byte % screen_columns),
                  pc::cp437_glyph(static_cast<std::uint8_t>(byte)))
            << byte;
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("attribute " + std::to_string(cases[i].attribute));
        const int column = static_cast<int>(i) * 2;
        EXPECT_EQ(vt.reverse(case_row, column), cases[i].reverse);
        EXPECT_EQ(vt.bold(case_row, column), cases[i].bold);
        EXPECT_EQ(vt.foreground(case_row, column), vt.default_foreground());
        EXPECT_EQ(vt.background(case_row, column), vt.default_background());
        const Case& mirrored = cases[std::size(cases) - 1 - i];
        EXPECT_EQ(vt.reverse(case_row + 1, column), mirrored.reverse);
        EXPECT_EQ(vt.bold(case_row + 1, column), mirrored.bold);
    }
}

// ---- Only what changed ----

// The viewer's usual look: frame rows, body rows with text, a marked row.
pc::Video sample_screen(std::int16_t mode) {
    const bool mono = mode == pc::monochrome_text_mode;
    pc::Video video = blank_video(screen_rows, screen_columns, mode);
    const std::uint8_t frame = mono ? 0x70 : 0x17;
    const std::uint8_t body = mono ? 0x07 : 0x70;
    for (int column = 0; column < screen_columns; ++column) {
        video.at(0, column) = {' ', frame};
        video.at(screen_rows - 1, column) = {' ', frame};
    }
    put(video, 0, 0, " Line: 1        Col: 0", frame);
    put(video, screen_rows - 1, 0, " ESC=Quit", frame);
    for (int row = 1; row <= body_rows; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            video.at(row, column) = {' ', body};
        }
        put(video, row, 0, "The quick brown fox " + std::to_string(row), body);
    }
    put(video, 7, 30, "\x11 marked", mono ? 0x0F : 0x7E);
    return video;
}

// A few changed cells cost a few bytes; nothing changed costs nothing; the
// terminal then shows what a full repaint would.
TEST(Display, SecondPresentationWritesOnlyTheChange) {
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        for (ColourDepth depth : all_depths) {
            SCOPED_TRACE(std::string(depth_name(depth)) + " mode " + std::to_string(mode));
            const DisplayCaps caps{depth, false, false};
            pc::Video video = sample_screen(mode);
            Shown shown = terminal(screen_rows, screen_columns);
            VtermScreen vt(screen_rows, screen_columns);
            const std::string first = present(video, shown, caps);
            vt.feed(first);

            put(video, 5, 10, "XY", 0x1E);
            put(video, 12, 3, "z", video.at(12, 3).attribute);
            put(video, screen_rows - 1, screen_columns - 1, "!", 0x17); // bottom-right cell
            const std::string second = present(video, shown, caps);
            vt.feed(second);
            EXPECT_TRUE(only_own_sequences(second));
            EXPECT_LT(second.size(), 150U);
            EXPECT_LT(second.size() * 20, first.size());
            EXPECT_EQ(present(video, shown, caps), "");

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
TEST(Display, InvalidRecordRepaintsEverything) {
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        SCOPED_TRACE(mode);
        const DisplayCaps caps{ColourDepth::ansi16, true, true};
        const pc::Video video = sample_screen(mode);
        Shown shown = terminal(screen_rows, screen_columns);
        VtermScreen vt(screen_rows, screen_columns);
        vt.feed(present(video, shown, caps));
        vt.feed("\x1b[3;5Hshell was here\x1b[44m\x1b[10;1H\x1b[K\x1b[?25h"); // someone else drew

        shown.valid = false;
        const std::string out = present(video, shown, caps);
        EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0U);
        vt.feed(out);
        const auto full = repainted(video, screen_rows, screen_columns, caps);
        EXPECT_EQ(screen_differences(vt, full->screen), std::vector<std::string>{});
        EXPECT_FALSE(vt.cursor_visible());
    }
}

// ---- Terminal size ----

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
TEST(Display, SmallerTerminalShowsTheFirstRowsAndTheLast) {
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
        const std::string first = present(video, shown, caps);
        exact.feed(first);
        wider.feed(first);
        wider.feed("\x1b[0m");
        for (int row = 0; row <= rows; ++row) {
            wider.feed("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(columns + 1) +
                       "H#");
        }
        wider.feed("\x1b[" + std::to_string(rows + 1) + "H" + std::string(columns, '#'));

        fill_pattern(video, 7);
        const std::string second = present(video, shown, caps);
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
TEST(Display, LargerTerminalKeepsTheRestBlank) {
    constexpr int rows = 30;
    constexpr int columns = 100;
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        SCOPED_TRACE(mode);
        const DisplayCaps caps{ColourDepth::direct, true, true};
        pc::Video video = sample_screen(mode);
        Shown shown = terminal(rows, columns);
        VtermScreen vt(rows, columns);
        vt.feed(present(video, shown, caps));
        // Shorter lines: the trailing blanks of the body rows change.
        for (int row = 1; row <= body_rows; ++row) {
            put(video, row, 4, std::string(30, ' '), video.at(row, 0).attribute);
        }
        vt.feed(present(video, shown, caps));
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

// ---- A hostile file ----

// Bytes that would be sequences if they reached the terminal as themselves
// show as glyphs and change nothing on the terminal.
TEST(Display, HostileBytesShowAsGlyphsAndChangeNothing) {
    const std::string hostile[] = {
        "\x1b[2J",
        "\x1b]0;owned title\x07",
        "\x1b]52;c;aGVsbG8=\x07",
        "\x1bP+q544e\x1b\\",
        "\x9b"
        "31m\x9b?1049h",
        "\x9d"
        "0;8-bit title\x9c",
        "\x1b[21t\x1b[c\x1b[6n",
        "\x1b[?1049h\x1b[?1000h\x1b[?2004h",
        "\x1b_apc\x1b\\\x1b^pm\x1b\\",
        "\x1b"
        "c\x0e\x0f\x05\x07\r\n\x08\x7f",
        "\xc2\x9b"
        "2J \xe2\x80\xae",
    };
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        for (ColourDepth depth : all_depths) {
            SCOPED_TRACE(std::string(depth_name(depth)) + " mode " + std::to_string(mode));
            pc::Video video = blank_video(screen_rows, screen_columns, mode);
            for (std::size_t i = 0; i < std::size(hostile); ++i) {
                put(video, static_cast<int>(i) * 2, 1, hostile[i], 0x1F);
            }
            Shown shown = terminal(screen_rows, screen_columns);
            const std::string out = present(video, shown, DisplayCaps{depth, true, true});
            EXPECT_TRUE(only_own_sequences(out));
            VtermScreen vt(screen_rows, screen_columns);
            vt.feed(out);
            EXPECT_EQ(vt.title(), "");
            EXPECT_EQ(vt.property_changes(), std::vector<std::string>{});
            EXPECT_FALSE(vt.alternate_screen());
            EXPECT_EQ(vt.strange_sequences(), std::vector<std::string>{});
            EXPECT_EQ(vt.replies(), "");
            EXPECT_EQ(vt.bells(), 0);
            EXPECT_FALSE(vt.cursor_visible());
            for (std::size_t i = 0; i < std::size(hostile); ++i) {
                const int row = static_cast<int>(i) * 2;
                for (std::size_t k = 0; k < hostile[i].size(); ++k) {
                    const auto byte = static_cast<std::uint8_t>(hostile[i][k]);
                    ASSERT_EQ(vt.glyph(row, 1 + static_cast<int>(k)), pc::cp437_glyph(byte))
                        << "string " << i << " byte " << k;
                }
            }
            EXPECT_EQ(vt.glyph(0, 1), U'\u2190'); // ESC shows as its arrow
            EXPECT_EQ(vt.glyph(0, 2), U'[');
        }
    }
}

// The VT100's special graphics set (ESC ( 0): the glyph it shows for each
// byte from 0x5F to 0x7E. The five scan lines and the control pictures are
// bytes that no PC glyph goes to.
constexpr char32_t special_graphics[32] = {
    U' ', U'◆', U'▒', U'␉', U'␌', U'␍', U'␊', U'°', U'±', U'␤', U'␋', U'┘', U'┐', U'┌', U'└', U'┼',
    U'⎺', U'⎻', U'─', U'⎼', U'⎽', U'├', U'┤', U'┴', U'┬', U'│', U'≤', U'≥', U'π', U'≠', U'£', U'·',
};

// The code page 437 bytes that a terminal with the whole VT100 set shows
// through it, by the byte of the set: every line and corner as the single
// line with the same arms, the shades as the checkerboard, the symbols the
// set has.
struct SpecialGraphicsForm {
    char byte;      // in the special graphics set
    const char* pc; // the code page 437 bytes it stands for
};
constexpr SpecialGraphicsForm special_graphics_forms[] = {
    {'x', "\xB3\xBA"},         // vertical
    {'q', "\xC4\xCD"},         // horizontal
    {'l', "\xC9\xD5\xD6\xDA"}, // down and right
    {'k', "\xB7\xB8\xBB\xBF"}, // down and left
    {'m', "\xC0\xC8\xD3\xD4"}, // up and right
    {'j', "\xBC\xBD\xBE\xD9"}, // up and left
    {'t', "\xC3\xC6\xC7\xCC"}, // vertical and right
    {'u', "\xB4\xB5\xB6\xB9"}, // vertical and left
    {'w', "\xC2\xCB\xD1\xD2"}, // down and horizontal
    {'v', "\xC1\xCA\xCF\xD0"}, // up and horizontal
    {'n', "\xC5\xCE\xD7\xD8"}, // vertical and horizontal
    {'a', "\xB0\xB1\xB2"},     // the three shades
    {'`', "\x04"},             // diamond
    {'f', "\xF8"},             // degree
    {'g', "\xF1"},             // plus-minus
    {'y', "\xF3"},             // less or equal
    {'z', "\xF2"},             // greater or equal
    {'{', "\xE3"},             // pi
    {'}', "\x9C"},             // pound
    {'~', "\x07\xF9\xFA"},     // bullet and the middle dots
};

// The glyph that a 7-bit terminal should show for a code page 437 byte:
// where the terminal offers the VT100 set, the set's glyph for the byte that
// stands for it; 0 where the byte goes as an ASCII character instead.
char32_t expected_special_graphics(std::uint8_t pc_byte, const pc::vt::LineDrawing& offered) {
    for (const SpecialGraphicsForm& form : special_graphics_forms) {
        const std::string_view bytes(form.pc);
        if (bytes.find(static_cast<char>(pc_byte)) != std::string_view::npos &&
            offered.offered[static_cast<std::size_t>(form.byte)]) {
            return special_graphics[form.byte - 0x5F];
        }
    }
    return 0;
}

// On a terminal that is not in UTF-8 no byte of 0x80 or above is sent: every
// byte of the PC character set, in a walk that changes them, shows as an
// ASCII character or a line-drawing glyph, a box as single lines where the
// terminal has the line-drawing set and as - | + where it has not; the
// ASCII set is selected again whenever text follows.
TEST(Display, SevenBitTerminalGetsNoByteAbove127) {
    pc::vt::LineDrawing vt100{};
    for (const char byte : std::string_view("`afgjklmnqtuvwxyz{|}~")) {
        vt100.offered[static_cast<std::size_t>(byte)] = true;
    }
    struct Case {
        const char* name;
        pc::vt::LineDrawing line_drawing;
        char32_t double_corner; // how 0xC9 shows
        char32_t shade;         // how 0xB1 shows
    };
    const Case cases[] = {{"line drawing", vt100, U'┌', U'▒'}, {"none", {}, U'+', U'#'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayCaps caps{ColourDepth::ansi16, true, true, true};
        caps.utf8 = false;
        caps.line_drawing = c.line_drawing;
        pc::Video video = blank_video();
        for (int byte = 0; byte < 256; ++byte) {
            video.at(1 + byte / 64, byte % 64) = {static_cast<std::uint8_t>(byte), 0x1F};
        }
        Shown shown = terminal(screen_rows, screen_columns);
        StrictTerminal strict(screen_rows, screen_columns, true, true);
        std::string out = present(video, shown, caps);
        strict.feed(out);
        // A change in a row that holds line drawing and text.
        video.at(4, 3) = {'q', 0x1F};
        video.at(4, 4) = {0xCD, 0x1F};
        const std::string step = present(video, shown, caps);
        strict.feed(step);
        out += step;
        EXPECT_EQ(out.find_first_of(std::string(1, '\0') + "\x80"), std::string::npos);
        for (const char byte : out) {
            ASSERT_LT(static_cast<unsigned char>(byte), 0x80);
        }
        EXPECT_EQ(strict.faults(), std::vector<std::string>{});
        const auto glyphs = pc::vt::glyphs_shown(caps, pc::default_code_page);
        for (int byte = 0; byte < 256; ++byte) {
            const int row = 1 + byte / 64;
            const int column = byte % 64;
            ASSERT_EQ(strict.cell(row, column).glyph, glyphs[video.at(row, column).character])
                << "byte " << byte;
        }
        // And as a terminal shows them, by the set's own glyphs.
        for (int cell = 0; cell < 256; ++cell) {
            const int row = 1 + cell / 64;
            const int column = cell % 64;
            const std::uint8_t byte = video.at(row, column).character;
            const char32_t shown = strict.cell(row, column).glyph;
            const char32_t drawn = expected_special_graphics(byte, c.line_drawing);
            if (drawn != 0) {
                EXPECT_EQ(shown, drawn) << "byte " << int{byte};
            } else if (byte >= 0x20 && byte < 0x7F) {
                EXPECT_EQ(shown, char32_t{byte}) << "byte " << int{byte};
            } else {
                EXPECT_TRUE(shown >= 0x20 && shown < 0x7F) << "byte " << int{byte};
            }
        }
        EXPECT_EQ(strict.cell(4, 3).glyph, U'q');
        EXPECT_EQ(glyphs[0xC9], c.double_corner);
        EXPECT_EQ(glyphs[0xB1], c.shade);
        EXPECT_EQ(glyphs[0x82], U'e'); // é
        EXPECT_EQ(glyphs[0x10], U'>'); // the right mark
        EXPECT_EQ(glyphs[' '], U' ');
        EXPECT_EQ(glyphs['A'], U'A');
    }
}

// The emulator's own check that its hooks work: the sequences the hostile
// test looks for are noticed when they do reach it.
TEST(VtermScreen, NoticesTitlesModesAndStrangeSequences) {
    VtermScreen vt(5, 20);
    vt.feed("\x1b]2;hello\x07\x1b[?1049h\x07\x1b[21t\x1b]52;c;eA==\x07\x1b_x\x1b\\\x1b[c");
    EXPECT_EQ(vt.title(), "hello");
    EXPECT_TRUE(vt.alternate_screen());
    EXPECT_EQ(vt.bells(), 1);
    EXPECT_NE(vt.property_changes(), std::vector<std::string>{});
    const std::vector<std::string> strange = vt.strange_sequences();
    EXPECT_NE(std::find(strange.begin(), strange.end(), "CSI 21 t"), strange.end());
    EXPECT_NE(std::find(strange.begin(), strange.end(), "APC"), strange.end());
    EXPECT_NE(std::find_if(strange.begin(), strange.end(),
                           [](const std::string& s) { return s.rfind("OSC 52", 0) == 0; }),
              strange.end());
    EXPECT_NE(vt.replies(), "");
}

// ---- Cursor and hand-over ----

// The cursor ends where the video memory has it, visible or not; outside
// the terminal it cannot show and is hidden.
TEST(Display, CursorFollowsTheVideoMemory) {
    struct Case {
        bool visible;
        int row, column;
        int terminal_rows, terminal_columns;
        bool shows;
    };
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
        vt.feed(present(video, shown, caps));
        // Move it on from a different state, so both ways are checked.
        video.cursor_visible = c.visible;
        video.cursor_row = static_cast<std::int16_t>(c.row);
        video.cursor_column = static_cast<std::int16_t>(c.column);
        vt.feed(present(video, shown, caps));
        EXPECT_EQ(vt.cursor_visible(), c.shows);
        if (c.shows) {
            EXPECT_EQ(vt.cursor_row(), c.row);
            EXPECT_EQ(vt.cursor_column(), c.column);
        }
        video.cursor_visible = !c.visible;
        vt.feed(present(video, shown, caps));
        video.cursor_visible = c.visible;
        vt.feed(present(video, shown, caps));
        EXPECT_EQ(vt.cursor_visible(), c.shows);
        if (c.shows) {
            EXPECT_EQ(vt.cursor_row(), c.row);
            EXPECT_EQ(vt.cursor_column(), c.column);
        }
    }
}

// Taking hides the cursor; giving back leaves a blank screen in the
// terminal's own colours with the cursor visible at the top left.
TEST(Display, TakeAndGiveBack) {
    VtermScreen vt(screen_rows, screen_columns);
    std::string out;
    pc::vt::append_take(out);
    vt.feed(out);
    EXPECT_FALSE(vt.cursor_visible());

    Shown shown = terminal(screen_rows, screen_columns);
    vt.feed(present(sample_screen(pc::colour_text_mode), shown,
                    DisplayCaps{ColourDepth::direct, true, true}));
    out.clear();
    pc::vt::append_give_back(out);
    vt.feed(out);
    EXPECT_TRUE(vt.cursor_visible());
    EXPECT_EQ(vt.cursor_row(), 0);
    EXPECT_EQ(vt.cursor_column(), 0);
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

// ---- Scrolling and erasing ----

// The viewer's screen over a made-up file of line_count lines, from
// top_line on, cut at column_offset: rows holding 0x11 in the mark colour.
pc::Video viewer_screen(int top_line, int column_offset, std::int16_t mode, int line_count = 200,
                        int extra_marked_line = -1) {
    const bool mono = mode == pc::monochrome_text_mode;
    pc::Video video = blank_video(screen_rows, screen_columns, mode);
    const std::uint8_t frame = mono ? 0x70 : 0x17;
    for (int column = 0; column < screen_columns; ++column) {
        video.at(0, column) = {' ', frame};
        video.at(screen_rows - 1, column) = {' ', frame};
    }
    put(video, 0, 0, " Line: " + std::to_string(top_line + 1), frame);
    put(video, 0, 18, " Col: " + std::to_string(column_offset), frame);
    put(video, screen_rows - 1, 0, " ESC=Quit               GLANCER Utility", frame);
    for (int row = 1; row <= body_rows; ++row) {
        const int line = top_line + row - 1;
        std::string text;
        if (line < line_count) {
            text = "Line " + std::to_string(line) + ": ";
            text += std::string(static_cast<std::size_t>(line * 7 % 61),
                                static_cast<char>('a' + line % 26));
            text += " end";
            if (line % 9 == 4 || line == extra_marked_line) {
                text += " \x11";
            }
        }
        const bool marked = text.find('\x11') != std::string::npos;
        const std::uint8_t attribute = mono ? (marked ? 0x0F : 0x07) : (marked ? 0x7E : 0x70);
        for (int column = 0; column < screen_columns; ++column) {
            const std::size_t index = static_cast<std::size_t>(column + column_offset);
            const char byte = index < text.size() ? text[index] : ' ';
            video.at(row, column) = {static_cast<std::uint8_t>(byte), attribute};
        }
    }
    video.cursor_visible = true;
    video.cursor_row = 6;
    video.cursor_column = 3;
    return video;
}

// Moves of the view: after each, the terminal shows exactly what a full
// repaint shows, in fewer bytes; whole-body moves of up to 11 rows use the
// scroll region and beat the plain difference.
TEST(Display, ViewMovesMatchAFullRepaint) {
    struct Move {
        const char* name;
        int from_top, from_offset, to_top, to_offset;
        int line_count;
        int marked_line; // a line that takes a mark in the new view
        bool scrolls;
    };
    const Move moves[] = {
        {"down 1", 10, 0, 11, 0, 200, -1, true},
        {"down 3", 10, 0, 13, 0, 200, -1, true},
        {"down 11", 10, 0, 21, 0, 200, -1, true},
        {"up 1", 10, 0, 9, 0, 200, -1, true},
        {"up 5", 10, 0, 5, 0, 200, -1, true},
        {"down 12", 10, 0, 22, 0, 200, -1, false},
        {"page down", 10, 0, 33, 0, 200, -1, false},
        {"right 1", 10, 0, 10, 1, 200, -1, false},
        {"mark colour", 10, 0, 10, 0, 200, 15, false},
        {"down 1 near the end", 20, 0, 21, 0, 30, -1, true},
    };
    const DisplayCaps caps_list[] = {
        {ColourDepth::direct, true, true, true},
        {ColourDepth::indexed256, false, true, true},
        {ColourDepth::ansi16, true, true, false},
        {ColourDepth::ansi8, false, true, false, false},
    };
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        for (const DisplayCaps& caps : caps_list) {
            for (const Move& move : moves) {
                SCOPED_TRACE(std::string(move.name) + ", " + depth_name(caps.depth) +
                             (caps.back_colour_erase ? " bce" : "") +
                             (caps.scroll_many ? " SU/SD" : " IND/RI") + ", mode " +
                             std::to_string(mode));
                const pc::Video from =
                    viewer_screen(move.from_top, move.from_offset, mode, move.line_count);
                const pc::Video to = viewer_screen(move.to_top, move.to_offset, mode,
                                                   move.line_count, move.marked_line);
                DisplayCaps plain_caps = caps;
                plain_caps.scroll_region = false;

                Shown shown = terminal(screen_rows, screen_columns);
                Shown plain_shown = terminal(screen_rows, screen_columns);
                VtermScreen vt(screen_rows, screen_columns);
                VtermScreen plain_vt(screen_rows, screen_columns);
                StrictTerminal strict(screen_rows, screen_columns, caps.back_colour_erase);
                const std::string first = present(from, shown, caps);
                vt.feed(first);
                strict.feed(first);
                plain_vt.feed(present(from, plain_shown, plain_caps));
                const std::string step = present(to, shown, caps);
                const std::string plain = present(to, plain_shown, plain_caps);
                vt.feed(step);
                strict.feed(step);
                plain_vt.feed(plain);

                const auto full = repainted(to, screen_rows, screen_columns, caps);
                StrictTerminal strict_full(screen_rows, screen_columns, caps.back_colour_erase);
                Shown fresh = terminal(screen_rows, screen_columns);
                strict_full.feed(present(to, fresh, caps));
                EXPECT_TRUE(only_own_sequences(step));
                EXPECT_EQ(screen_differences(vt, full->screen), std::vector<std::string>{});
                EXPECT_EQ(screen_differences(plain_vt, full->screen), std::vector<std::string>{});
                EXPECT_EQ(strict_differences(strict, strict_full), std::vector<std::string>{});
                EXPECT_EQ(strict.faults(), std::vector<std::string>{});
                EXPECT_LT(step.size(), full->bytes);
                EXPECT_EQ(sets_region(step), move.scrolls);
                if (move.scrolls) {
                    EXPECT_LT(step.size(), plain.size());
                }
            }
        }
    }
}

// One presentation after another on the same record, walking through a
// file on a terminal of some size: the record stays true to the terminal
// through scrolls and erases.
void walk_through(int rows, int columns, std::int16_t mode, const DisplayCaps& caps) {
    const int walk[][2] = {{0, 0},   {1, 0},  {2, 0},   {5, 0},   {16, 0},  {15, 0},  {15, 3},
                           {26, 3},  {25, 0}, {14, 0},  {3, 0},   {0, 0},   {0, 430}, {1, 430},
                           {1, 500}, {0, 0},  {170, 0}, {177, 0}, {176, 0}, {165, 0}};
    Shown shown = terminal(rows, columns);
    VtermScreen vt(rows, columns);
    StrictTerminal strict(rows, columns, caps.back_colour_erase);
    for (const auto& [top, offset] : walk) {
        SCOPED_TRACE("top " + std::to_string(top) + " offset " + std::to_string(offset));
        const pc::Video video = viewer_screen(top, offset, mode, 180);
        const std::string step = present(video, shown, caps);
        vt.feed(step);
        strict.feed(step);
        const auto full = repainted(video, rows, columns, caps);
        StrictTerminal strict_full(rows, columns, caps.back_colour_erase);
        Shown fresh = terminal(rows, columns);
        strict_full.feed(present(video, fresh, caps));
        ASSERT_EQ(screen_differences(vt, full->screen), std::vector<std::string>{});
        ASSERT_EQ(strict_differences(strict, strict_full), std::vector<std::string>{});
        ASSERT_EQ(strict.faults(), std::vector<std::string>{});
    }
}

// The walk on the PC's size, a larger terminal, one just tall enough for
// the body and one too short for it.
TEST(Display, LongWalkStaysTrueToTheTerminal) {
    const int sizes[][2] = {{25, 80}, {30, 100}, {24, 80}, {20, 60}};
    for (const auto& [rows, columns] : sizes) {
        for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
            for (bool bce : {false, true}) {
                for (bool scroll_many : {false, true}) {
                    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns) + " mode " +
                                 std::to_string(mode) + (bce ? " bce" : "") +
                                 (scroll_many ? " SU/SD" : " IND/RI"));
                    walk_through(rows, columns, mode,
                                 DisplayCaps{ColourDepth::indexed256, bce, true, scroll_many});
                }
            }
        }
    }
}

} // namespace

namespace {

// The cells of a strict terminal that do not show the glyph of their byte
// as the presenter means it, as "row,column" lines, at most ten.
std::vector<std::string> misplaced(const StrictTerminal& strict, const pc::Video& video,
                                   const DisplayCaps& caps) {
    const auto glyphs = pc::vt::glyphs_shown(caps, video.code_page);
    std::vector<std::string> wrong;
    for (int row = 0; row < video.rows && wrong.size() < 10; ++row) {
        for (int column = 0; column < video.columns && wrong.size() < 10; ++column) {
            if (strict.cell(row, column).glyph != glyphs[video.at(row, column).character]) {
                wrong.push_back(std::to_string(row) + "," + std::to_string(column));
            }
        }
    }
    return wrong;
}

} // namespace

// On a terminal that draws glyphs of ambiguous width two cells wide, every
// byte of every page keeps its cell, in a first presentation and in a
// scroll; those glyphs go as ASCII and the rest as UTF-8. The same screen in
// the page's own glyphs falls apart there, so the model does catch it.
TEST(Display, AmbiguousWideTerminalKeepsEveryGlyphInItsCell) {
    for (const pc::CodePage& page : pc::code_pages()) {
        SCOPED_TRACE("code page " + std::to_string(page.number));
        DisplayCaps caps{ColourDepth::indexed256, true, true, true};
        caps.ambiguous_wide = true;
        pc::Video from = viewer_screen(10, 0, pc::colour_text_mode);
        pc::Video to = viewer_screen(11, 0, pc::colour_text_mode);
        for (pc::Video* video : {&from, &to}) {
            video->code_page = page.number;
            for (int byte = 0; byte < 256; ++byte) {
                video->at(20 + byte / 64, byte % 64) = {static_cast<std::uint8_t>(byte), 0x1F};
            }
        }
        Shown shown = terminal(screen_rows, screen_columns);
        StrictTerminal strict(screen_rows, screen_columns);
        strict.draw_ambiguous_wide();
        const std::string first = present(from, shown, caps);
        strict.feed(first);
        EXPECT_EQ(misplaced(strict, from, caps), std::vector<std::string>{});
        strict.feed(present(to, shown, caps));
        EXPECT_EQ(misplaced(strict, to, caps), std::vector<std::string>{});
        EXPECT_EQ(strict.faults(), std::vector<std::string>{});

        const auto glyphs = pc::vt::glyphs_shown(caps, page.number);
        for (int byte = 0; byte < 256; ++byte) {
            EXPECT_EQ(glyphs[byte], page.ambiguous[byte] ? static_cast<char32_t>(page.ascii[byte])
                                                         : page.glyphs[byte]);
        }

        DisplayCaps own = caps;
        own.ambiguous_wide = false;
        Shown own_shown = terminal(screen_rows, screen_columns);
        StrictTerminal broken(screen_rows, screen_columns);
        broken.draw_ambiguous_wide();
        broken.feed(present(from, own_shown, own));
        EXPECT_NE(misplaced(broken, from, own), std::vector<std::string>{});
    }
}
