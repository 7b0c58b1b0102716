#include "pc/vt/scroll.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "pc/video.hpp"
#include "pc/vt/cursor.hpp"
#include "pc/vt/sequence.hpp"

namespace pc::vt {

namespace {

// Half a page: larger moves repaint most of the rows anyway.
constexpr int scroll_rows_max = 11;
// Rows a scroll must spare from repainting to be worth its sequences.
constexpr int scroll_rows_saved_min = 2;

// Whether a row of the video memory looks as a row of the terminal does.
bool scroll_row_matches(Rendering& r, int video_row, int shown_row) {
    if (r.repaint[static_cast<std::size_t>(shown_row)]) {
        return false;
    }
    if (r.row_same_cells(video_row, shown_row)) {
        return true;
    }
    for (int column = 0; column < r.width(); ++column) {
        if (!rendering_looks_same(r, r.video_cell(video_row, column),
                                  r.shown_cell(shown_row, column))) {
            return false;
        }
    }
    return true;
}

// Sets the terminal's scroll region to rows top..bottom unless it is set so.
// DECSTBM homes the cursor on some terminals and not on others, so where it
// stands afterwards is not relied on.
void scroll_set_region(Rendering& r, int top, int bottom) {
    Shown& shown = r.shown;
    const bool whole = top == 0 && bottom == shown.rows - 1;
    const int want_top = whole ? -1 : top;
    const int want_bottom = whole ? -1 : bottom;
    if (shown.region_top == want_top && shown.region_bottom == want_bottom) {
        return;
    }
    if (whole) {
        r.out += reset_scroll_region;
    } else {
        r.out += csi;
        sequence_number(r.out, top + 1);
        r.out += ';';
        sequence_number(r.out, bottom + 1);
        r.out += 'r';
    }
    shown.region_top = want_top;
    shown.region_bottom = want_bottom;
    shown.cursor_row = -1;
    shown.cursor_column = -1;
}

} // namespace

Scroll scroll_best(Rendering& r) {
    const int height = r.height();
    if (!r.caps.scroll_region || height < 2 || r.width() == 0) {
        return {};
    }
    std::vector<int> changed_before(static_cast<std::size_t>(height) + 1, 0);
    int first = -1;
    int last = -1;
    for (int row = 0; row < height; ++row) {
        const bool changed = !scroll_row_matches(r, row, row);
        changed_before[static_cast<std::size_t>(row) + 1] =
            changed_before[static_cast<std::size_t>(row)] + (changed ? 1 : 0);
        if (changed) {
            first = first < 0 ? row : first;
            last = row;
        }
    }
    if (first < 0 || last - first < 1) {
        return {};
    }
    Scroll best;
    int best_saved = scroll_rows_saved_min - 1;
    const int span = last - first + 1;
    std::vector<int> missed_before(static_cast<std::size_t>(height) + 1, 0);
    for (int magnitude = 1; magnitude <= scroll_rows_max && magnitude < span; ++magnitude) {
        for (const int shift : {magnitude, -magnitude}) {
            // missed_before[row]: rows above row that the shifted record does not match.
            for (int row = 0; row < height; ++row) {
                const int from = row + shift;
                const bool matched = from >= 0 && from < height && scroll_row_matches(r, row, from);
                missed_before[static_cast<std::size_t>(row) + 1] =
                    missed_before[static_cast<std::size_t>(row)] + (matched ? 0 : 1);
            }
            auto count = [](const std::vector<int>& before, int from, int to) {
                return before[static_cast<std::size_t>(to) + 1] -
                       before[static_cast<std::size_t>(from)];
            };
            for (int top = first; top <= last; ++top) {
                for (int bottom = top + magnitude; bottom <= last; ++bottom) {
                    // Rows that keep old text after the move, and rows scrolled in.
                    const int kept_top = shift > 0 ? top : top + magnitude;
                    const int kept_bottom = shift > 0 ? bottom - magnitude : bottom;
                    const int after = count(missed_before, kept_top, kept_bottom) + magnitude;
                    const int saved = count(changed_before, top, bottom) - after;
                    const int size = bottom - top;
                    const bool better =
                        saved > best_saved ||
                        (saved == best_saved && best.shift != 0 &&
                         magnitude == std::abs(best.shift) && size < best.bottom - best.top);
                    if (better) {
                        best_saved = saved;
                        best = {shift, top, bottom};
                    }
                }
            }
        }
    }
    return best;
}

void scroll_rows(Rendering& r, const Scroll& scroll) {
    Shown& shown = r.shown;
    const int magnitude = std::abs(scroll.shift);
    const int first_new = scroll.shift > 0 ? scroll.bottom + 1 - magnitude : scroll.top;
    const int end_new = first_new + magnitude;

    // Rows scrolled in are blank in the terminal's own colours or in the
    // current background, by the terminal: kitty, for one, uses its own
    // there even where it claims to erase in the current one. The pen is
    // the terminal's own unless the terminal erases in the current
    // background; then the colours that the first new row ends in, and each
    // new row is erased in them after the scroll, so its trailing blanks
    // are there whatever the scroll filled in. Nothing is coloured past the
    // video memory either way.
    int fill = reset_attribute;
    const int tail = r.key(r.video_cell(first_new, r.width() - 1));
    if (!r.monochrome && rendering_may_erase(r, tail)) {
        fill = tail;
    }
    rendering_pen(r, fill);
    scroll_set_region(r, scroll.top, scroll.bottom);
    if (r.caps.scroll_many && magnitude > 1) {
        // SU and SD move the region and leave the cursor where it is.
        sequence_counted(r.out, magnitude, scroll.shift > 0 ? 'S' : 'T');
    } else {
        // IND at the bottom margin and RI at the top margin move the region
        // by one row each and leave the cursor there: for one row that is
        // shorter than SU or SD, since the cursor then stands on the row
        // that comes in.
        const int margin = scroll.shift > 0 ? scroll.bottom : scroll.top;
        cursor_move(r, margin, 0);
        for (int i = 0; i < magnitude; ++i) {
            r.out += scroll.shift > 0 ? index_down : reverse_index;
        }
    }

    // Move the record the same way.
    const auto width = static_cast<std::ptrdiff_t>(shown.width);
    auto row_begin = [&](int row) { return shown.cells.begin() + row * width; };
    const auto flags = r.repaint.begin();
    if (scroll.shift > 0) {
        std::move(row_begin(scroll.top + magnitude), row_begin(scroll.bottom + 1),
                  row_begin(scroll.top));
        std::copy(flags + scroll.top + magnitude, flags + scroll.bottom + 1, flags + scroll.top);
    } else {
        std::move_backward(row_begin(scroll.top), row_begin(scroll.bottom + 1 - magnitude),
                           row_begin(scroll.bottom + 1));
        std::copy_backward(flags + scroll.top, flags + scroll.bottom + 1 - magnitude,
                           flags + scroll.bottom + 1);
    }
    const bool own_colours = fill == reset_attribute;
    const Cell erased =
        own_colours ? Cell{} : Cell{blank_character, static_cast<std::uint8_t>(fill)};
    std::fill(row_begin(first_new), row_begin(end_new), erased);
    // Cells erased in the terminal's own colours look as a normal blank
    // does in monochrome, and match no colour attribute.
    std::fill(flags + first_new, flags + end_new, own_colours && !r.monochrome);
    if (!own_colours) {
        for (int row = first_new; row < end_new; ++row) {
            cursor_move(r, row, 0);
            r.out += erase_to_end_of_line;
        }
    }
}

} // namespace pc::vt
