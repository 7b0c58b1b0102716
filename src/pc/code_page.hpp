#pragma once
// The code pages that the PC's display can have loaded: the glyph of every
// byte, the nearest ASCII character of each, which of them a terminal may
// draw two cells wide, and the way back from a glyph to its byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pc {

// One code page as the display's character generator holds it.
struct CodePage {
    std::uint16_t number;             // as DOS names it: 437, 866, ...
    std::array<char32_t, 256> glyphs; // Unicode glyph of each byte; 0x00 a blank
    std::array<char, 256> ascii;      // nearest printable ASCII of each glyph, '?' where none
    // Whether each glyph's East Asian width is ambiguous: a terminal set up
    // for Chinese, Japanese or Korean text may draw it two cells wide.
    std::array<bool, 256> ambiguous;
};

// The code page a PC has loaded when nothing else was chosen.
inline constexpr std::uint16_t default_code_page = 437;

// Every code page the display can load, the default first.
std::span<const CodePage> code_pages();

// The code page of this number; the default page when there is none.
const CodePage& code_page(std::uint16_t number);

// Where a page (or a copy of one) lies in code_pages(): an index for tables
// kept per page.
std::size_t code_page_index(const CodePage& page);

// The page a setting names ("866"); empty names the default page. Null when
// no page has that name.
const CodePage* find_code_page(std::string_view name);

// The known page numbers as a list for a message: "437, 737, ...".
std::string code_page_list();

// The byte whose glyph is this code point in a page, if there is one (of two
// bytes that show it, the higher). The blank comes back as 0x20, never as
// 0x00; the control pictures map back too.
std::optional<std::uint8_t> code_page_byte(const CodePage& page, char32_t code_point);

// The byte of a character typed or named on the PC: ASCII, controls
// included, is the same byte in every page; anything else is the byte that
// shows it, if the page has one.
std::optional<std::uint8_t> code_page_character(const CodePage& page, char32_t code_point);

} // namespace pc
