#pragma once
// Writing the rows of the video memory that the terminal does not show yet,
// cell by cell or with one erase for a row's trailing blanks, in an order
// that changes colours as seldom as the rows allow.

#include "pc/vt/rendering.hpp"

namespace pc::vt {

// Paints what the terminal does not show yet, letting it scroll rows first
// where that spares writing them; full: every row, with no scroll.
void paint_changes(Rendering& r, bool full);

} // namespace pc::vt
