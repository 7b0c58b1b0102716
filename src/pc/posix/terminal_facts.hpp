#pragma once
// What the terminal is: its size, and what it can show and send as terminfo
// and the environment tell it.

#include <cstdint>

#include "pc/posix/host_state.hpp"

namespace pc::posix {

// The terminal's size now, or the PC's 80 x 25 when it does not say.
void terminal_size(int descriptor, int& rows, int& columns);

// Reads the display type from terminfo and the environment, and sets up
// the key decoder with terminfo's key strings and the code page; -1 when the
// terminal cannot show a screen (it cannot address the cursor, as a dumb
// terminal or an editor's shell buffer cannot).
std::int16_t read_display(HostState& h, std::uint16_t code_page);

} // namespace pc::posix
