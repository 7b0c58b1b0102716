// The break keys on the terminal: the dispositions of SIGINT and SIGQUIT
// that stand for the Ctrl-C and Ctrl-Break vectors, and the terminal's ISIG
// flag that stands for DOS's break check.

#include <csignal>

#include <termios.h>

#include "pc/dos_state.hpp"
#include "pc/host.hpp"
#include "pc/posix/host_state.hpp"
#include "pc/posix/signals.hpp"
#include "pc/posix/system.hpp"

namespace pc::host {

void set_break_disposition(std::uint8_t vector, bool caught) {
    posix::HostState& h = posix::host_state();
    const bool interrupt = vector == dos::ctrl_c_vector;
    const int signal_number = interrupt ? SIGINT : SIGQUIT;
    if (!caught) {
        ::sigaction(signal_number, interrupt ? &h.found.interrupt : &h.found.quit, nullptr);
        return;
    }
    posix::install_break_handler(signal_number);
}

std::optional<bool> break_check() {
    const posix::HostState& h = posix::host_state();
    termios settings{};
    if (h.tty < 0 || !posix::sys::read_settings(h.tty, settings)) {
        return std::nullopt;
    }
    return (settings.c_lflag & ISIG) != 0;
}

void set_break_check(bool on) {
    posix::HostState& h = posix::host_state();
    termios settings{};
    if (h.tty < 0 || !posix::sys::read_settings(h.tty, settings)) {
        return; // no terminal to set: the flag is the machine's alone
    }
    termios wanted = settings;
    if (on) {
        wanted.c_lflag |= ISIG;
    } else {
        wanted.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    }
    // While the terminal is taken its raw settings follow the flag too.
    h.raw.c_lflag = (h.raw.c_lflag & ~static_cast<tcflag_t>(ISIG)) | (wanted.c_lflag & ISIG);
    if (wanted.c_lflag == settings.c_lflag) {
        return;
    }
    // Changed before the terminal is taken (the break check is turned off
    // first): the ending handlers must already be there to give it back.
    posix::install_handlers_once(h);
    const posix::HeldSignals held;
    posix::record_settings_change(h.changes, settings);
    // Should the terminal refuse, Ctrl-C keeps the meaning it had.
    posix::sys::apply_settings(h.tty, wanted);
}

} // namespace pc::host
