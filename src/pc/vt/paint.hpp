#pragma once
// Writing the rows of the video memory that the terminal does not show yet,
// cell by cell or with one erase for a row's trailing blanks, in an order
// that changes colours as seldom as the rows allow.

#include <vector>

#include "pc/vt/presentation.hpp"

namespace pc::vt {

// Paints the rows not painted yet outside rows top..bottom that start in the
// pen in force, before a scroll of that region changes the pen.
void paint_rows_outside(Presentation& p, std::vector<bool>& painted, int top, int bottom);

// Paints every row not painted yet, each next the first one that starts in
// the pen in force where there is one.
void paint_rows(Presentation& p, std::vector<bool>& painted);

} // namespace pc::vt
