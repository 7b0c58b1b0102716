#pragma once
// What the console and the other input handles give: key records decoded
// into keystrokes, and whether a read would return at once.

#include "pc/windows/host_state.hpp"

namespace pc::windows {

// Reads what waits on the console input: key presses into typed, a size
// change as a full redraw at the next showing.
void read_console_input(HostState& h, KeyQueue& typed);
// Whether a read from this handle would return at once, waiting up to
// wait_ms: a console when a key press waits, a pipe when bytes wait or it
// is broken, a disk file always. With ctrl_c, a Ctrl-C pressed on a console
// is taken out and recorded there as the break key, and no input: the wait
// ends so that its routine runs.
bool handle_ready(HANDLE handle, DWORD wait_ms, BreakEvents* ctrl_c = nullptr);
// Waits up to wait_ms for the console input or a control event, and reads
// what was typed into typed.
void wait_for_console(HostState& h, KeyQueue& typed, DWORD wait_ms);

} // namespace pc::windows
