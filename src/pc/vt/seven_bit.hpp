#pragma once
// Glyphs for a terminal that is not in UTF-8: no byte of 0x80 or above may
// go there (in an 8-bit character set 0x80-0x9F are controls, and parts of
// a UTF-8 form would act as them). Lines, corners and shades go through the
// VT100 line-drawing set where the terminal has it; every other glyph is
// shown as its nearest ASCII character, which the code page names.

#include <array>
#include <cstdint>

namespace pc::vt {

// What the terminal's line-drawing set offers (terminfo's acsc): for each
// byte, whether the set shows it as its line-drawing glyph.
struct LineDrawing {
    std::array<bool, 128> offered{};
};

// The byte of the line-drawing set that shows a glyph (a Unicode code point)
// most nearly; 0 when the set has none for it, and the glyph goes as its
// nearest ASCII character instead.
char line_drawing_byte(char32_t glyph, const LineDrawing& line_drawing);

// The glyph that a terminal shows for a byte of its line-drawing set.
char32_t line_drawing_glyph(char byte);

} // namespace pc::vt
