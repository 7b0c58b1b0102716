#pragma once
// How a byte's glyph goes to the terminal, and the table of them for all
// 256 bytes that a host keeps from one rendering to the next.

#include <array>
#include <cstddef>
#include <cstdint>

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

// A glyph table and what it was made for: the code page and the display's
// abilities it reads. It is made again only when one of them changes.
struct GlyphCache {
    bool made = false;
    std::uint16_t code_page = 0;
    bool utf8 = false;
    bool ambiguous_wide = false;
    LineDrawing line_drawing{};
    GlyphTable table{};
};

} // namespace pc::vt
