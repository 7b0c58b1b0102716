#pragma once
// Turning the PC's video memory into bytes for a terminal: the code page 437
// glyphs as UTF-8, the PC palette in the terminal's colour depth, and only
// what changed since the last rendering.

#include <array>
#include <cstdint>
#include <string>

#include "pc/video.hpp"
#include "pc/vt/display_types.hpp"

namespace pc::vt {

// Appends to out the bytes that make the terminal show the video memory,
// cut to the terminal's size (shown.rows x shown.columns), and records in
// shown what it then shows. On a terminal with fewer rows than the video
// memory the last row of the video memory goes on the terminal's last row,
// and the rows just above it are left out. Monochrome mode (7) uses reverse
// and bold only.
void render(const Video& video, Shown& shown, const DisplayCaps& caps, std::string& out);

// The glyph that the terminal shows for each byte of the video memory in a
// code page: the page's own glyph where glyphs go as UTF-8, on a 7-bit
// terminal the glyph of the ASCII or line-drawing byte that stands for it,
// and where ambiguous glyphs are drawn wide, the ASCII character for those.
std::array<char32_t, 256> glyphs_shown(const DisplayCaps& caps, std::uint16_t code_page);

// Bytes that give the terminal back: colours reset, the ASCII set selected,
// screen blank, cursor at row 1, column 1 and visible.
void append_give_back(std::string& out);

// Bytes sent when the terminal is taken: cursor hidden, colours reset.
void append_take(std::string& out);

} // namespace pc::vt
