#include "pc/vt/cursor.hpp"

#include <cstddef>
#include <utility>

#include "pc/vt/sequence.hpp"

namespace pc::vt {

namespace {

// Whether a relative move from one row to another ends on it. CUU stops at
// the top margin when the cursor starts at or below it, CUD at the bottom
// margin when it starts at or above it, and both at the screen's edges
// otherwise: so a move that would cross a margin from inside the region is
// made with an absolute address instead.
bool cursor_vertical_reaches(const Shown& shown, int from, int to) {
    const int top = shown.region_top < 0 ? 0 : shown.region_top;
    const int bottom = shown.region_bottom < 0 ? shown.rows - 1 : shown.region_bottom;
    if (to < from) {
        return to >= (from >= top ? top : 0);
    }
    return to <= (from <= bottom ? bottom : shown.rows - 1);
}

} // namespace

std::string cursor_sequence(const Shown& shown, const DisplayCaps& caps, int row, int column) {
    const bool known = shown.cursor_row >= 0 && shown.cursor_column >= 0;
    if (known && shown.cursor_row == row && shown.cursor_column == column) {
        return {};
    }
    std::string best;
    if (row == 0 && column == 0) {
        best = home_cursor;
    } else {
        best = csi;
        sequence_number(best, row + 1);
        if (column != 0) {
            best += ';';
            sequence_number(best, column + 1);
        }
        best += 'H';
    }
    if (!known) {
        return best;
    }
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) {
            best = std::move(candidate);
        }
    };
    std::string candidate;
    if (shown.cursor_row == row) {
        const int step = column - shown.cursor_column;
        sequence_counted(candidate, step > 0 ? step : -step, step > 0 ? 'C' : 'D');
        consider(candidate);
        if (caps.absolute_column) {
            candidate.clear();
            sequence_counted(candidate, column + 1, 'G');
            consider(candidate);
        }
    } else if (shown.cursor_column == column &&
               cursor_vertical_reaches(shown, shown.cursor_row, row)) {
        const int step = row - shown.cursor_row;
        sequence_counted(candidate, step > 0 ? step : -step, step > 0 ? 'B' : 'A');
        consider(candidate);
    }
    return best;
}

void cursor_advance(Shown& shown, int row, int column) {
    if (column + 1 < shown.columns) {
        shown.cursor_row = row;
        shown.cursor_column = column + 1;
    } else {
        shown.cursor_row = -1;
        shown.cursor_column = -1;
    }
}

void cursor_move(Rendering& r, int row, int column) {
    Shown& shown = r.shown;
    std::string move = cursor_sequence(shown, r.caps, row, column);
    if (move.empty()) {
        return;
    }
    if (shown.cursor_row == row && shown.cursor_column >= 0 && shown.cursor_column < column) {
        std::size_t bytes = 0;
        bool same_pen = true;
        for (int c = shown.cursor_column; c < column && same_pen; ++c) {
            const Cell& cell = r.video_cell(row, c);
            const GlyphForm& glyph = r.glyphs[cell.character];
            same_pen = r.key(cell) == shown.attribute &&
                       (r.caps.utf8 || glyph.line_drawing == shown.line_drawing);
            bytes += glyph.length;
        }
        if (same_pen && bytes <= move.size()) {
            for (int c = shown.cursor_column; c < column; ++c) {
                rendering_glyph(r, r.video_cell(row, c).character);
            }
            shown.cursor_column = column;
            return;
        }
    }
    r.out += move;
    shown.cursor_row = row;
    shown.cursor_column = column;
}

} // namespace pc::vt
