/*
 * Appends glyph and pen bytes to p.out and records in p.shown the state they leave the terminal
 * in, which the next call starts from.
 */
#include "pc/posix/presentation.hpp"

#include "pc/posix/sequence.hpp"

namespace pc::posix {

bool presentation_looks_alike(const Presentation& p, const Cell& a, const Cell& b) {
    return p.page.glyphs[a.character] == p.page.glyphs[b.character] && p.key(a) == p.key(b);
}

bool presentation_blank(const Presentation& p, const Cell& cell) {
    return p.page.glyphs[cell.character] == U' ';
}

void presentation_glyph(Presentation& p, std::uint8_t character) {
    const GlyphForm& glyph = p.glyphs[character];
    // The character set stays selected between glyphs, so a run of line-drawing cells switches
    // once.
    if (!p.caps.utf8 && glyph.line_drawing != p.shown.line_drawing) {
        p.out += glyph.line_drawing ? select_line_drawing : select_ascii;
        p.shown.line_drawing = glyph.line_drawing;
    }
    p.out.append(glyph.bytes.data(), glyph.length);
}

void presentation_pen(Presentation& p, int key) {
    p.out += pen_sgr(p.shown.attribute, key, p.monochrome, p.caps.depth);
    p.shown.attribute = key;
}

bool presentation_may_erase(const Presentation& p, int key) {
    const Pen pen = pen_of(key, p.monochrome, p.caps.depth);
    if (pen.reverse) {
        return false;
    }
    if (pen.background < 0) {
        return true;
    }
    // An erase runs to the terminal's right edge, so a coloured one would spill past a picture
    // narrower than the terminal.
    return p.caps.back_colour_erase && p.width() == p.shown.columns;
}

} // namespace pc::posix
