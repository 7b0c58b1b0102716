#include "pc/posix/signals.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "pc/failure.hpp"
#include "pc/posix/system.hpp"
#include "pc/posix/width_question.hpp"

namespace pc::posix {

namespace {

// Bytes taken out of the self-pipe at once.
inline constexpr std::size_t wake_drain_bytes = 64;
// Room for a failure's line on standard error, its line end included.
inline constexpr std::size_t failure_line_bytes = 64;

// Wakes the idle wait through the self-pipe; errno is kept for the code
// interrupted.
void wake_idle() {
    const HostState& h = host_state();
    const int saved_errno = errno;
    const char byte = 0;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t n = sys::write(h.wake[1], &byte, 1);
    errno = saved_errno;
}

// Whether a SIGPIPE is the one the system raises for a write of this
// process to a pipe or socket whose reader has gone: it comes as if this
// process had sent it. Such a write fails with EPIPE and loses only its own
// bytes; a SIGPIPE sent from outside ends the run as the other signals do.
bool own_broken_pipe(int signal_number, const siginfo_t* info) {
    return signal_number == SIGPIPE && info != nullptr && info->si_code == SI_USER &&
           info->si_pid == ::getpid();
}

// Terminate, crash, hang-up and the rest: the terminal goes back, then the
// process ends by the signal.
void on_ending_signal(int signal_number, siginfo_t* info, void*) {
    if (own_broken_pipe(signal_number, info)) {
        return;
    }
    ending_give_back();
    die_by(signal_number);
}

// The run ends for a failure that is no signal: the terminal goes back,
// then the message goes to standard error and the process ends with status
// 1. Nothing here allocates, since memory may be what ran out.
[[noreturn]] void end_by_failure(const char* message) {
    ending_give_back();
    // The message and its line end in one write, from the stack.
    std::array<char, failure_line_bytes> line{};
    const std::size_t length = std::min(std::strlen(message), line.size() - 1);
    std::memcpy(line.data(), message, length);
    line[length] = '\n';
    // Standard error may be the terminal, and the terminal stalled.
    sys::write_within(STDERR_FILENO, line.data(), length + 1, ending_write_bound_ms);
    ::_exit(1);
}

// An allocation could not be met.
[[noreturn]] void on_out_of_memory() {
    end_by_failure(pc::out_of_memory_message);
}

// An exception reached the end of the program uncaught.
[[noreturn]] void on_uncaught_exception() {
    end_by_failure(pc::uncaught_failure_message());
}

// Records a resize.
void on_resize(int) {
    host_state().pending.resized = 1;
    wake_idle();
}

// Records a stop asked for from outside.
void on_stop(int) {
    host_state().pending.stop = 1;
    wake_idle();
}

// Records that the process goes on after a stop. A stop recorded before it
// and not yet acted on is dropped, as the system drops a stop signal still
// pending when SIGCONT comes: the last word is the continue's.
void on_continue(int) {
    PendingSignals& pending = host_state().pending;
    pending.stop = 0;
    pending.continued = 1;
    wake_idle();
}

// Records Ctrl-C (SIGINT) or Ctrl-Break (SIGQUIT) for the machine.
void on_break_signal(int signal_number) {
    BreakEvents* breaks = host_state().breaks;
    if (breaks != nullptr) {
        (signal_number == SIGINT ? breaks->interrupt : breaks->quit).store(true);
    }
    wake_idle();
}

// Installs handler for a signal; found, when not null, receives the
// disposition it replaces.
void install(int signal_number, void (*handler)(int), struct sigaction* found) {
    struct sigaction action {};
    action.sa_handler = handler;
    // The stop's and the continue's handlers never run inside each other:
    // a continue that came while the stop's handler ran would otherwise
    // clear the stop before that handler set it, and lose the last word.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaddset(&action.sa_mask, SIGCONT);
    action.sa_flags = SA_RESTART;
    // sigaction fails only for a signal that cannot be caught; these can.
    ::sigaction(signal_number, &action, found);
}

// Installs a handler unless the signal was ignored when the program
// started (as under nohup, or a shell without job control): it stays so.
void install_unless_ignored(int signal_number, void (*handler)(int), struct sigaction* found) {
    ::sigaction(signal_number, nullptr, found);
    if (found->sa_handler != SIG_IGN) {
        install(signal_number, handler, nullptr);
    }
}

// Installs the ending path for a signal unless it was ignored at start; the
// handler is told who sent the signal.
void install_ending(int signal_number, struct sigaction* found) {
    ::sigaction(signal_number, nullptr, found);
    if (found->sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_sigaction = on_ending_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    ::sigaction(signal_number, &action, nullptr);
}

// The signals whose handlers read what is changed on the terminal.
sigset_t console_signals() {
    sigset_t set = ending_signals();
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    return set;
}

// Whether a signal is in a set; false for a number the set cannot hold.
bool in_set(const sigset_t& set, int signal_number) {
    return sigismember(&set, signal_number) == 1;
}

} // namespace

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : fixed_ending_signals) {
        sigaddset(&set, signal_number);
    }
#if GLANCER_HAS_SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        sigaddset(&set, signal_number);
    }
#endif
    return set;
}

void open_wake_pipe(HostState& h) {
    if (h.wake[0] >= 0) {
        return;
    }
    int ends[2] = {-1, -1};
#if GLANCER_HAS_PIPE2
    const bool opened = ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0;
#else
    bool opened = ::pipe(ends) == 0;
    for (const int end : ends) {
        opened = opened && ::fcntl(end, F_SETFD, FD_CLOEXEC) == 0 &&
                 ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK) == 0;
    }
    if (!opened && ends[0] >= 0) {
        // The pipe is given up; a failed close loses nothing more.
        ::close(ends[0]);
        ::close(ends[1]);
    }
#endif
    if (opened) {
        h.wake[0] = ends[0];
        h.wake[1] = ends[1];
    }
}

void drain_wake(const HostState& h) {
    if (h.wake[0] < 0) {
        return;
    }
    char drained[wake_drain_bytes];
    while (sys::retry_interrupted([&] { return sys::read(h.wake[0], drained, sizeof drained); }) >
           0) {
    }
}

void install_console_handlers(HostState& h) {
    const sigset_t ending = ending_signals();
    for (int signal_number = 1; signal_number < signal_number_end; ++signal_number) {
        if (in_set(ending, signal_number)) {
            install_ending(signal_number, &h.found.ending[signal_number]);
        }
    }
    install(SIGWINCH, on_resize, &h.found.resize);
    install_unless_ignored(SIGTSTP, on_stop, &h.found.stop);
    install(SIGCONT, on_continue, &h.found.resume);
}

void remove_console_handlers(HostState& h) {
    // Putting back what sigaction itself gave cannot fail.
    ::sigaction(SIGCONT, &h.found.resume, nullptr);
    ::sigaction(SIGTSTP, &h.found.stop, nullptr);
    ::sigaction(SIGWINCH, &h.found.resize, nullptr);
    const sigset_t ending = ending_signals();
    for (int signal_number = signal_number_end; --signal_number > 0;) {
        if (in_set(ending, signal_number)) {
            ::sigaction(signal_number, &h.found.ending[signal_number], nullptr);
        }
    }
}

void install_handlers_once(HostState& h) {
    if (h.handlers_installed) {
        return;
    }
    const HeldSignals held;
    install_console_handlers(h);
    h.handlers_installed = true;
}

void remove_handlers(HostState& h) {
    if (h.handlers_installed) {
        remove_console_handlers(h);
        h.handlers_installed = false;
    }
}

void install_break_handler(int signal_number) {
    install(signal_number, on_break_signal, nullptr);
}

void install_failure_handlers() {
    std::set_new_handler(on_out_of_memory);
    std::set_terminate(on_uncaught_exception);
}

void ending_give_back() {
    HostState& h = host_state();
    const int saved_errno = errno;
    // An answer still due is read first, while the terminal is raw: it
    // neither echoes nor reaches the program run next.
    drop_width_answer(h);
    // Whatever was changed goes back, also a change made before the
    // terminal was taken (the Ctrl-C signal turned off).
    give_back_changes_at_once(h.changes, h.tty);
    errno = saved_errno;
}

void die_by(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    raise_unblocked(signal_number);
    ::_exit(128 + signal_number); // only if the signal did not end the process
}

void raise_unblocked(int signal_number) {
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal_number);
}

HeldSignals::HeldSignals() {
    const sigset_t set = console_signals();
    // sigprocmask fails only for a bad first argument.
    ::sigprocmask(SIG_BLOCK, &set, &before_);
}

HeldSignals::~HeldSignals() {
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

} // namespace pc::posix
