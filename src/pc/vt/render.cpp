#include "pc/vt/render.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "pc/code_page.hpp"
#include "pc/video.hpp"
#include "pc/vt/cursor.hpp"
#include "pc/vt/glyph.hpp"
#include "pc/vt/paint.hpp"
#include "pc/vt/pen.hpp"
#include "pc/vt/rendering.hpp"
#include "pc/vt/sequence.hpp"
#include "pc/vt/seven_bit.hpp"

namespace pc::vt {

namespace {

// The part of the terminal that shows the video memory.
struct Fit {
    int height = 0; // terminal rows that show a row of the video memory
    int width = 0;  // terminal columns that show a column of it
};

// Fits the video memory to the terminal's size: as many rows and columns as
// both have. A record of another size no longer tells what the terminal
// shows.
Fit render_fit(const Video& video, Shown& shown) {
    const int rows = std::max(shown.rows, 0);
    const int columns = std::max(shown.columns, 0);
    Fit fit{std::min<int>(video.rows, rows), std::min<int>(video.columns, columns)};
    if (video.cells.size() != static_cast<std::size_t>(std::max<int>(video.rows, 0)) *
                                  static_cast<std::size_t>(std::max<int>(video.columns, 0))) {
        // Not a video memory made by make_video: there is nothing to show.
        fit = {};
    }
    fit.height = std::max(fit.height, 0);
    fit.width = std::max(fit.width, 0);
    const auto cells = static_cast<std::size_t>(fit.height) * static_cast<std::size_t>(fit.width);
    if (shown.height != fit.height || shown.width != fit.width || shown.cells.size() != cells) {
        shown.valid = false;
    }
    return fit;
}

// The terminal row on which the cursor shows; -1 when it is hidden or stands
// where the terminal shows no cell of the video memory.
int render_cursor_row(const Rendering& r) {
    const Video& video = r.video;
    if (!video.cursor_visible || video.cursor_column < 0 || video.cursor_column >= r.width()) {
        return -1;
    }
    for (int row = 0; row < r.height(); ++row) {
        if (r.source_row[static_cast<std::size_t>(row)] == video.cursor_row) {
            return row;
        }
    }
    return -1;
}

// Readies the terminal for painting: where the record is not valid, the
// scroll region, the colours and the character set reset and the screen
// cleared, so that every row is painted in full; the cursor hidden unless
// it is wanted. Whether the terminal is painted in full.
bool render_prepare(Rendering& r, bool cursor_wanted) {
    Shown& shown = r.shown;
    std::string& out = r.out;
    const bool full = !shown.valid;
    if (full) {
        if (shown.region_top >= 0 || shown.region_bottom >= 0) {
            out += reset_scroll_region;
            shown.region_top = -1;
            shown.region_bottom = -1;
        }
        out += reset_sgr;
        if (!r.caps.utf8) {
            out += select_ascii;
            shown.line_drawing = false;
        }
        out += clear_screen;
        shown.height = r.height();
        shown.width = r.width();
        shown.cells.assign(
            static_cast<std::size_t>(r.height()) * static_cast<std::size_t>(r.width()), Cell{});
        shown.attribute = reset_attribute;
        shown.cursor_row = -1;
        shown.cursor_column = -1;
        // Say the visibility afresh: it may have changed while away.
        shown.cursor_visible = !cursor_wanted;
        r.repaint.assign(static_cast<std::size_t>(r.height()), !r.monochrome);
        shown.valid = true;
    }
    if (!cursor_wanted && shown.cursor_visible) {
        out += hide_cursor;
        shown.cursor_visible = false;
    }
    return full;
}

// Puts the cursor on its row (-1: none) and shows it there.
void render_cursor(Rendering& r, int cursor_row) {
    Shown& shown = r.shown;
    if (cursor_row < 0) {
        return;
    }
    const int column = r.video.cursor_column;
    r.out += cursor_sequence(shown, r.caps, cursor_row, column);
    shown.cursor_row = cursor_row;
    shown.cursor_column = column;
    if (!shown.cursor_visible) {
        r.out += show_cursor;
        shown.cursor_visible = true;
    }
}

} // namespace

void render(const Video& video, Shown& shown, const DisplayCaps& caps, std::string& out) {
    const Fit fit = render_fit(video, shown);
    const CodePage& page = code_page(video.code_page);
    const GlyphTable& glyphs = cached_glyph_table(shown.glyphs, page, caps);
    Rendering r{video,      page,      glyphs, shown, caps, out, video.mode == monochrome_text_mode,
                fit.height, fit.width, {},     {}};
    r.source_row.resize(static_cast<std::size_t>(fit.height));
    for (int row = 0; row < fit.height; ++row) {
        r.source_row[static_cast<std::size_t>(row)] = shown_video_row(video, fit.height, row);
    }
    r.repaint.assign(static_cast<std::size_t>(fit.height), false);

    const int cursor_row = render_cursor_row(r);
    const bool full = render_prepare(r, cursor_row >= 0);
    paint_changes(r, full);
    render_cursor(r, cursor_row);
}

std::array<char32_t, 256> glyphs_shown(const DisplayCaps& caps, std::uint16_t code_page) {
    const CodePage& page = pc::code_page(code_page);
    std::array<char32_t, 256> shown{};
    if (caps.utf8) {
        shown = page.glyphs;
        for (std::size_t byte = 0; byte < shown.size() && caps.ambiguous_wide; ++byte) {
            if (page.ambiguous[byte]) {
                shown[byte] = static_cast<unsigned char>(page.ascii[byte]);
            }
        }
        return shown;
    }
    const GlyphTable glyphs = glyph_seven_bit_table(page, caps.line_drawing);
    for (std::size_t byte = 0; byte < shown.size(); ++byte) {
        const GlyphForm& form = glyphs[byte];
        shown[byte] = form.line_drawing ? line_drawing_glyph(form.bytes[0])
                                        : static_cast<unsigned char>(form.bytes[0]);
    }
    return shown;
}

void append_give_back(std::string& out) {
    // A rendering cut short by a signal may have left the scroll region set.
    out += reset_scroll_region;
    out += reset_sgr;
    out += select_ascii;
    out += home_cursor;
    out += clear_screen;
    out += show_cursor;
}

void append_take(std::string& out) {
    out += hide_cursor;
    out += reset_sgr;
}

} // namespace pc::vt
