#pragma once
// The record of what the console was like when the host found it, and the
// one way back to it. Every way out (the normal give-back, the end of the
// process, a closed console window, an exception nothing handled) gives
// back from this record, once.

#include "pc/windows/host_state.hpp"

namespace pc::windows {

// Records what the console of these handles is like now; false when they
// are no console (the record is then of no use).
bool record_found_console(HANDLE input, HANDLE output, FoundConsole& found);
// Puts the console back as it was found: the user's screen buffer active
// again, untouched, in the colours found, and the modes and output code
// page found. Where the host had to draw into the user's buffer, that
// buffer is left blank in the attributes found with the cursor at its top
// left instead. Safe from any thread; only the first caller while the
// console is changed does it.
void give_back_found_console(HostState& h);

} // namespace pc::windows
