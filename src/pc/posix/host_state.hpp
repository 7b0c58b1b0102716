#pragma once
// The POSIX host's state: the terminal, what was changed on it, the signals
// waiting to be acted on, and the presenter's and decoder's own state. One
// per process; the host's files share it, and the signal handlers reach it.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

#include <termios.h>

#include "pc/con_state.hpp"
#include "pc/posix/change_record.hpp"
#include "pc/posix/key_decoder.hpp"
#include "pc/vt/render.hpp"

namespace pc::posix {

// The terminal that boot opens, unless a test names another.
inline constexpr const char* controlling_terminal = "/dev/tty";

// Signals of fixed number whose default action ends the process (some with
// a core dump); the terminal is given back before they do. The real-time
// signals, whose range is known only at run time, end it too. SIGPIPE is
// among them when it is sent from outside; the one that a write of the
// program's own to a closed standard output raises only loses that write's
// bytes. Some systems lack the last few.
inline constexpr int fixed_ending_signals[] = {
    SIGTERM,   SIGHUP,  SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP,
#if GLANCER_HAS_SIGSTKFLT
    SIGSTKFLT,
#endif
#if GLANCER_HAS_SIGPWR
    SIGPWR,
#endif
#if GLANCER_HAS_SIGPOLL
    SIGPOLL,
#endif
};
// One more than the highest signal number.
inline constexpr int signal_number_end = NSIG;

// Signals of the terminal's own that came and wait to be acted on: each
// handler sets its flag, wakes the wait, and does nothing more. The break
// keys' signals (SIGINT, SIGQUIT) are recorded in the machine's BreakEvents.
struct PendingSignals {
    volatile std::sig_atomic_t resized = 0;   // SIGWINCH: the size may have changed
    volatile std::sig_atomic_t stop = 0;      // SIGTSTP: a stop was asked for, and no SIGCONT since
    volatile std::sig_atomic_t continued = 0; // SIGCONT: the process goes on after a stop
};

// The dispositions found before the host installed its own handlers, put
// back when it removes them.
struct FoundDispositions {
    struct sigaction interrupt {};                 // SIGINT
    struct sigaction quit {};                      // SIGQUIT
    struct sigaction ending[signal_number_end] {}; // by number, for the ending signals
    struct sigaction resize {};                    // SIGWINCH
    struct sigaction stop {};                      // SIGTSTP
    struct sigaction resume {};                    // SIGCONT
};

struct HostState {
    std::string terminal = controlling_terminal; // what boot opens
    int tty = -1;                                // the terminal, -1 when there is none
    bool stdout_console = false;                 // standard output is a terminal
    termios raw{};                               // the settings while the terminal is taken
    ChangeRecord changes;                        // what was changed on the terminal, with its undo
    PendingSignals pending;                      // signals not yet acted on
    FoundDispositions found;                     // dispositions to put back
    // The ending, resize, stop and continue handlers are in place: from the
    // first change to the terminal until it is given back for good.
    bool handlers_installed = false;
    int wake[2] = {-1, -1};      // self-pipe: a signal handler wakes the idle wait
    vt::DisplayCaps caps;        // what the presenter may rely on
    std::string enter_alternate; // to the alternate screen; empty where there is none
    std::string leave_alternate; // back to the user's own screen
    std::string ask_cursor;      // asks where the cursor is; empty: the glyphs' width is not asked
    // The width question was asked and its answer has not come yet: read by
    // the ending path's handler, which waits for the answer.
    volatile std::sig_atomic_t width_answer_due = 0;
    std::int64_t width_asked_ms = 0; // when it was asked, set before width_answer_due
    vt::Shown shown;                 // what the terminal is known to show
    KeyDecoder decoder;              // input bytes to keystrokes
    std::string rendering;           // the bytes of one rendering
    BreakEvents* breaks = nullptr;   // where SIGINT and SIGQUIT are recorded, from boot on
};

// The one host state of the process.
HostState& host_state();

} // namespace pc::posix
