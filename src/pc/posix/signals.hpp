#pragma once
// The host's signal handlers. Each only records its signal and wakes the
// wait, and the rendering and the wait act on what was recorded; the one
// exception is the ending path (terminate, crash, hang-up), which gives the
// terminal back from the change record and ends the process by the signal.

#include <csignal>

#include "pc/posix/host_state.hpp"

namespace pc::posix {

// Every signal whose default action ends the process: the ones of fixed
// number and the real-time signals.
sigset_t ending_signals();

// Opens the self-pipe that wakes the idle wait, both ends close-on-exec
// and non-blocking; without it a signal still ends the wait, only not at
// once.
void open_wake_pipe(HostState& h);

// Empties the self-pipe that the handlers write to wake the idle wait, so
// that the next wait sleeps until the next signal.
void drain_wake(const HostState& h);

// Installs the handlers that live while anything is changed on the
// terminal: the ending signals, resize, stop and continue. A signal ignored
// at start stays so.
void install_console_handlers(HostState& h);
// Puts back the dispositions that install_console_handlers found.
void remove_console_handlers(HostState& h);
// Installs the console handlers before the first change to the terminal,
// so that no signal can end the process with a change made and not given
// back; once only.
void install_handlers_once(HostState& h);
// Puts back the dispositions found before the handlers, once the terminal
// is given back for good.
void remove_handlers(HostState& h);
// Makes SIGINT or SIGQUIT be recorded in the machine's break events.
void install_break_handler(int signal_number);

// Makes an allocation that fails, and any exception that no one catches,
// end the run as a crash does: the terminal given back first, then a line on
// standard error and exit status 1. No run-time message reaches the taken
// terminal.
void install_failure_handlers();

// Gives back whatever the change record holds, the settings at once and
// the screen's bytes as far as the terminal takes them within a short
// bound; only async-signal-safe calls, errno kept.
void ending_give_back();
// Ends the process by this signal, as its default action does.
[[noreturn]] void die_by(int signal_number);
// Raises a signal with it unblocked, so that it acts at once.
void raise_unblocked(int signal_number);

// Holds back, for as long as it lives, the signals whose handlers read what
// is changed on the terminal, so that they never see it half changed.
class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t before_{}; // the mask to put back
};

} // namespace pc::posix
