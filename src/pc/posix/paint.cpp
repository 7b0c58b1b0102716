#include "pc/posix/paint.hpp"

#include <cstddef>

#include "pc/posix/cursor.hpp"
#include "pc/posix/sequence.hpp"
#include "pc/video.hpp"

namespace pc::posix {

namespace {

// Changed blanks at the end of a row from which one erase is cheaper.
constexpr int erase_cells_min = 4;

// Whether writing a cell is left out: on a terminal that wraps as soon as
// its last column is written, the bottom right cell would scroll the screen.
bool paint_unwritable(const Presentation& p, int row, int column) {
    return p.caps.eager_wrap && row == p.shown.rows - 1 && column == p.shown.columns - 1;
}

// Writes the cells of one row that the terminal does not show yet.
void paint_row(Presentation& p, int row) {
    const int width = p.width();
    const bool repaint = p.repaint[static_cast<std::size_t>(row)];
    auto changed = [&](int column) {
        return repaint ||
               !presentation_looks_same(p, p.video_cell(row, column), p.shown_cell(row, column));
    };

    // The row's trailing blanks in one look, which one erase can write.
    const int tail_key = p.key(p.video_cell(row, width - 1));
    int tail = width;
    while (tail > 0 && presentation_blank(p, p.video_cell(row, tail - 1)) &&
           p.key(p.video_cell(row, tail - 1)) == tail_key) {
        --tail;
    }
    bool erase_tail = tail < width && presentation_may_erase(p, tail_key);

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
                cursor_move(p, row, column);
                presentation_pen(p, tail_key);
                // EL neither moves the cursor nor wraps, at the last column too.
                p.out += erase_to_end_of_line;
                for (int c = column; c < width; ++c) {
                    p.shown_cell(row, c) = p.video_cell(row, c);
                }
                return;
            }
            // Fewer changes remain further on: write them one by one.
            erase_tail = false;
        }
        if (paint_unwritable(p, row, column)) {
            continue;
        }
        const Cell& cell = p.video_cell(row, column);
        cursor_move(p, row, column);
        presentation_pen(p, p.key(cell));
        presentation_glyph(p, cell.character);
        p.shown_cell(row, column) = cell;
        cursor_advance(p.shown, row, column);
    }
}

// The pen of the first cell of a row that the terminal does not show yet;
// -1 when the terminal shows the whole row.
int paint_first_change_key(Presentation& p, int row) {
    const bool repaint = p.repaint[static_cast<std::size_t>(row)];
    if (!repaint && p.row_same_cells(row, row)) {
        return -1;
    }
    for (int column = 0; column < p.width(); ++column) {
        const Cell& cell = p.video_cell(row, column);
        if (repaint || !presentation_looks_same(p, cell, p.shown_cell(row, column))) {
            return p.key(cell);
        }
    }
    return -1;
}

// Paints the rows not painted yet for which keep(row) holds, each next the
// first one that starts in the pen in force where there is one, so that
// colours change as seldom as the rows allow.
template <typename Keep>
void paint_rows_where(Presentation& p, std::vector<bool>& painted, Keep keep, bool same_pen_only) {
    for (;;) {
        int next = -1;
        for (int row = 0; row < p.height(); ++row) {
            if (painted[static_cast<std::size_t>(row)] || !keep(row)) {
                continue;
            }
            const int key = paint_first_change_key(p, row);
            if (key < 0) {
                painted[static_cast<std::size_t>(row)] = true;
                continue;
            }
            if (key == p.shown.attribute) {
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
        paint_row(p, next);
        painted[static_cast<std::size_t>(next)] = true;
    }
}

} // namespace

void paint_rows_outside(Presentation& p, std::vector<bool>& painted, int top, int bottom) {
    paint_rows_where(
        p, painted, [&](int row) { return row < top || row > bottom; }, true);
}

void paint_rows(Presentation& p, std::vector<bool>& painted) {
    paint_rows_where(
        p, painted, [](int) { return true; }, false);
}

} // namespace pc::posix
