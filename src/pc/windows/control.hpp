#pragma once
// The console's control events and the last chance of a crash. The control
// handler runs on a thread of its own: for Ctrl-C and Ctrl-Break it only
// records the event for the machine and wakes the wait; closing the console, logging off, shutting
// down and an exception nothing handled give the console back first.

#include "pc/windows/host_state.hpp"

namespace pc::windows {

// Installs the control handler and the top-level exception filter, once.
void install_control_handlers(HostState& h);
// Makes an allocation that fails, and any exception that no one catches,
// give the console back, write one line on standard error and end the
// process with exit code 1.
void install_failure_handlers();

} // namespace pc::windows
