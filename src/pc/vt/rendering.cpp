/*
 * Compares cells and appends glyphs and pens, recording each change of character set or pen so
 * that the next call sends only what differs.
 */
#include "pc/vt/rendering.hpp"

#include "pc/vt/sequence.hpp"

namespace pc::vt {

bool rendering_looks_alike(const Rendering& r, const Cell& a, const Cell& b) {
    return r.page.glyphs[a.character] == r.page.glyphs[b.character] && r.key(a) == r.key(b);
}

// The attribute is not looked at, so a space on a coloured background is blank too.
bool rendering_blank(const Rendering& r, const Cell& cell) {
    return r.page.glyphs[cell.character] == U' ';
}

void rendering_glyph(Rendering& r, std::uint8_t character) {
    const GlyphForm& glyph = r.glyphs[character];
    if (!r.caps.utf8 && glyph.line_drawing != r.shown.line_drawing) {
        r.out += glyph.line_drawing ? select_line_drawing : select_ascii;
        r.shown.line_drawing = glyph.line_drawing;
    }
    r.out.append(glyph.bytes.data(), glyph.length);
}

void rendering_pen(Rendering& r, int key) {
    // Needs the old key, so the record changes only afterwards.
    r.out += pen_sgr(r.shown.attribute, key, r.monochrome, r.caps.depth);
    r.shown.attribute = key;
}

bool rendering_may_erase(const Rendering& r, int key) {
    const Pen pen = pen_of(key, r.monochrome, r.caps.depth);
    if (pen.reverse) {
        return false;
    }
    if (pen.background < 0) {
        return true;
    }
    // With 80 columns shown on a 100-column terminal this is false: erasing would colour columns
    // 81 to 100.
    return r.caps.back_colour_erase && r.width() == r.shown.columns;
}

} // namespace pc::vt
