#pragma once
// The width question on the terminal: asked once when the terminal is
// taken, its answer acted on whenever it comes while the viewer runs, and
// waited for and read, so that it reaches no one else, when the viewer
// stops or ends with the question still outstanding.

#include "pc/keyboard.hpp"
#include "pc/posix/host_state.hpp"

namespace pc::posix {

// Asks the terminal, once, whether it draws glyphs of ambiguous width two
// cells wide, and waits a short while for the answer; what was typed
// meanwhile is decoded as keys into typed. The probe's glyphs are cleared
// by the first rendering, which repaints everything.
void ask_width(HostState& h, KeyQueue& typed);

// Acts on the answer, which names the column the probe left the cursor in:
// a wide terminal is shown the narrow glyphs from the next rendering on,
// repainted in full.
void note_width_answer(HostState& h, int column);

// Before the terminal is given back or the process stops, with the
// question outstanding: waits for its answer up to width_answer_end_wait_ms
// and reads it, with the start of it that the decoder holds, and acts on
// it.
void settle_width_answer(HostState& h);

// The same on the ending path, where the decoder's bytes may be half
// changed and are left alone. Async-signal-safe; errno is not kept.
void drop_width_answer(HostState& h);

} // namespace pc::posix
