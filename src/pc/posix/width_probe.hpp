#pragma once
// Asking a terminal how wide it draws glyphs of ambiguous East Asian width:
// two such glyphs are written at a known place, the terminal is asked where
// its cursor then stands, and the answer, in the one form that question
// allows, is taken out of the bytes it sends among the keys typed
// meanwhile. Pure: the host writes, waits and reads.

#include <string>
#include <string_view>

#include "pc/posix/key_decoder.hpp"

namespace pc::posix {

// How long the terminal is given to answer when it is taken, in
// milliseconds; a terminal that has not answered by then is shown the full
// glyphs until its answer comes.
inline constexpr int width_probe_wait_ms = 100;

// How long the viewer, ending (or stopping) with the question still
// unanswered, waits for the answer, so that it reaches no program run
// next: an answer slowed by a link comes within it.
inline constexpr int width_answer_end_wait_ms = 500;
// A terminal that has not answered this long after the question is taken
// never to answer: the end does not wait for it then. A terminal that does
// not answer at all costs the wait above only to a viewer ended this soon.
inline constexpr int width_answer_latest_ms = 5000;

// The terminal row (1-based) the probe writes on. Not the first row: the
// answer there would look like a function key with Shift (CSI 1 ; 2 R).
inline constexpr int width_probe_row = 2;

// The bytes that write the probe's glyphs from the start of its row and then
// ask for the cursor's place (ask_cursor: terminfo's u7).
std::string width_probe(std::string_view ask_cursor);

// The answer the probe's question allows: its row, and a column from just
// past the two glyphs drawn narrow to just past them drawn wide.
AwaitedReport width_answer();

// Whether the cursor's column after the probe shows its glyphs drawn wider
// than one cell each.
bool drawn_wide(int column);

} // namespace pc::posix
