#include "pc/vt/render.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cp437.hpp"
#include "support/presenter_screens.hpp"

namespace {

using namespace glancer_test;
using pc::vt::ColourDepth;
using pc::vt::DisplayCaps;
using pc::vt::Shown;

// The nearest xterm 256-colour entry to each VGA colour (worked out by hand
// over the cube, the grey ramp and xterm's system colours; a tie goes to the
// cube).
constexpr int xterm_entry[pc_colours] = {16,  19, 34, 37, 124, 127, 130, 248,
                                         240, 12, 83, 87, 203, 207, 227, 231};
// The ANSI colour for each PC colour: red and blue trade places.
constexpr int ansi_entry[pc_colours] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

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

// Every byte in every attribute (byte b in attribute b): the glyph of the
// PC character set, the text colour from bits 0-3 and the background from
// bits 4-6, blink ignored, in each colour depth.
TEST(Render, EveryByteAndAttributeInEachColourDepth) {
    pc::Video video = blank_video();
    for (int byte = 0; byte < 256; ++byte) {
        video.at(byte / screen_columns, byte % screen_columns) = {static_cast<std::uint8_t>(byte),
                                                                  static_cast<std::uint8_t>(byte)};
    }
    for (ColourDepth depth : all_depths) {
        SCOPED_TRACE(depth_name(depth));
        Shown shown = terminal(screen_rows, screen_columns);
        const std::string out = rendered(video, shown, DisplayCaps{depth, false, false});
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
TEST(Render, MonochromeShowsReverseAndBoldOnly) {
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
    const std::string out = rendered(video, shown, DisplayCaps{ColourDepth::direct, true, true});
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

} // namespace
