#pragma once
// The PC character set (code page 437): the glyph of every byte as a Unicode
// code point, and the way back from a code point to its byte.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pc {

// The glyph that the PC shows for a byte; 0x00 shows as a blank.
char32_t cp437_glyph(std::uint8_t byte);

// The byte whose glyph is this code point, if there is one. ASCII 0x20-0x7E
// map to themselves; the control graphics (0x01-0x1F, 0x7F) map back too.
std::optional<std::uint8_t> cp437_byte(char32_t code_point);

// Writes the UTF-8 form of a code point into out (at least 4 bytes) and
// returns how many bytes it took.
std::size_t utf8_encode(char32_t code_point, char* out);

} // namespace pc
