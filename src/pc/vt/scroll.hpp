#pragma once
// Letting the terminal move rows inside a scroll region, so that a view
// that moved by a few lines is written as the rows that came in: which move
// spares the most, and the move itself.

#include "pc/vt/rendering.hpp"

namespace pc::vt {

// A move of rows inside a scroll region: rows top..bottom (0-based) go up by
// shift rows (down when negative).
struct Scroll {
    int shift = 0;
    int top = 0;
    int bottom = -1;
};

// The scroll that spares the most rows from being written, found from the
// rows that differ: only rows between the first and the last changed one
// can be in its region, and each shift is tried on every band of them. On a
// tie the smaller shift and then the smaller region win. None (shift 0)
// unless it spares enough rows to be worth its sequences.
Scroll scroll_best(Rendering& r);

// Lets the terminal move rows inside a scroll region over them, so that only
// the rows that come in are written. The region stays set afterwards; moves
// of the cursor respect its margins.
void scroll_rows(Rendering& r, const Scroll& scroll);

} // namespace pc::vt
