#include "pc/code_page.hpp"

#include <algorithm>
#include <array>
#include <functional>

#include "pc/code_page_tables.hpp"

namespace pc {

namespace {

using tables::code_page_count;

struct ReverseEntry {
    char32_t code_point; // a glyph of the page
    std::uint8_t byte;   // the highest byte that shows it
};

using Reverse = std::array<ReverseEntry, 256>;

// Code point to byte for one page, sorted by code point, then by byte from
// the highest. Where a page's own character is also the picture of a control
// (the section sign of 0x15 and 0xF5 in code page 850), the page's character
// is the one a key or a name means.
constexpr Reverse make_reverse(const CodePage& page) {
    Reverse entries{};
    for (int b = 0; b < 256; ++b) {
        entries[b] = {page.glyphs[b], static_cast<std::uint8_t>(b)};
    }
    // 0x00 and 0x20 both show as a blank: the blank comes back as 0x20.
    entries[0] = {0, 0};
    std::sort(entries.begin(), entries.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
        return a.code_point < b.code_point || (a.code_point == b.code_point && a.byte > b.byte);
    });
    return entries;
}

constexpr std::array<Reverse, code_page_count> make_reverses() {
    std::array<Reverse, code_page_count> all{};
    for (std::size_t i = 0; i < code_page_count; ++i) {
        all[i] = make_reverse(tables::code_pages[i]);
    }
    return all;
}

constexpr std::array<Reverse, code_page_count> reverses = make_reverses();

// A byte that no page defines shows as this; it leads to no byte.
constexpr char32_t undefined_glyph = U'\uFFFD';

static_assert(tables::code_pages[0].number == default_code_page);

} // namespace

std::span<const CodePage> code_pages() {
    return tables::code_pages;
}

const CodePage& code_page(std::uint16_t number) {
    for (const CodePage& page : tables::code_pages) {
        if (page.number == number) {
            return page;
        }
    }
    return tables::code_pages[0];
}

std::size_t code_page_index(const CodePage& page) {
    const std::less<const CodePage*> before;
    const CodePage* first = tables::code_pages.data();
    if (!before(&page, first) && before(&page, first + code_page_count)) {
        return static_cast<std::size_t>(&page - first);
    }
    // A copy of a page: found by its number.
    return static_cast<std::size_t>(&code_page(page.number) - first);
}

const CodePage* find_code_page(std::string_view name) {
    if (name.empty()) {
        return &tables::code_pages[0];
    }
    for (const CodePage& page : tables::code_pages) {
        if (name == std::to_string(page.number)) {
            return &page;
        }
    }
    return nullptr;
}

std::string code_page_list() {
    std::string list;
    for (const CodePage& page : tables::code_pages) {
        list += (list.empty() ? "" : ", ") + std::to_string(page.number);
    }
    return list;
}

std::optional<std::uint8_t> code_page_byte(const CodePage& page, char32_t code_point) {
    if (code_point == undefined_glyph) {
        return std::nullopt;
    }
    const Reverse& reverse = reverses[code_page_index(page)];
    auto it =
        std::lower_bound(reverse.begin(), reverse.end(), code_point,
                         [](const ReverseEntry& e, char32_t cp) { return e.code_point < cp; });
    if (it == reverse.end() || it->code_point != code_point) {
        return std::nullopt;
    }
    return it->byte;
}

std::optional<std::uint8_t> code_page_character(const CodePage& page, char32_t code_point) {
    if (code_point < 0x80) {
        return static_cast<std::uint8_t>(code_point);
    }
    return code_page_byte(page, code_point);
}

} // namespace pc
