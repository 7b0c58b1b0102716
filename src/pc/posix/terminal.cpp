// The controlling terminal: finding it, taking it, showing the video memory
// on it, waiting for its keystrokes, acting on the signals recorded
// meanwhile, and giving it back.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include "pc/host.hpp"
#include "pc/posix/host_state.hpp"
#include "pc/posix/job_control.hpp"
#include "pc/posix/signals.hpp"
#include "pc/posix/streams.hpp"
#include "pc/posix/system.hpp"
#include "pc/posix/terminal_facts.hpp"
#include "pc/posix/terminal_input.hpp"
#include "pc/posix/width_question.hpp"

namespace pc::posix {

HostState& host_state() {
    static HostState state;
    return state;
}

} // namespace pc::posix

namespace pc::host {

namespace {

using posix::host_state;
using posix::HostState;

// Puts the terminal into the taken state, each change recorded with its
// undo before it is made: the raw settings, then the alternate screen where
// the terminal has one (so that the user's screen and scroll-back come back
// as they were), the cursor hidden and the colours reset. The undo blanks
// the screen and homes the cursor as the PC left it, on the alternate
// screen, and then leaves it. The next rendering repaints everything.
// The signals are held while the record and the state change, not while the
// bytes are written: a terminal that takes no more cannot hold off the
// signals that end the process.
void apply_take(HostState& h) {
    std::string bytes;
    {
        const posix::HeldSignals held;
        termios now{};
        if (!posix::sys::read_settings(h.tty, now)) {
            posix::terminal_gone();
        }
        posix::record_settings_change(h.changes, now);
        // Taken again while still taken (continued after a stop that could
        // not be caught): the alternate screen is entered once only, since
        // entering it again would save the cursor of the alternate screen
        // in place of the user's.
        const bool on_alternate_screen = h.changes.screen_changed != 0;
        vt::append_give_back(bytes);
        bytes += h.leave_alternate;
        posix::record_screen_change(h.changes, bytes);
        // Should the settings not take, the keys still come, only cooked.
        posix::sys::apply_settings(h.tty, h.raw);
        bytes = on_alternate_screen ? std::string() : h.enter_alternate;
    }
    vt::append_take(bytes);
    posix::sys::write_all(h.tty, bytes.data(), bytes.size());
    posix::terminal_size(h.tty, h.shown.rows, h.shown.columns);
    h.shown.valid = false;
}

// Takes the terminal: raw input (the Ctrl-C signal as the break check flag
// has it), no output processing, cursor hidden.
void take_now(HostState& h, KeyQueue& typed) {
    termios before{};
    if (!posix::sys::read_settings(h.tty, before)) {
        posix::terminal_gone();
    }
    h.raw = before;
    h.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON | IXOFF);
    h.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    h.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    h.raw.c_cc[VMIN] = 1;
    h.raw.c_cc[VTIME] = 0;
    posix::install_handlers_once(h);
    apply_take(h);
    posix::ask_width(h, typed);
}

// Acts on the terminal's signals recorded since the last time, with the
// terminal taken: a stop stops, a continue takes the terminal again (the
// shell may have set it its own way meanwhile) and a resize reads the new
// size; both repaint everything.
void act_on_signals(HostState& h) {
    if (h.pending.stop != 0 && posix::stop_as_asked(h)) {
        apply_take(h);
    }
    if (h.pending.continued != 0) {
        h.pending.continued = 0;
        apply_take(h);
    }
    if (h.pending.resized != 0) {
        h.pending.resized = 0;
        posix::terminal_size(h.tty, h.shown.rows, h.shown.columns);
        h.shown.valid = false;
    }
}

// Writes one rendering of video, with its bells, to the taken terminal.
void render_now(HostState& h, const Video& video) {
    h.rendering.clear();
    vt::render(video, h.shown, h.caps, h.rendering);
    // Each bell rings the terminal's own bell.
    h.rendering.append(video.pending_bells, '\a');
    if (h.rendering.empty()) {
        return;
    }
    posix::sys::write_all(h.tty, h.rendering.data(), h.rendering.size());
    // A pseudo-terminal hands what was written to the terminal's side from a
    // kernel worker that may be queued on this processor; the program may go
    // on working (loading the rest of a file after its first view), and the
    // worker would then wait for the next preemption, a millisecond or more.
    // Yielding lets it run now. Nothing else depends on it.
    ::sched_yield();
}

} // namespace

ConsoleFound boot(std::uint16_t code_page, BreakEvents& breaks) {
    HostState& h = host_state();
    h.breaks = &breaks;
    posix::install_failure_handlers();
    posix::fill_closed_standard_streams();
    h.stdout_console = ::isatty(STDOUT_FILENO) == 1;
    ::sigaction(SIGINT, nullptr, &h.found.interrupt);
    ::sigaction(SIGQUIT, nullptr, &h.found.quit);
    const int tty = posix::sys::retry_interrupted(
        [&] { return posix::sys::open(h.terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC); });
    termios settings{};
    if (tty >= 0 && posix::sys::read_settings(tty, settings)) {
        h.tty = tty;
    } else if (tty >= 0) {
        // Not a terminal: the descriptor is of no use, and a failed close
        // leaves nothing to do.
        posix::sys::close(tty);
    }
    ConsoleFound found;
    if (h.tty >= 0) {
        posix::terminal_size(h.tty, found.rows, found.columns);
        found.mode = posix::read_display(h, code_page);
    }
    if (found.mode < 0) {
        // No screen can be shown there: the machine runs without a console.
        // A failed close leaves nothing to do.
        posix::sys::close(h.tty);
        h.tty = -1;
        found.mode = monochrome_text_mode;
    }
    if (h.tty >= 0) {
        posix::open_wake_pipe(h);
    }
    return found;
}

void reset_headless() {
    HostState& h = host_state();
    if (h.tty >= 0) {
        // Tests only; whether the close worked changes nothing for them.
        posix::sys::close(h.tty);
    }
    posix::remove_handlers(h);
    h.terminal = posix::controlling_terminal;
    h.tty = -1;
    h.stdout_console = false;
    h.changes.settings_changed = 0;
    h.changes.screen_changed = 0;
    h.pending = {};
    h.shown = {};
    h.width_answer_due = 0;
}

void exit_process(int exit_code) {
    HostState& h = host_state();
    // Whatever is still changed on the terminal goes back with the process.
    if (h.tty >= 0) {
        posix::give_back_changes(h.changes, h.tty);
    }
    std::exit(exit_code);
}

std::vector<std::string> arguments(int argc, char** argv) {
    return {argv + std::min(argc, 1), argv + argc};
}

bool has_console() {
    return host_state().tty >= 0;
}

void take_console(KeyQueue& typed) {
    take_now(host_state(), typed);
}

void render(const Video& video) {
    HostState& h = host_state();
    act_on_signals(h);
    render_now(h, video);
}

void give_back_console(const Video& video) {
    HostState& h = host_state();
    // An ending signal that comes meanwhile gives back what is left and
    // ends the process, however long the terminal takes to drain.
    render_now(h, video);
    // The width question's answer, should it still be due, is read while
    // the terminal is raw, so that it neither echoes nor reaches the shell.
    posix::settle_width_answer(h);
    posix::give_back_changes(h.changes, h.tty);
    posix::remove_handlers(h);
}

void wait_for_input(KeyQueue& typed, bool console, int file, bool wait) {
    HostState& h = host_state();
    const bool watch_terminal = console && h.tty >= 0;
    // Without the terminal and without a file only the signals could end a
    // wait: there is nothing to wait for.
    if (!watch_terminal && file < 0) {
        return;
    }
    // poll passes over the entries whose descriptor is negative.
    pollfd watched[3] = {
        {watch_terminal ? h.tty : -1, POLLIN, 0}, {h.wake[0], POLLIN, 0}, {file, POLLIN, 0}};
    const int timeout = !wait            ? 0
                        : watch_terminal ? posix::decode_timeout(h.decoder, posix::now_ms())
                                         : -1;
    const int ready = posix::sys::poll(watched, 3, timeout);
    if (ready < 0) {
        return; // a signal came: the caller acts on it
    }
    if (ready == 0 && watch_terminal) {
        // A lone ESC whose delay has run out becomes Escape; one still
        // within its delay waits on.
        posix::decode_input(h, typed, {});
    }
    if ((watched[1].revents & POLLIN) != 0) {
        posix::drain_wake(h);
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        posix::read_input(h, typed);
    }
}

} // namespace pc::host
