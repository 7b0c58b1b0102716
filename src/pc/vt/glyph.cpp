#include "pc/vt/glyph.hpp"

#include <algorithm>

#include "pc/cp437.hpp"

namespace pc::vt {

namespace {

// The longest UTF-8 form of any code point.
constexpr std::size_t utf8_bytes_max = 4;

// The UTF-8 glyph table of a code page.
GlyphTable glyph_utf8_table(const CodePage& page) {
    GlyphTable glyphs{};
    for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
        char bytes[utf8_bytes_max];
        const std::size_t length = utf8_encode(page.glyphs[byte], bytes);
        std::copy(bytes, bytes + length, glyphs[byte].bytes.begin());
        glyphs[byte].length = static_cast<std::uint8_t>(length);
    }
    return glyphs;
}

// The glyph table for a terminal that draws glyphs of ambiguous width two
// cells wide: those glyphs as the nearest ASCII character that the code page
// names, every other glyph as UTF-8.
GlyphTable glyph_narrow_table(const CodePage& page) {
    GlyphTable glyphs = glyph_utf8_table(page);
    for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
        if (page.ambiguous[byte]) {
            glyphs[byte] = GlyphForm{};
            glyphs[byte].bytes[0] = page.ascii[byte];
            glyphs[byte].length = 1;
        }
    }
    return glyphs;
}

} // namespace

GlyphTable glyph_seven_bit_table(const CodePage& page, const LineDrawing& line_drawing) {
    GlyphTable glyphs{};
    for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
        const char32_t glyph = page.glyphs[byte];
        GlyphForm& form = glyphs[byte];
        form.length = 1;
        if (glyph >= U' ' && glyph < 0x7F) {
            form.bytes[0] = static_cast<char>(glyph);
        } else if (const char drawn = line_drawing_byte(glyph, line_drawing); drawn != 0) {
            form.bytes[0] = drawn;
            form.line_drawing = true;
        } else {
            form.bytes[0] = page.ascii[byte];
        }
    }
    return glyphs;
}

GlyphTable glyph_table(const CodePage& page, const DisplayCaps& caps) {
    if (!caps.utf8) {
        return glyph_seven_bit_table(page, caps.line_drawing);
    }
    if (caps.ambiguous_wide) {
        return glyph_narrow_table(page);
    }
    return glyph_utf8_table(page);
}

const GlyphTable& cached_glyph_table(GlyphCache& cache, const CodePage& page,
                                     const DisplayCaps& caps) {
    const bool same = cache.made && cache.code_page == page.number && cache.utf8 == caps.utf8 &&
                      cache.ambiguous_wide == caps.ambiguous_wide &&
                      cache.line_drawing.offered == caps.line_drawing.offered;
    if (!same) {
        cache.table = glyph_table(page, caps);
        cache.made = true;
        cache.code_page = page.number;
        cache.utf8 = caps.utf8;
        cache.ambiguous_wide = caps.ambiguous_wide;
        cache.line_drawing = caps.line_drawing;
    }
    return cache.table;
}

} // namespace pc::vt
