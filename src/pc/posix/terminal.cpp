// The controlling terminal: finding it, taking it, showing the video memory
// on it, reading its keystrokes, acting on the signals recorded meanwhile,
// and giving it back.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "pc/host.hpp"
#include "pc/posix/display_choice.hpp"
#include "pc/posix/host_state.hpp"
#include "pc/posix/job_control.hpp"
#include "pc/posix/signals.hpp"
#include "pc/posix/system.hpp"
#include "pc/posix/terminfo.hpp"
#include "pc/posix/width_probe.hpp"

namespace pc::posix {

HostState& host_state() {
    static HostState state;
    return state;
}

} // namespace pc::posix

namespace pc::host {

namespace {

// Opens the pipe that wakes the wait, both ends close-on-exec and
// non-blocking; -1 where that cannot be had.
int open_wake_pipe(int (&ends)[2]) {
#if GLANCER_HAS_PIPE2
    return ::pipe2(ends, O_CLOEXEC | O_NONBLOCK);
#else
    if (::pipe(ends) < 0) {
        return -1;
    }
    for (const int end : ends) {
        if (::fcntl(end, F_SETFD, FD_CLOEXEC) < 0 ||
            ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK) < 0) {
            // The pipe is given up; a failed close loses nothing more.
            ::close(ends[0]);
            ::close(ends[1]);
            return -1;
        }
    }
    return 0;
#endif
}
using posix::host_state;
using posix::HostState;

// Bytes read from the terminal at once.
inline constexpr std::size_t input_chunk_bytes = 4096;

// The time on a clock that only goes forward, in milliseconds.
std::int64_t now_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The terminal's size now, or the PC's 80 x 25 when it does not say.
void terminal_size(int descriptor, int& rows, int& columns) {
    winsize size{};
    rows = default_rows;
    columns = default_columns;
    if (::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
}

// Reads the display type from terminfo and the environment, and sets up
// the key decoder with terminfo's key strings and the code page; -1 when the
// terminal cannot show a screen (it cannot address the cursor, as a dumb
// terminal or an editor's shell buffer cannot).
std::int16_t read_display(HostState& h, std::uint16_t code_page) {
    const posix::TerminfoFacts facts = posix::read_terminfo(h.tty);
    if (facts.known && !facts.moves_cursor) {
        return -1;
    }
    const bool utf8 =
        posix::utf8_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    const posix::DisplayChoice choice =
        posix::choose_display(facts, std::getenv("COLORTERM"), std::getenv("NO_COLOR"), utf8);
    h.caps = choice.caps;
    if (utf8 &&
        posix::cjk_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))) {
        h.ask_cursor = facts.ask_cursor;
    }
    // The way back from the alternate screen must fit the record beside the
    // rest of the undo, or the alternate screen is not used.
    if (facts.leave_alternate.size() <= posix::alternate_bytes_max) {
        h.enter_alternate = facts.enter_alternate;
        h.leave_alternate = facts.leave_alternate;
    }
    h.decoder = posix::make_key_decoder(facts.keys);
    h.decoder.code_page = code_page;
    h.decoder.escape_delay_ms = posix::escape_delay_from(std::getenv("ESCDELAY"));
    return choice.mode;
}

// The terminal went away: end the run as a hang-up does.
[[noreturn]] void terminal_gone() {
    posix::ending_give_back();
    posix::die_by(SIGHUP);
}

// Installs the ending, resize, stop and continue handlers before the first
// change to the terminal, so that no signal can end the process with a
// change made and not given back.
void install_handlers_once(HostState& h) {
    if (h.handlers_installed) {
        return;
    }
    const posix::HeldSignals held;
    posix::install_console_handlers(h);
    h.handlers_installed = true;
}

// Puts back the dispositions found before the handlers, once the terminal
// is given back for good.
void remove_handlers(HostState& h) {
    if (h.handlers_installed) {
        posix::remove_console_handlers(h);
        h.handlers_installed = false;
    }
}

// Puts the terminal into the taken state, each change recorded with its
// undo before it is made: the raw settings, then the alternate screen where
// the terminal has one (so that the user's screen and scroll-back come back
// as they were), the cursor hidden and the colours reset. The undo blanks
// the screen and homes the cursor as the PC left it, on the alternate
// screen, and then leaves it. The next presentation repaints everything.
// The signals are held while the record and the state change, not while the
// bytes are written: a terminal that takes no more cannot hold off the
// signals that end the process.
void apply_take(HostState& h) {
    std::string bytes;
    {
        const posix::HeldSignals held;
        termios now{};
        if (!posix::sys::read_settings(h.tty, now)) {
            terminal_gone();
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
    terminal_size(h.tty, h.shown.rows, h.shown.columns);
    h.shown.valid = false;
}

// Decodes bytes that came now into the queue of keystrokes (defined below).
void decode(HostState& h, KeyQueue& typed, std::string_view bytes, std::int64_t now);

// Asks the terminal, once, whether it draws glyphs of ambiguous width two
// cells wide, and if so presents those as ASCII. The answer is read off the
// keyboard's bytes within a short wait; what was typed around it is decoded
// as keys into typed. A terminal that does not answer in time keeps the UTF-8 glyphs
// until its answer comes. The probe's glyphs are cleared by the first
// presentation, which repaints everything.
void probe_width(HostState& h, KeyQueue& typed) {
    if (h.ask_cursor.empty() || h.shown.rows < posix::width_probe_row) {
        return;
    }
    const std::string probe = posix::width_probe(h.ask_cursor);
    h.ask_cursor.clear();
    posix::sys::write_all(h.tty, probe.data(), probe.size());
    const std::int64_t deadline = now_ms() + posix::width_probe_wait_ms;
    std::string bytes;
    int column = 0;
    for (std::int64_t left = posix::width_probe_wait_ms; column == 0 && left > 0;
         left = deadline - now_ms()) {
        pollfd watched = {h.tty, POLLIN, 0};
        // A signal cuts one poll short: the wait goes on to its end, and the
        // signal is acted on at the next presentation.
        if (posix::sys::poll(&watched, 1, static_cast<int>(left)) > 0) {
            char chunk[input_chunk_bytes];
            const ssize_t n = posix::sys::retry_interrupted(
                [&] { return posix::sys::read(h.tty, chunk, sizeof chunk); });
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                terminal_gone();
            }
            bytes.append(chunk, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
            column = posix::take_cursor_report(bytes);
        }
    }
    h.caps.ambiguous_wide = posix::drawn_wide(column);
    h.width_answer_due = column == 0;
    if (!bytes.empty()) {
        decode(h, typed, bytes, now_ms());
    }
}

// Takes the terminal: raw input (the Ctrl-C signal as the break check flag
// has it), no output processing, cursor hidden.
void take_now(HostState& h, KeyQueue& typed) {
    termios before{};
    if (!posix::sys::read_settings(h.tty, before)) {
        terminal_gone();
    }
    h.raw = before;
    h.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON | IXOFF);
    h.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    h.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    h.raw.c_cc[VMIN] = 1;
    h.raw.c_cc[VTIME] = 0;
    install_handlers_once(h);
    apply_take(h);
    probe_width(h, typed);
}

// A stop asked for from outside: the terminal is given back, the process
// stops as the stop's own disposition has it, and once continued the
// terminal is taken again. A continue that comes before the process has
// stopped drops the stop, as it would drop a stop signal still pending, so
// that a burst of stops and continues ends running. In an orphaned group
// the stop could not stop the process, so the terminal stays taken and the
// view as it is.
void stop_here(HostState& h) {
    if (posix::group_orphaned()) {
        h.pending.stop = 0;
        return;
    }
    posix::give_back_changes(h.changes, h.tty);
    // The stop is raised held, with its own disposition back, and acts when
    // it is let through; a SIGCONT that comes between throws it away.
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, SIGTSTP);
    sigset_t before{};
    ::sigprocmask(SIG_BLOCK, &stop_signal, &before);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &h.found.stop, &ours);
    if (h.pending.stop != 0) {
        h.pending.stop = 0;
        ::raise(SIGTSTP);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    // Continued, or never stopped: the next stop comes to our handler
    // again. The continue is taken care of here, the terminal taken again
    // once.
    ::sigaction(SIGTSTP, &ours, nullptr);
    h.pending.continued = 0;
    apply_take(h);
}

// Acts on the terminal's signals recorded since the last time, with the
// terminal taken: a stop stops, a continue takes the terminal again (the
// shell may have set it its own way meanwhile) and a resize reads the new
// size; both repaint everything.
void act_on_signals(HostState& h) {
    if (h.pending.stop != 0) {
        stop_here(h);
    }
    if (h.pending.continued != 0) {
        h.pending.continued = 0;
        apply_take(h);
    }
    if (h.pending.resized != 0) {
        h.pending.resized = 0;
        terminal_size(h.tty, h.shown.rows, h.shown.columns);
        h.shown.valid = false;
    }
}

// Writes one presentation of video, with its bells, to the taken terminal.
void present_now(HostState& h, const Video& video) {
    h.presentation.clear();
    vt::render(video, h.shown, h.caps, h.presentation);
    // Each bell rings the terminal's own bell.
    h.presentation.append(video.pending_bells, '\a');
    if (h.presentation.empty()) {
        return;
    }
    posix::sys::write_all(h.tty, h.presentation.data(), h.presentation.size());
    // A pseudo-terminal hands what was written to the terminal's side from a
    // kernel worker that may be queued on this processor; the program may go
    // on working (loading the rest of a file after its first view), and the
    // worker would then wait for the next preemption, a millisecond or more.
    // Yielding lets it run now. Nothing else depends on it.
    ::sched_yield();
}

// Feeds the decoder bytes that came now, or tells it that its time ran out
// (no bytes), and queues the keystrokes it completes.
void decode(HostState& h, KeyQueue& typed, std::string_view bytes, std::int64_t now) {
    std::vector<std::uint16_t> words;
    if (bytes.empty()) {
        posix::decode_expire(h.decoder, now, words);
    } else {
        posix::decode_keys(h.decoder, bytes, now, words);
    }
    typed.insert(typed.end(), words.begin(), words.end());
}

// Decodes bytes read from the terminal. While the terminal's answer to the
// width probe is still due (it came too late for the probe's wait, as over a
// slow link) it is looked for among them first; a wide answer then repaints
// everything in the narrow form.
void decode_read(HostState& h, KeyQueue& typed, const char* bytes, std::size_t length) {
    if (!h.width_answer_due) {
        decode(h, typed, {bytes, length}, now_ms());
        return;
    }
    std::string answered(bytes, length);
    const int column = posix::take_cursor_report(answered);
    if (column > 0) {
        h.width_answer_due = false;
        if (posix::drawn_wide(column)) {
            h.caps.ambiguous_wide = true;
            h.shown.valid = false;
        }
    }
    decode(h, typed, answered, now_ms());
}

// Opens a closed standard stream on /dev/null, so that no file the machine
// opens later takes its number.
void fill_closed_standard_streams() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
            const int null = posix::sys::retry_interrupted([&] {
                return posix::sys::open("/dev/null",
                                        descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            });
            if (null >= 0 && null != descriptor) {
                ::dup2(null, descriptor);
                // The copy is what counts; a failed close of the original loses nothing.
                posix::sys::close(null);
            }
        }
    }
}

} // namespace

ConsoleFound boot(std::uint16_t code_page, BreakEvents& breaks) {
    HostState& h = host_state();
    h.breaks = &breaks;
    posix::install_failure_handlers();
    fill_closed_standard_streams();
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
        terminal_size(h.tty, found.rows, found.columns);
        found.mode = read_display(h, code_page);
    }
    if (found.mode < 0) {
        // No screen can be shown there: the machine runs without a console.
        // A failed close leaves nothing to do.
        posix::sys::close(h.tty);
        h.tty = -1;
        found.mode = monochrome_text_mode;
    }
    if (h.tty >= 0) {
        // Without the pipe a signal still ends the wait, only not at once.
        if (h.wake[0] < 0 && open_wake_pipe(h.wake) < 0) {
            h.wake[0] = h.wake[1] = -1;
        }
    }
    return found;
}

void reset_headless() {
    HostState& h = host_state();
    if (h.tty >= 0) {
        // Tests only; whether the close worked changes nothing for them.
        posix::sys::close(h.tty);
    }
    remove_handlers(h);
    h.terminal = posix::controlling_terminal;
    h.tty = -1;
    h.stdout_console = false;
    h.changes.settings_changed = 0;
    h.changes.screen_changed = 0;
    h.pending = {};
    h.shown = {};
    h.width_answer_due = false;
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

void show(const Video& video) {
    HostState& h = host_state();
    act_on_signals(h);
    present_now(h, video);
}

void give_back_console(const Video& video) {
    HostState& h = host_state();
    // An ending signal that comes meanwhile gives back what is left and
    // ends the process, however long the terminal takes to drain.
    present_now(h, video);
    posix::give_back_changes(h.changes, h.tty);
    remove_handlers(h);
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
                        : watch_terminal ? posix::decode_timeout(h.decoder, now_ms())
                                         : -1;
    const int ready = posix::sys::poll(watched, 3, timeout);
    if (ready < 0) {
        return; // a signal came: the caller acts on it
    }
    if (ready == 0 && watch_terminal) {
        // A lone ESC whose delay has run out becomes Escape; one still
        // within its delay waits on.
        decode(h, typed, {}, now_ms());
    }
    if ((watched[1].revents & POLLIN) != 0) {
        posix::drain_wake(h);
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char bytes[input_chunk_bytes];
        const ssize_t n = posix::sys::retry_interrupted(
            [&] { return posix::sys::read(h.tty, bytes, sizeof bytes); });
        if (n == 0 || (n < 0 && errno != EAGAIN)) {
            terminal_gone();
        }
        if (n > 0) {
            decode_read(h, typed, bytes, static_cast<std::size_t>(n));
        }
    }
}

void set_break_disposition(std::uint8_t vector, bool caught) {
    HostState& h = host_state();
    const bool interrupt = vector == dos::ctrl_c_vector;
    const int signal_number = interrupt ? SIGINT : SIGQUIT;
    if (!caught) {
        ::sigaction(signal_number, interrupt ? &h.found.interrupt : &h.found.quit, nullptr);
        return;
    }
    posix::install_break_handler(signal_number);
}
std::optional<bool> break_check() {
    const HostState& h = host_state();
    termios settings{};
    if (h.tty < 0 || !posix::sys::read_settings(h.tty, settings)) {
        return std::nullopt;
    }
    return (settings.c_lflag & ISIG) != 0;
}

void set_break_check(bool on) {
    HostState& h = host_state();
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
    install_handlers_once(h);
    const posix::HeldSignals held;
    posix::record_settings_change(h.changes, settings);
    // Should the terminal refuse, Ctrl-C keeps the meaning it had.
    posix::sys::apply_settings(h.tty, wanted);
}

} // namespace pc::host
