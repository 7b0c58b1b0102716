#pragma once
// How each byte of the video memory goes to the terminal: its glyph as
// UTF-8, or on a 7-bit terminal as one byte of the ASCII or the line-drawing
// set.

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/code_page.hpp"
#include "pc/vt/display_types.hpp"
#include "pc/vt/glyph_form.hpp"
#include "pc/vt/seven_bit.hpp"

namespace pc::vt {

// The glyph table for a terminal: UTF-8, the 7-bit forms, or UTF-8 with the
// glyphs of ambiguous width narrowed, as its abilities say.
GlyphTable glyph_table(const CodePage& page, const DisplayCaps& caps);

// The glyph table for a terminal from the cache, made again first when the
// cache was made for another code page or other abilities.
const GlyphTable& cached_glyph_table(GlyphCache& cache, const CodePage& page,
                                     const DisplayCaps& caps);

// The glyph table for a 7-bit terminal: ASCII as itself, lines, corners and
// shades through the line-drawing set where it has them, every other glyph
// as the nearest ASCII character that the code page names.
GlyphTable glyph_seven_bit_table(const CodePage& page, const LineDrawing& line_drawing);

} // namespace pc::vt
