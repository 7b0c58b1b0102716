/*
 * Looks glyphs up in the default code page through the general code page functions, and converts
 * single code points to and from UTF-8 by lead byte and value range. The decoder reports malformed
 * and cut-off input in its result, with a length of at least 1, so a caller that drops that many
 * bytes always moves on.
 */
#include "pc/cp437.hpp"

#include "pc/code_page.hpp"

namespace pc {

char32_t cp437_glyph(std::uint8_t byte) {
    return code_page(default_code_page).glyphs[byte];
}

std::optional<std::uint8_t> cp437_byte(char32_t code_point) {
    return code_page_byte(code_page(default_code_page), code_point);
}

Utf8Character utf8_decode(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return {lead, 1, true, true};
    }
    std::size_t length = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    char32_t code_point = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, so they fall to the malformed case.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        second_low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        second_high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        second_low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        second_high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        return {0, 1, false, true};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == text.size()) {
            // Still valid, so the caller can tell a cut-off character from a malformed one.
            return {0, i, true, false};
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        const unsigned char low = i == 1 ? second_low : 0x80;
        const unsigned char high = i == 1 ? second_high : 0xBF;
        if (byte < low || byte > high) {
            // The offending byte is not counted: 0xE2 0x41 drops one byte, and 0x41 is read next
            // as a character.
            return {0, i, false, true};
        }
        // For 0xE2 0x82 0xAC the value grows from 0x2 to 0x82 to 0x20AC.
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    return {code_point, length, true, true};
}

// Surrogates and values past U+10FFFF are not checked for here. As an example, 0xE9 becomes 0xC3
// 0xA9.
std::size_t utf8_encode(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace pc
