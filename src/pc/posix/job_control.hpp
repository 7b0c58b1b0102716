#pragma once
// Whether a stop can stop this process: only a process group with a parent
// in the session to continue it (a job-control shell) can be stopped by
// SIGTSTP, SIGTTIN or SIGTTOU; in an orphaned group the kernel throws such
// a stop away. A stop asked for from outside is carried out here.

#include "pc/posix/host_state.hpp"

namespace pc::posix {

// Whether this process's group is orphaned: no process of the group has a
// parent in another group of the same session, as when the viewer leads a
// session of its own (`tmux new 'glancer F'`, `ssh -t host glancer F`).
bool group_orphaned();

// Carries out a stop asked for from outside (SIGTSTP): the terminal is
// given back, the process stops as the stop's own disposition has it, and
// returns once continued; true when the terminal was given back and must be
// taken again. In an orphaned group the stop could not stop the process, so
// the terminal stays taken: false.
bool stop_as_asked(HostState& h);

} // namespace pc::posix
