#include "pc/vt/paint.hpp"

#include <cstddef>
#include <vector>

#include "pc/video.hpp"
#include "pc/vt/cursor.hpp"
#include "pc/vt/scroll.hpp"
#include "pc/vt/sequence.hpp"

namespace pc::vt {

namespace {

// Changed blanks at the end of a row from which one erase is cheaper.
constexpr int erase_cells_min = 4;

// Whether writing a cell is left out: on a terminal that wraps as soon as
// its last column is written, the bottom right cell would scroll the screen.
bool paint_unwritable(const Rendering& r, int row, int column) {
    return r.caps.eager_wrap && row == r.shown.rows - 1 && column == r.shown.columns - 1;
}

// Writes the cells of one row that the terminal does not show yet.
void paint_row(Rendering& r, int row) {
    const int width = r.width();
    const bool repaint = r.repaint[static_cast<std::size_t>(row)];
    auto changed = [&](int column) {
        return repaint ||
               !rendering_looks_same(r, r.video_cell(row, column), r.shown_cell(row, column));
    };

    // The row's trailing blanks in one look, which one erase can write.
    const int tail_key = r.key(r.video_cell(row, width - 1));
    int tail = width;
    while (tail > 0 && rendering_blank(r, r.video_cell(row, tail - 1)) &&
           r.key(r.video_cell(row, tail - 1)) == tail_key) {
        --tail;
    }
    bool erase_tail = tail < width && rendering_may_erase(r, tail_key);

    for (int column = 0; column < width; ++column) {
        if (!changed(column)) {
            continue;
        }
        if (erase_tail && column >= tail) {
            int changes = 0;
            for (int c = column; c < width; ++c) {
                changes += changed(c) ? 1 : 0;
            }
            if (changes >= erase_cells_min) {
                cursor_move(r, row, column);
                rendering_pen(r, tail_key);
                // EL neither moves the cursor nor wraps, at the last column too.
                r.out += erase_to_end_of_line;
                for (int c = column; c < width; ++c) {
                    r.shown_cell(row, c) = r.video_cell(row, c);
                }
                return;
            }
            // Fewer changes remain further on: write them one by one.
            erase_tail = false;
        }
        if (paint_unwritable(r, row, column)) {
            continue;
        }
        const Cell& cell = r.video_cell(row, column);
        cursor_move(r, row, column);
        rendering_pen(r, r.key(cell));
        rendering_glyph(r, cell.character);
        r.shown_cell(row, column) = cell;
        cursor_advance(r.shown, row, column);
    }
}

// The pen of the first cell of a row that the terminal does not show yet;
// -1 when the terminal shows the whole row.
int paint_first_change_key(Rendering& r, int row) {
    const bool repaint = r.repaint[static_cast<std::size_t>(row)];
    if (!repaint && r.row_same_cells(row, row)) {
        return -1;
    }
    for (int column = 0; column < r.width(); ++column) {
        const Cell& cell = r.video_cell(row, column);
        if (repaint || !rendering_looks_same(r, cell, r.shown_cell(row, column))) {
            return r.key(cell);
        }
    }
    return -1;
}

// Paints the rows not painted yet for which keep(row) holds, each next the
// first one that starts in the pen in force where there is one, so that
// colours change as seldom as the rows allow.
template <typename Keep>
void paint_rows_where(Rendering& r, std::vector<bool>& painted, Keep keep, bool same_pen_only) {
    for (;;) {
        int next = -1;
        for (int row = 0; row < r.height(); ++row) {
            if (painted[static_cast<std::size_t>(row)] || !keep(row)) {
                continue;
            }
            const int key = paint_first_change_key(r, row);
            if (key < 0) {
                painted[static_cast<std::size_t>(row)] = true;
                continue;
            }
            if (key == r.shown.attribute) {
                next = row;
                break;
            }
            if (next < 0 && !same_pen_only) {
                next = row;
            }
        }
        if (next < 0) {
            return;
        }
        paint_row(r, next);
        painted[static_cast<std::size_t>(next)] = true;
    }
}

} // namespace

void paint_changes(Rendering& r, bool full) {
    if (r.width() == 0) {
        return;
    }
    std::vector<bool> painted(static_cast<std::size_t>(r.height()), false);
    const Scroll scroll = full ? Scroll{} : scroll_best(r);
    if (scroll.shift != 0) {
        // The rows outside the region that start in the pen in force go
        // before the scroll changes the pen.
        paint_rows_where(
            r, painted, [&](int row) { return row < scroll.top || row > scroll.bottom; }, true);
        scroll_rows(r, scroll);
    }
    paint_rows_where(
        r, painted, [](int) { return true; }, false);
}

} // namespace pc::vt
