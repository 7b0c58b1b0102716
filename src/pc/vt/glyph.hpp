#pragma once
// How each byte of the video memory goes to the terminal: its glyph as
// UTF-8, or on a 7-bit terminal as one byte of the ASCII or the line-drawing
// set.

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/code_page.hpp"
#include "pc/vt/display_types.hpp"
#include "pc/vt/seven_bit.hpp"

namespace pc::vt {

// The longest UTF-8 form of a code page's glyph (all lie below U+10000).
inline constexpr std::size_t glyph_bytes_max = 3;

// How a byte's glyph goes to the terminal: as UTF-8, or on a 7-bit
// terminal as one byte of the ASCII or the line-drawing set.
struct GlyphForm {
    std::array<char, glyph_bytes_max> bytes{};
    std::uint8_t length = 0;
    bool line_drawing = false; // the byte is of the line-drawing set
};
using GlyphTable = std::array<GlyphForm, 256>;

// The glyph table for a terminal: UTF-8, the 7-bit forms, or UTF-8 with the
// glyphs of ambiguous width narrowed, as its abilities say.
GlyphTable glyph_table(const CodePage& page, const DisplayCaps& caps);

// The glyph table for a 7-bit terminal: ASCII as itself, lines, corners and
// shades through the line-drawing set where it has them, every other glyph
// as the nearest ASCII character that the code page names.
GlyphTable glyph_seven_bit_table(const CodePage& page, const LineDrawing& line_drawing);

} // namespace pc::vt
