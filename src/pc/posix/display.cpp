/*
 * Turns video memory into terminal bytes by comparing it with Shown, the record of what the
 * terminal displays, and updates that record as bytes are appended. A rendering clips to the
 * terminal's size, picks the video row for each terminal row, clears the screen if the record is
 * invalid, then scrolls, paints and places the cursor. Nothing is written to the terminal here, so
 * the caller must send all of out in order, or the record no longer matches the screen.
 */
#include "pc/posix/display.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "pc/code_page.hpp"
#include "pc/cp437.hpp"
#include "pc/posix/cursor.hpp"
#include "pc/posix/paint.hpp"
#include "pc/posix/presentation.hpp"
#include "pc/posix/scroll.hpp"
#include "pc/posix/sequence.hpp"

namespace pc::posix {

namespace {

// The terminal row that shows a row of the video memory; -1 for none.
int shown_row_of(const Presentation& p, int video_row) {
    for (int row = 0; row < p.height(); ++row) {
        if (p.source_row[static_cast<std::size_t>(row)] == video_row) {
            return row;
        }
    }
    return -1;
}

} // namespace

void render(const Video& video, Shown& shown, const DisplayCaps& caps, std::string& out) {
    const int rows = std::max(shown.rows, 0);
    const int columns = std::max(shown.columns, 0);
    int height = std::min<int>(video.rows, rows);
    int width = std::min<int>(video.columns, columns);
    // With height and width 0, painting is skipped and no row can hold the cursor, so it is
    // hidden.
    if (video.cells.size() != static_cast<std::size_t>(std::max<int>(video.rows, 0)) *
                                  static_cast<std::size_t>(std::max<int>(video.columns, 0))) {
        // Not a video memory made by make_video: there is nothing to show.
        height = 0;
        width = 0;
    }
    height = std::max(height, 0);
    width = std::max(width, 0);
    const auto shown_cells = static_cast<std::size_t>(height) * static_cast<std::size_t>(width);
    // Cells recorded for another size would be compared at the wrong places, so a change of size
    // forces a full repaint.
    if (shown.height != height || shown.width != width || shown.cells.size() != shown_cells) {
        shown.valid = false;
    }
    const CodePage& page = code_page(video.code_page);
    const GlyphTable glyphs = glyph_table(page, caps);
    Presentation p{video,  page,  glyphs, shown, caps, out, video.mode == monochrome_text_mode,
                   height, width, {},     {}};
    p.source_row.resize(static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        p.source_row[static_cast<std::size_t>(row)] = shown_video_row(video, height, row);
    }
    p.repaint.assign(static_cast<std::size_t>(height), false);

    // A 25-row video on a 24-row terminal leaves at least one row out; a cursor on such a row gets
    // -1 and is hidden.
    const int cursor_row = video.cursor_visible ? shown_row_of(p, video.cursor_row) : -1;
    const bool cursor_wanted =
        cursor_row >= 0 && video.cursor_column >= 0 && video.cursor_column < width;
    const bool full = !shown.valid;
    if (full) {
        if (shown.region_top >= 0 || shown.region_bottom >= 0) {
            out += reset_scroll_region;
            shown.region_top = -1;
            shown.region_bottom = -1;
        }
        // The colours are reset before the clear because some terminals erase with the current
        // background.
        out += reset_sgr;
        if (!caps.utf8) {
            out += select_ascii;
            shown.line_drawing = false;
        }
        out += clear_screen;
        shown.height = height;
        shown.width = width;
        shown.cells.assign(shown_cells, Cell{});
        shown.attribute = reset_attribute;
        shown.cursor_row = -1;
        shown.cursor_column = -1;
        // Say the visibility afresh: it may have changed while away.
        shown.cursor_visible = !cursor_wanted;
        // Marks every row in the colour modes, where the clear left the terminal's own colours;
        // monochrome marks none.
        p.repaint.assign(static_cast<std::size_t>(height), !p.monochrome);
        shown.valid = true;
    }
    // After a full repaint the recorded visibility is the opposite of the wanted one, so either
    // this hide or the show at the end is sent.
    if (!cursor_wanted && shown.cursor_visible) {
        out += hide_cursor;
        shown.cursor_visible = false;
    }
    if (width > 0) {
        std::vector<bool> painted(static_cast<std::size_t>(height), false);
        // A screen just cleared has nothing worth moving, so a full repaint never scrolls.
        const Scroll scroll = full ? Scroll{} : scroll_best(p);
        if (scroll.shift != 0) {
            // Rows outside the region that start in the pen in force go
            // before the scroll changes it.
            paint_rows_outside(p, painted, scroll.top, scroll.bottom);
            scroll_rows(p, scroll);
        }
        paint_rows(p, painted);
    }
    // Comes after all painting, since writing cells moves the terminal's cursor.
    if (cursor_wanted) {
        out += cursor_sequence(shown, caps, cursor_row, video.cursor_column);
        shown.cursor_row = cursor_row;
        shown.cursor_column = video.cursor_column;
        if (!shown.cursor_visible) {
            out += show_cursor;
            shown.cursor_visible = true;
        }
    }
}

std::array<char32_t, 256> glyphs_shown(const DisplayCaps& caps, std::uint16_t code_page) {
    const CodePage& page = pc::code_page(code_page);
    std::array<char32_t, 256> shown{};
    if (caps.utf8) {
        shown = page.glyphs;
        // A glyph of ambiguous width would take two columns on such a terminal and push the row
        // out of line, so its ASCII form is used. When ambiguous_wide is false the loop ends at
        // once.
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
        // The cast keeps a byte above 127 from turning into a huge code point where char is
        // signed.
        shown[byte] = form.line_drawing ? line_drawing_glyph(form.bytes[0])
                                        : static_cast<unsigned char>(form.bytes[0]);
    }
    return shown;
}

void append_give_back(std::string& out) {
    // A presentation cut short by a signal may have left the scroll region set.
    out += reset_scroll_region;
    // Colours go back before the clear, so that the blank screen has the terminal's own
    // background.
    out += reset_sgr;
    out += select_ascii;
    out += home_cursor;
    out += clear_screen;
    out += show_cursor;
}

// Clears nothing itself: the first rendering does so while shown.valid is false.
void append_take(std::string& out) {
    out += hide_cursor;
    out += reset_sgr;
}

} // namespace pc::posix
