#pragma once
// Taking the terminal's cursor where the next glyph goes, by the shortest
// sequence that the terminal's margins let reach it.

#include <string>

#include "pc/vt/display_types.hpp"
#include "pc/vt/rendering.hpp"

namespace pc::vt {

// The shortest sequence that takes the cursor from where the terminal has it
// to a cell (0-based); empty when it stands there. CUP counts from the
// screen's top left whatever the region, since origin mode is never set.
std::string cursor_sequence(const Shown& shown, const DisplayCaps& caps, int row, int column);

// Notes that a glyph was written at a cell. After the terminal's last
// column the cursor waits to wrap (or has wrapped, on a terminal that wraps
// at once); where it then stands is not relied on.
void cursor_advance(Shown& shown, int row, int column);

// Takes the cursor to a cell of a shown row. Unchanged cells on the way are
// written again instead when that is shorter and needs no change of colours.
void cursor_move(Rendering& r, int row, int column);

} // namespace pc::vt
