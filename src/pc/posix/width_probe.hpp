#pragma once
// Asking a terminal how wide it draws glyphs of ambiguous East Asian width:
// two such glyphs are written at a known place, the terminal is asked where
// its cursor then stands, and the answer is taken out of the bytes it sends
// among the keys typed meanwhile. Pure: the host writes, waits and reads.

#include <string>
#include <string_view>

namespace pc::posix {

// How long the terminal is given to answer, in milliseconds; a terminal that
// has not answered by then is taken to draw them narrow.
inline constexpr int width_probe_wait_ms = 100;

// The terminal row (1-based) the probe writes on. Not the first row: the
// answer there would look like a function key with Shift (CSI 1 ; 2 R).
inline constexpr int width_probe_row = 2;

// The bytes that write the probe's glyphs from the start of its row and then
// ask for the cursor's place (ask_cursor: terminfo's u7).
std::string width_probe(std::string_view ask_cursor);

// Takes the first answer to the probe (CSI row ; column R on the probe's
// row) out of bytes, leaving whatever was typed before and after it; gives
// the column it names, or 0 when no whole answer is there.
int take_cursor_report(std::string& bytes);

// Whether the cursor's column after the probe shows its glyphs drawn wider
// than one cell each.
bool drawn_wide(int column);

} // namespace pc::posix
