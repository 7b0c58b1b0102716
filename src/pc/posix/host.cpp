// The host that runs the machine on a POSIX terminal: the controlling
// terminal (/dev/tty) shows the video memory and gives the keystrokes,
// signals stand for the Ctrl-C and Ctrl-Break interrupts, and files and
// standard streams are the process's own.

#include "pc/host.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "pc/machine.hpp"
#include "pc/posix/display.hpp"
#include "pc/posix/key_decoder.hpp"
#include "pc/posix/terminfo.hpp"

namespace pc::host {

namespace {

enum class ConsoleState { free, taken, given_back };

// Bytes read from the terminal at once.
inline constexpr std::size_t input_chunk_bytes = 4096;
// Output to a file is gathered up to this size before it is written.
inline constexpr std::size_t stdout_buffer_bytes = 64 * 1024;
// Room for the bytes that give the terminal back from a signal handler.
inline constexpr std::size_t emergency_bytes_max = 64;

// Signals that end the program; the terminal is given back before they do.
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct HostState {
    int tty = -1; // the controlling terminal, -1 when there is none
    bool stdout_console = false;
    termios found{};  // the terminal's settings when the machine started
    termios before{}; // its settings just before it was taken
    termios raw{};    // the settings while it is taken
    volatile std::sig_atomic_t state = static_cast<int>(ConsoleState::free);
    posix::DisplayCaps caps;
    posix::Shown shown;
    posix::KeyDecoder decoder;
    std::deque<std::uint16_t> decoded; // keystrokes that found the buffer full
    std::string stdout_buffer;
    std::string* stdout_capture = nullptr; // tests: where standard output goes instead
    std::string frame;                     // output of one presentation
    struct sigaction found_interrupt {};
    struct sigaction found_quit {};
    struct sigaction found_ending[std::size(ending_signals)]{};
    struct sigaction found_winch {};
    struct sigaction found_tstp {};
    struct sigaction found_cont {};
    int wake[2] = {-1, -1}; // self-pipe: a signal handler wakes the idle wait
    volatile std::sig_atomic_t repaint = 0;
    char emergency[emergency_bytes_max]{};
    std::size_t emergency_length = 0;
    dos::InterruptRoutine volatile interrupt_routine = nullptr;
    dos::InterruptRoutine volatile quit_routine = nullptr;
};

HostState& host_state() {
    static HostState state;
    return state;
}

ConsoleState console_state() {
    return static_cast<ConsoleState>(host_state().state);
}

// Writes every byte, going on after interruptions; gives up on an error.
void write_all(int descriptor, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(descriptor, bytes, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // nothing more can reach it
        }
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

int set_terminal(int descriptor, const termios& settings) {
    int result = 0;
    do {
        // TCSANOW: keys typed ahead stay queued.
        result = ::tcsetattr(descriptor, TCSANOW, &settings);
    } while (result < 0 && errno == EINTR);
    return result;
}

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

// Writes the bytes that give the terminal back and sets the settings it
// had when the machine started; only async-signal-safe calls.
void restore_found_terminal() {
    const HostState& h = host_state();
    write_all(h.tty, h.emergency, h.emergency_length);
    ::tcsetattr(h.tty, TCSANOW, &h.found);
}

// Raises a signal with it unblocked, so that it acts at once.
void raise_unblocked(int signal_number) {
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal_number);
}

// Gives the terminal back from a signal handler: only async-signal-safe
// calls, from data made before. errno is kept for the code interrupted.
void emergency_give_back() {
    HostState& h = host_state();
    if (console_state() != ConsoleState::taken) {
        return;
    }
    const int saved_errno = errno;
    restore_found_terminal();
    h.state = static_cast<int>(ConsoleState::given_back);
    errno = saved_errno;
}

// Ends the process by this signal, as its default action does.
[[noreturn]] void die_by(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    raise_unblocked(signal_number);
    ::_exit(128 + signal_number); // only if the signal did not end the process
}

void on_ending_signal(int signal_number) {
    emergency_give_back();
    die_by(signal_number);
}

void wake_idle() {
    HostState& h = host_state();
    const int saved_errno = errno;
    const char byte = 0;
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] const ssize_t n = ::write(h.wake[1], &byte, 1);
    errno = saved_errno;
}

void on_resize(int) {
    host_state().repaint = 1;
    wake_idle();
}

// A stop sent from outside: give the terminal back, then stop.
void on_stop(int) {
    HostState& h = host_state();
    const int saved_errno = errno;
    if (console_state() == ConsoleState::taken) {
        restore_found_terminal();
    }
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &h.found_tstp, &ours);
    raise_unblocked(SIGTSTP);
    // Continued: the next stop comes here again.
    ::sigaction(SIGTSTP, &ours, nullptr);
    errno = saved_errno;
}

// Continued after any stop: the shell may have set the terminal its own way
// meanwhile, so it is taken again and the next presentation repaints it all.
void on_continue(int) {
    HostState& h = host_state();
    const int saved_errno = errno;
    if (console_state() == ConsoleState::taken) {
        ::tcsetattr(h.tty, TCSANOW, &h.raw);
    }
    h.repaint = 1;
    wake_idle();
    errno = saved_errno;
}

void on_break_signal(int signal_number) {
    const HostState& h = host_state();
    const int saved_errno = errno;
    const dos::InterruptRoutine routine =
        signal_number == SIGINT ? h.interrupt_routine : h.quit_routine;
    if (routine != nullptr) {
        routine();
    }
    errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), struct sigaction* found) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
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

void install_console_handlers() {
    HostState& h = host_state();
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        install_unless_ignored(ending_signals[i], on_ending_signal, &h.found_ending[i]);
    }
    install(SIGWINCH, on_resize, &h.found_winch);
    install_unless_ignored(SIGTSTP, on_stop, &h.found_tstp);
    install(SIGCONT, on_continue, &h.found_cont);
}

// Signals whose handlers read the console's state, held back while the
// console changes hands.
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

// Holds the console's signals back for as long as it lives.
class HeldSignals {
  public:
    HeldSignals() {
        const sigset_t set = console_signals();
        ::sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t before_{};
};

void remove_console_handlers() {
    HostState& h = host_state();
    ::sigaction(SIGCONT, &h.found_cont, nullptr);
    ::sigaction(SIGTSTP, &h.found_tstp, nullptr);
    ::sigaction(SIGWINCH, &h.found_winch, nullptr);
    for (std::size_t i = std::size(ending_signals); i-- > 0;) {
        ::sigaction(ending_signals[i], &h.found_ending[i], nullptr);
    }
}

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Reads the display type from terminfo and the environment.
std::int16_t read_display(HostState& h) {
    const posix::TerminfoFacts facts = posix::read_terminfo(h.tty);
    const int colours = facts.colours;
    h.caps.back_colour_erase = facts.back_colour_erase;
    h.caps.scroll_region = facts.scroll_region;
    h.decoder = posix::make_key_decoder(facts.keys);
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        h.caps.depth = posix::ColourDepth::direct;
    } else if (colours >= 256) {
        h.caps.depth = posix::ColourDepth::indexed256;
    } else if (colours >= 16) {
        h.caps.depth = posix::ColourDepth::ansi16;
    } else {
        h.caps.depth = posix::ColourDepth::ansi8;
    }
    if (colours < 8 || env_set("NO_COLOR")) {
        return monochrome_text_mode;
    }
    return colour_text_mode;
}

// The terminal went away: end the run as a hang-up does.
[[noreturn]] void terminal_gone() {
    emergency_give_back();
    die_by(SIGHUP);
}

// Takes the terminal: raw input (the Ctrl-C signal as the break check flag
// has it), no output processing, cursor hidden.
void take_console() {
    HostState& h = host_state();
    const HeldSignals held;
    if (::tcgetattr(h.tty, &h.before) < 0) {
        terminal_gone();
    }
    h.raw = h.before;
    h.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IXON | IXOFF);
    h.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    h.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    h.raw.c_cc[VMIN] = 1;
    h.raw.c_cc[VTIME] = 0;
    std::string bytes;
    posix::append_give_back(bytes);
    h.emergency_length = std::min(bytes.size(), emergency_bytes_max);
    std::memcpy(h.emergency, bytes.data(), h.emergency_length);
    install_console_handlers();
    h.state = static_cast<int>(ConsoleState::taken);
    set_terminal(h.tty, h.raw);
    std::string take;
    posix::append_take(take);
    write_all(h.tty, take.data(), take.size());
    terminal_size(h.tty, h.shown.rows, h.shown.columns);
    h.shown.valid = false;
}

// Moves decoded keystrokes into the BIOS buffer while it has room.
void deliver_keys() {
    HostState& h = host_state();
    while (!h.decoded.empty() && keyboard_push(machine().keyboard, h.decoded.front())) {
        h.decoded.pop_front();
    }
}

void decode(std::string_view bytes, std::int64_t now) {
    HostState& h = host_state();
    std::vector<std::uint16_t> words;
    if (bytes.empty()) {
        posix::decode_expire(h.decoder, now, words);
    } else {
        posix::decode_keys(h.decoder, bytes, now, words);
    }
    h.decoded.insert(h.decoded.end(), words.begin(), words.end());
}

} // namespace

void boot(const char* terminal) {
    HostState& h = host_state();
    // A closed standard stream is opened on /dev/null, so that no file the
    // machine opens later takes its number.
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
            const int null = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != descriptor) {
                ::dup2(null, descriptor);
                ::close(null);
            }
        }
    }
    h.stdout_console = ::isatty(STDOUT_FILENO) == 1;
    ::sigaction(SIGINT, nullptr, &h.found_interrupt);
    ::sigaction(SIGQUIT, nullptr, &h.found_quit);
    const int tty = ::open(terminal, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0 && ::tcgetattr(tty, &h.found) == 0) {
        h.tty = tty;
    } else if (tty >= 0) {
        ::close(tty);
    }
    int rows = default_rows;
    int columns = default_columns;
    std::int16_t mode = monochrome_text_mode;
    if (h.tty >= 0) {
        terminal_size(h.tty, rows, columns);
        mode = read_display(h);
        if (h.wake[0] < 0 && ::pipe2(h.wake, O_CLOEXEC | O_NONBLOCK) < 0) {
            h.wake[0] = h.wake[1] = -1;
        }
    }
    machine().video = make_video(
        static_cast<std::int16_t>(std::clamp<int>(rows, min_rows, max_rows)),
        static_cast<std::int16_t>(std::clamp<int>(columns, min_columns, max_columns)), mode);
}

void reset_headless() {
    HostState& h = host_state();
    if (h.tty >= 0) {
        ::close(h.tty);
    }
    h.tty = -1;
    h.stdout_console = false;
    h.state = static_cast<int>(ConsoleState::free);
    h.decoded.clear();
    h.stdout_buffer.clear();
    h.stdout_capture = nullptr;
    h.shown = {};
}

void exit_process(int exit_code) {
    std::exit(exit_code);
}

bool console_present() {
    return host_state().tty >= 0;
}

bool console_taken() {
    return console_state() == ConsoleState::taken;
}

void touch_console() {
    if (console_state() == ConsoleState::free && console_present()) {
        take_console();
    }
}

void present() {
    HostState& h = host_state();
    if (console_state() != ConsoleState::taken) {
        return;
    }
    if (h.repaint != 0) {
        h.repaint = 0;
        terminal_size(h.tty, h.shown.rows, h.shown.columns);
        h.shown.valid = false;
    }
    Video& video = machine().video;
    h.frame.clear();
    posix::render(video, h.shown, h.caps, h.frame);
    // Each bell rings the terminal's own bell.
    h.frame.append(video.pending_bells, '\a');
    video.pending_bells = 0;
    write_all(h.tty, h.frame.data(), h.frame.size());
}

void give_back_console() {
    HostState& h = host_state();
    if (console_state() != ConsoleState::taken) {
        return;
    }
    const HeldSignals held;
    present();
    std::string bytes;
    posix::append_give_back(bytes);
    write_all(h.tty, bytes.data(), bytes.size());
    set_terminal(h.tty, h.before);
    h.state = static_cast<int>(ConsoleState::given_back);
    remove_console_handlers();
}

void idle() {
    HostState& h = host_state();
    deliver_keys();
    if (console_state() != ConsoleState::taken || machine().keyboard.count != 0) {
        return;
    }
    present();
    pollfd watched[2] = {{h.tty, POLLIN, 0}, {h.wake[0], POLLIN, 0}};
    const int timeout = posix::decode_timeout(h.decoder, now_ms());
    const int ready = ::poll(watched, h.wake[0] >= 0 ? 2 : 1, timeout);
    if (ready < 0) {
        return; // a signal came: its work is done at the next presentation
    }
    if (ready == 0) {
        decode({}, now_ms());
    }
    if ((watched[1].revents & POLLIN) != 0) {
        char drained[64];
        while (::read(h.wake[0], drained, sizeof drained) > 0) {
        }
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char bytes[input_chunk_bytes];
        const ssize_t n = ::read(h.tty, bytes, sizeof bytes);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            terminal_gone();
        }
        if (n > 0) {
            decode({bytes, static_cast<std::size_t>(n)}, now_ms());
        }
    }
    deliver_keys();
}

bool stdout_is_console() {
    return host_state().stdout_console;
}

void write_stdout_bytes(const char* bytes, std::size_t length) {
    HostState& h = host_state();
    if (h.stdout_capture != nullptr) {
        h.stdout_capture->append(bytes, length);
        return;
    }
    if (h.stdout_console) {
        write_all(STDOUT_FILENO, bytes, length);
        return;
    }
    h.stdout_buffer.append(bytes, length);
    if (h.stdout_buffer.size() >= stdout_buffer_bytes) {
        flush_stdout();
    }
}

void flush_stdout() {
    HostState& h = host_state();
    write_all(STDOUT_FILENO, h.stdout_buffer.data(), h.stdout_buffer.size());
    h.stdout_buffer.clear();
}

void capture_stdout(std::string* sink) {
    host_state().stdout_capture = sink;
}

void write_stderr(const char* bytes, std::size_t length) {
    write_all(STDERR_FILENO, bytes, length);
}

bool stdin_ready(int wait_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, wait_ms);
    // A closed or broken standard input counts as ready: no key can come.
    return ready > 0;
}

void set_break_disposition(std::uint8_t vector, dos::InterruptRoutine routine) {
    HostState& h = host_state();
    const bool interrupt = vector == dos::ctrl_c_vector;
    const int signal_number = interrupt ? SIGINT : SIGQUIT;
    if (routine == nullptr) {
        ::sigaction(signal_number, interrupt ? &h.found_interrupt : &h.found_quit, nullptr);
        (interrupt ? h.interrupt_routine : h.quit_routine) = nullptr;
        return;
    }
    (interrupt ? h.interrupt_routine : h.quit_routine) = routine;
    install(signal_number, on_break_signal, nullptr);
}

bool break_check() {
    const HostState& h = host_state();
    termios settings{};
    if (h.tty < 0 || ::tcgetattr(h.tty, &settings) < 0) {
        return machine().dos.break_check;
    }
    return (settings.c_lflag & ISIG) != 0;
}

void set_break_check(bool on) {
    HostState& h = host_state();
    machine().dos.break_check = on;
    termios settings{};
    if (h.tty < 0 || ::tcgetattr(h.tty, &settings) < 0) {
        return;
    }
    if (on) {
        settings.c_lflag |= ISIG;
    } else {
        settings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    }
    set_terminal(h.tty, settings);
    // While the terminal is taken its raw settings follow the flag too.
    h.raw.c_lflag = (h.raw.c_lflag & ~static_cast<tcflag_t>(ISIG)) | (settings.c_lflag & ISIG);
}

// The size and boundary of the system's large pages (x86-64 and most others).
inline constexpr std::size_t huge_page_bytes = 2 * 1024 * 1024;

void* map_memory(std::size_t bytes) {
    // Mapped a large page over and trimmed to a large page's boundary, so
    // that ranges of whole large pages within it can have them.
    const std::size_t padded = bytes + huge_page_bytes;
    void* memory = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
        return nullptr;
    }
    char* const start = static_cast<char*>(memory);
    const std::size_t head =
        (huge_page_bytes - reinterpret_cast<std::uintptr_t>(start) % huge_page_bytes) %
        huge_page_bytes;
    if (head > 0) {
        ::munmap(start, head);
    }
    ::munmap(start + head + bytes, padded - head - bytes);
    return start + head;
}

void unmap_memory(void* memory, std::size_t bytes) {
    ::munmap(memory, bytes);
}

void prepare_memory(void* memory, std::size_t bytes) {
    // A range of whole large pages is given in large pages where the system
    // allows them. Older kernels lack the advice; the pages then come as
    // they are touched.
    if (bytes % huge_page_bytes == 0 &&
        reinterpret_cast<std::uintptr_t>(memory) % huge_page_bytes == 0) {
        ::madvise(memory, bytes, MADV_HUGEPAGE);
    }
    ::madvise(memory, bytes, MADV_POPULATE_WRITE);
}

int open_read_only(const char* name) {
    int descriptor = -1;
    do {
        descriptor = ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) < 0 || S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool file_ready(int descriptor) {
    pollfd file{descriptor, POLLIN, 0};
    return ::poll(&file, 1, 0) != 0;
}

long read_file(int descriptor, void* buffer, std::size_t bytes) {
    ssize_t n = 0;
    do {
        n = ::read(descriptor, buffer, bytes);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

void close_file(int descriptor) {
    ::close(descriptor);
}

} // namespace pc::host
