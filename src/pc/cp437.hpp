#pragma once
// The PC character set in its default code page (437): the glyph of every
// byte as a Unicode code point and the way back; and the UTF-8 form of code
// points, which every code page's glyphs go out and come in as.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

// The glyph that the PC shows for a byte; 0x00 shows as a blank.
char32_t cp437_glyph(std::uint8_t byte);

// The byte whose glyph is this code point, if there is one. ASCII 0x20-0x7E
// map to themselves; the control graphics (0x01-0x1F, 0x7F) map back too.
std::optional<std::uint8_t> cp437_byte(char32_t code_point);

// One character read from the start of a UTF-8 text.
struct Utf8Character {
    char32_t code_point = 0;
    std::size_t length = 0; // bytes it takes; for a malformed one, the bytes to drop
    bool valid = false;     // well formed (no overlong forms, surrogates or values past U+10FFFF)
    bool complete = false;  // false: the text ends inside a well-formed beginning
};

// Reads the first character of a non-empty UTF-8 text.
Utf8Character utf8_decode(std::string_view text);

// Writes the UTF-8 form of a code point into out (at least 4 bytes) and
// returns how many bytes it took.
std::size_t utf8_encode(char32_t code_point, char* out);

} // namespace pc
