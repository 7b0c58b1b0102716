#pragma once
// Whether a stop can stop this process: only a process group with a parent
// in the session to continue it (a job-control shell) can be stopped by
// SIGTSTP, SIGTTIN or SIGTTOU; in an orphaned group the kernel throws such
// a stop away.

namespace pc::posix {

// Whether this process's group is orphaned: no process of the group has a
// parent in another group of the same session, as when the viewer leads a
// session of its own (`tmux new 'glancer F'`, `ssh -t host glancer F`).
bool group_orphaned();

} // namespace pc::posix
