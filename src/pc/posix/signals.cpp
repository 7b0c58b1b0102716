#include "pc/posix/signals.hpp"

#include <cerrno>

#include <unistd.h>

#include "pc/posix/system.hpp"

namespace pc::posix {

namespace {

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

// Terminate, crash or hang-up: the terminal goes back, then the process
// ends by the signal.
void on_ending_signal(int signal_number) {
    ending_give_back();
    die_by(signal_number);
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

// Records that the process goes on after a stop.
void on_continue(int) {
    host_state().pending.continued = 1;
    wake_idle();
}

// Records Ctrl-C (SIGINT) or Ctrl-Break (SIGQUIT).
void on_break_signal(int signal_number) {
    PendingSignals& pending = host_state().pending;
    (signal_number == SIGINT ? pending.interrupt : pending.quit) = 1;
    wake_idle();
}

// Installs handler for a signal; found, when not null, receives the
// disposition it replaces.
void install(int signal_number, void (*handler)(int), struct sigaction* found) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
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

// The signals whose handlers read the console's state.
sigset_t console_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : ending_signals) {
        sigaddset(&set, signal_number);
    }
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    return set;
}

} // namespace

void install_console_handlers(HostState& h) {
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        install_unless_ignored(ending_signals[i], on_ending_signal, &h.found.ending[i]);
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
    for (std::size_t i = std::size(ending_signals); i-- > 0;) {
        ::sigaction(ending_signals[i], &h.found.ending[i], nullptr);
    }
}

void install_break_handler(int signal_number) {
    install(signal_number, on_break_signal, nullptr);
}

void ending_give_back() {
    HostState& h = host_state();
    if (console_state(h) != ConsoleState::taken) {
        return;
    }
    const int saved_errno = errno;
    give_back_changes(h.changes, h.tty);
    h.state = static_cast<int>(ConsoleState::given_back);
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
