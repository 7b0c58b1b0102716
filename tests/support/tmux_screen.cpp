#include "support/tmux_screen.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/child_process.hpp"
#include "support/pty_session.hpp"

namespace glancer_test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The tmux program, found in PATH.
constexpr const char* tmux_program = "tmux";
// Variables of a tmux around the test, which its clients must not see.
const std::vector<std::string> outer_tmux_variables = {"TMUX", "TMUX_PANE"};
// The idle session the control client is attached to; no test uses the name.
constexpr const char* control_session = "glancer-control";
// The program of that session's pane: it waits on its terminal and prints
// nothing.
constexpr const char* control_session_program = "cat";
// How long a command through the control client may take to answer.
constexpr milliseconds command_timeout = TmuxServer::default_timeout;
// How long the control client is given to end after the server is killed
// and its input closed, before it is killed.
constexpr milliseconds control_end_timeout{2'000};
// How often the control client's end is looked for meanwhile.
constexpr milliseconds control_end_check_interval{2};
// Bytes taken from the control client in one read.
constexpr std::size_t control_read_size = 64 * 1024;
// How soon a poll of a pane looks again at first: a command costs well
// under a millisecond, and most answers come within a few.
constexpr milliseconds first_poll_interval(2);
// How often a poll looks at most, the interval doubling up to it, so that
// a long wait does not keep tmux busy.
constexpr milliseconds longest_poll_interval(20);
// SGR numbers tmux writes in a capture with -e.
constexpr int sgr_reset = 0;
constexpr int sgr_bold = 1;
constexpr int sgr_normal_intensity = 22;
constexpr int sgr_reverse = 7;
constexpr int sgr_no_reverse = 27;
constexpr int sgr_text = 30;
constexpr int sgr_text_extended = 38;
constexpr int sgr_text_own = 39;
constexpr int sgr_background = 40;
constexpr int sgr_background_extended = 48;
constexpr int sgr_background_own = 49;
constexpr int sgr_bright_text = 90;
constexpr int sgr_bright_background = 100;
constexpr int sgr_extended_palette = 5;
constexpr int sgr_extended_rgb = 2;
constexpr int ansi_colours = 8;

// A name no other server on this machine has: the process and a count.
std::string unique_socket_name() {
    static std::atomic<unsigned> count{0};
    return "glancer-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Runs one tmux command line against a server's socket in a client of its
// own, with no configuration file and nothing from a tmux around the test,
// standard input from /dev/null.
PipedResult run_tmux(const std::string& socket, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {tmux_program, "-L", socket, "-f", "/dev/null"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_piped(std::move(argv), {}, outer_tmux_variables);
}

// The command as a message shows it.
std::string describe_command(const std::vector<std::string>& arguments) {
    std::string command = "tmux";
    for (const std::string& a : arguments) {
        command += " " + a;
    }
    return command;
}

// Starts a tmux client in control mode on a server's socket, attached to an
// idle session of its own that it makes (starting the server if needed), in
// a new session of the system and the same clean environment as a spawned
// client. Its stdin, stdout and stderr are one end of a socket pair; the
// other end, close-on-exec, is put in `fd`. Gives its process id.
pid_t start_control_client(const std::string& socket, int& fd) {
    std::vector<std::string> arguments = {tmux_program,
                                          "-L",
                                          socket,
                                          "-f",
                                          "/dev/null",
                                          "-C",
                                          "new-session",
                                          "-s",
                                          control_session,
                                          "--",
                                          control_session_program};
    std::vector<std::string> variables = clean_environment(outer_tmux_variables);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    std::array<int, 2> ends{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) < 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    pid_t pid = -1;
    int error = 0;
    try {
        SpawnSetup setup;
        for (const int target : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            check_spawn(::posix_spawn_file_actions_adddup2(&setup.actions, ends[1], target),
                        "posix_spawn: redirecting");
        }
        start_clean(setup);
        error = ::posix_spawnp(&pid, tmux_program, &setup.actions, &setup.attributes, argv.data(),
                               envp.data());
    } catch (...) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw;
    }
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        throw std::system_error(error, std::generic_category(), "cannot start tmux");
    }
    fd = ends[0];
    return pid;
}

// Waits until fd is ready for `events` or the deadline has passed; whether
// it is ready (an error or hang-up counts: the call that follows says which).
bool wait_ready(int fd, short events, Clock::time_point deadline) {
    pollfd watched{fd, events, 0};
    return poll_for(&watched, 1, remaining(deadline)) > 0;
}

// Writes all of bytes to the control client by the deadline. Throws
// std::runtime_error when it cannot; a closed client is an error, not a
// SIGPIPE.
void write_control(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (!wait_ready(fd, POLLOUT, deadline)) {
                throw std::runtime_error("the control client took no input");
            }
        } else {
            throw std::system_error(errno, std::generic_category(), "writing to tmux");
        }
    }
}

// Reads more from the control client into `unread`, waiting until the
// deadline for something to come; false at its end of output. Throws
// std::runtime_error when nothing comes in time.
bool read_control(int fd, std::string& unread, Clock::time_point deadline) {
    char chunk[control_read_size];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            unread.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0) {
            return false;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (!wait_ready(fd, POLLIN, deadline)) {
                throw std::runtime_error("no answer within " +
                                         std::to_string(command_timeout.count()) + " ms");
            }
        } else if (errno == ECONNRESET) {
            return false;
        } else {
            throw std::system_error(errno, std::generic_category(), "reading from tmux");
        }
    }
}

// The control client's next line, without its line end. Throws
// std::runtime_error when the client ends or says nothing by the deadline.
std::string read_control_line(int fd, std::string& unread, Clock::time_point deadline) {
    std::size_t end;
    while ((end = unread.find('\n')) == std::string::npos) {
        if (!read_control(fd, unread, deadline)) {
            throw std::runtime_error("the control client ended");
        }
    }
    std::string line = unread.substr(0, end);
    unread.erase(0, end + 1);
    return line;
}

// Whether text starts with prefix.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The arguments as one line for tmux's command parser, each in single
// quotes (a lone ";" left bare, a separator), and how many commands the
// line holds; nothing when an argument cannot be sent so and mean the same
// as to a client started with it: a control byte (a line end would end the
// line), a single quote, or a ";" at its end (which such a client takes as
// a separator), or when there is no command at all (an empty line would
// end the control client).
std::optional<std::pair<std::string, int>> command_line(const std::vector<std::string>& arguments) {
    std::string line;
    int commands = 0;
    bool in_command = false;
    for (const std::string& argument : arguments) {
        if (argument == ";") {
            line += " ;";
            in_command = false;
            continue;
        }
        for (const char c : argument) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f || c == '\'') {
                return std::nullopt;
            }
        }
        if (!argument.empty() && argument.back() == ';') {
            return std::nullopt;
        }
        if (!in_command) {
            ++commands;
            in_command = true;
        }
        line += line.empty() ? "'" : " '";
        line += argument;
        line += '\'';
    }
    if (commands == 0) {
        return std::nullopt;
    }
    return std::pair{line, commands};
}

// Reads the control client's next reply block: each of its lines, with
// "\n", onto `out`; false when it is an error's (a failed command's
// message). Lines before it are notifications and skipped. Throws
// std::runtime_error when the client ends or does not answer by the
// deadline, with what it said that may tell why: its %exit line, and any
// line that is no notification (a message of its own on stderr).
bool read_block(int fd, std::string& unread, Clock::time_point deadline, std::string& out) {
    std::string said;
    std::string begin;
    for (;;) {
        try {
            begin = read_control_line(fd, unread, deadline);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(error.what() + said);
        }
        if (starts_with(begin, "%begin ")) {
            break;
        }
        if (!starts_with(begin, "%") || starts_with(begin, "%exit")) {
            said += "; " + begin;
        }
    }
    // A block ends on its own guard: %end or %error with the time, number
    // and flags of its %begin, which no line of output can be taken for.
    const std::string guard = begin.substr(begin.find(' '));
    for (;;) {
        std::string line = read_control_line(fd, unread, deadline);
        if (line == "%end" + guard) {
            return true;
        }
        if (line == "%error" + guard) {
            return false;
        }
        out += line;
        out += '\n';
    }
}

// Sends a command line to the control client and reads its reply, one
// block per command, into `out`. False when a command failed: its message
// is then the end of `out`, and tmux runs none of the commands after it nor
// gives them a block. Throws std::runtime_error when the client ends or
// does not answer in time, leaving it out of step.
bool run_controlled(int fd, std::string& unread, const std::string& line, int commands,
                    std::string& out) {
    const auto deadline = Clock::now() + command_timeout;
    write_control(fd, line + "\n", deadline);
    for (int block = 0; block < commands; ++block) {
        if (!read_block(fd, unread, deadline, out)) {
            return false;
        }
    }
    return true;
}

// Text without the line end that tmux puts after it.
std::string without_line_end(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// The number at the start of text, or fallback.
int number_or(std::string_view text, int fallback) {
    int value = fallback;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Applies an SGR parameter list to a cell's looks.
void apply_sgr(std::string_view parameters, TmuxCell& look) {
    std::vector<int> p;
    std::size_t start = 0;
    while (start <= parameters.size()) {
        const std::size_t end = std::min(parameters.find(';', start), parameters.size());
        p.push_back(number_or(parameters.substr(start, end - start), 0));
        start = end + 1;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int n = p[i];
        auto extended = [&](TmuxColour& colour) {
            if (i + 2 < p.size() && p[i + 1] == sgr_extended_palette) {
                colour = {TmuxColour::Kind::palette, static_cast<std::uint32_t>(p[i + 2])};
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == sgr_extended_rgb) {
                colour = {
                    TmuxColour::Kind::rgb,
                    static_cast<std::uint32_t>((p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4])};
                i += 4;
            }
        };
        if (n == sgr_reset) {
            look = TmuxCell{};
        } else if (n == sgr_bold) {
            look.bold = true;
        } else if (n == sgr_normal_intensity) {
            look.bold = false;
        } else if (n == sgr_reverse) {
            look.reverse = true;
        } else if (n == sgr_no_reverse) {
            look.reverse = false;
        } else if (n >= sgr_text && n < sgr_text + ansi_colours) {
            look.text = {TmuxColour::Kind::palette, static_cast<std::uint32_t>(n - sgr_text)};
        } else if (n >= sgr_bright_text && n < sgr_bright_text + ansi_colours) {
            look.text = {TmuxColour::Kind::palette,
                         static_cast<std::uint32_t>(n - sgr_bright_text + ansi_colours)};
        } else if (n >= sgr_background && n < sgr_background + ansi_colours) {
            look.background = {TmuxColour::Kind::palette,
                               static_cast<std::uint32_t>(n - sgr_background)};
        } else if (n >= sgr_bright_background && n < sgr_bright_background + ansi_colours) {
            look.background = {
                TmuxColour::Kind::palette,
                static_cast<std::uint32_t>(n - sgr_bright_background + ansi_colours)};
        } else if (n == sgr_text_extended) {
            extended(look.text);
        } else if (n == sgr_background_extended) {
            extended(look.background);
        } else if (n == sgr_text_own) {
            look.text = {};
        } else if (n == sgr_background_own) {
            look.background = {};
        }
    }
}

// The length of the UTF-8 sequence a lead byte starts.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

// A colour for a message.
std::string describe(const TmuxColour& colour) {
    switch (colour.kind) {
    case TmuxColour::Kind::own:
        return "-";
    case TmuxColour::Kind::palette:
        return std::to_string(colour.value);
    case TmuxColour::Kind::rgb: {
        char text[8];
        std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour.value));
        return text;
    }
    }
    return "?";
}

// A cell's looks for a message.
std::string describe_look(const TmuxCell& cell) {
    return describe(cell.text) + "/" + describe(cell.background) + (cell.bold ? " bold" : "") +
           (cell.reverse ? " reverse" : "");
}

// Parses the output of `capture-pane -p -e` into cells of a rows x columns
// screen; cells the output leaves out are blank in the terminal's colours.
TmuxScreen parse_capture(const std::string& capture, int rows, int columns) {
    TmuxScreen screen;
    screen.rows = rows;
    screen.columns = columns;
    screen.cells.resize(static_cast<std::size_t>(rows * columns));
    TmuxCell look;
    int row = 0;
    int column = 0;
    for (std::size_t i = 0; i < capture.size() && row < rows;) {
        const char byte = capture[i];
        if (byte == '\n') {
            ++row;
            column = 0;
            ++i;
            continue;
        }
        if (byte == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            const std::size_t end = capture.find('m', i + 2);
            if (end == std::string::npos) {
                break;
            }
            apply_sgr(std::string_view(capture).substr(i + 2, end - i - 2), look);
            i = end + 1;
            continue;
        }
        const std::size_t length = utf8_length(static_cast<unsigned char>(byte));
        if (column < columns) {
            TmuxCell cell = look;
            cell.glyph = capture.substr(i, length);
            screen.cells[static_cast<std::size_t>(row * columns + column)] = cell;
        }
        ++column;
        i += length;
    }
    return screen;
}

// Whether two cells look the same: a blank shows only the colour behind
// it (the text colour when reversed), so the rest of its pen is not
// compared; erased cells keep no text colour in tmux.
bool alike(const TmuxCell& a, const TmuxCell& b) {
    if (a.glyph == " " && b.glyph == " ") {
        return (a.reverse ? a.text : a.background) == (b.reverse ? b.text : b.background);
    }
    return a == b;
}

// Asks `done` again until it holds or `timeout` has passed, soon at first
// and less often the longer it takes; whether it held.
bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    milliseconds interval = first_poll_interval;
    while (!done()) {
        if (Clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(interval);
        interval = std::min(interval * 2, longest_poll_interval);
    }
    return true;
}

} // namespace

std::string TmuxScreen::row_text(int row) const {
    std::string text;
    for (int column = 0; column < columns; ++column) {
        text += at(row, column).glyph;
    }
    return text;
}

std::string TmuxScreen::row_dump(int row) const {
    if (row >= rows) {
        return "cursor " + std::string(cursor_visible ? "shown" : "hidden") + " at " +
               std::to_string(cursor_row) + "," + std::to_string(cursor_column);
    }
    std::string dump = "|";
    dump += row_text(row);
    dump += '|';
    for (int column = 0; column < columns; ++column) {
        if (column == 0 || !(at(row, column).text == at(row, column - 1).text &&
                             at(row, column).background == at(row, column - 1).background &&
                             at(row, column).bold == at(row, column - 1).bold &&
                             at(row, column).reverse == at(row, column - 1).reverse)) {
            dump += ' ';
            dump += std::to_string(column);
            dump += ':';
            dump += describe_look(at(row, column));
        }
    }
    return dump;
}

int first_difference(const TmuxScreen& a, const TmuxScreen& b) {
    if (a.rows != b.rows || a.columns != b.columns) {
        return 0;
    }
    for (int row = 0; row < a.rows; ++row) {
        // capture-pane leaves out erased cells at the end of a row, and so
        // their colours: past the last glyph of either screen only blanks
        // are compared, and blanks are all alike.
        int end = a.columns;
        while (end > 0 && a.at(row, end - 1).glyph == " " && b.at(row, end - 1).glyph == " ") {
            --end;
        }
        for (int column = 0; column < end; ++column) {
            if (!alike(a.at(row, column), b.at(row, column))) {
                return row;
            }
        }
    }
    if (a.cursor_visible != b.cursor_visible) {
        return a.rows;
    }
    return -1;
}

TmuxServer::TmuxServer() : socket_(unique_socket_name()) {
    // The control client starts the server with its own idle session; its
    // first reply is the empty block of that new-session.
    control_pid_ = start_control_client(socket_, control_fd_);
    try {
        std::string message;
        if (!read_block(control_fd_, unread_, Clock::now() + command_timeout, message)) {
            throw std::runtime_error("tmux -C new-session failed: " + message);
        }
        // Nothing of a user's configuration counts: no file, and every
        // option that changes what a pane shows set here. Panes stay after
        // their program ends so that they can still be asked about. (A
        // global window-size of manual makes tmux 3.3a fail the next
        // new-session; resize-window sets it for its own window.) The
        // control client is told nothing of what panes print.
        const std::vector<std::vector<std::string>> options = {
            {"-g", "exit-empty", "off"},     {"-g", "status", "off"},
            {"-g", "bell-action", "none"},   {"-g", "visual-bell", "off"},
            {"-wg", "remain-on-exit", "on"}, {"-wg", "automatic-rename", "off"},
        };
        std::vector<std::string> command = {"display",        "-p", "#{pid}",         ";",
                                            "display",        "-p", "#{socket_path}", ";",
                                            "refresh-client", "-f", "no-output"};
        for (const std::vector<std::string>& option : options) {
            command.insert(command.end(), {";", "set"});
            command.insert(command.end(), option.begin(), option.end());
        }
        const std::string found = without_line_end(run(command));
        const std::size_t split = found.find('\n');
        server_pid_ = static_cast<pid_t>(number_or(found, -1));
        socket_path_ = split == std::string::npos ? "" : found.substr(split + 1);
    } catch (...) {
        shut_down();
        throw;
    }
}

TmuxServer::~TmuxServer() {
    shut_down();
}

void TmuxServer::shut_down() {
    // Through the control client when it is there: it ends with the
    // server, and its output is read to the end so that it can.
    bool killed = false;
    if (control_fd_ >= 0) {
        try {
            const auto deadline = Clock::now() + control_end_timeout;
            write_control(control_fd_, "kill-server\n", deadline);
            while (read_control(control_fd_, unread_, deadline)) {
                unread_.clear();
            }
            killed = true;
        } catch (const std::exception&) {
            // A client that no longer answers is killed below, and a client
            // of its own kills the server.
        }
    }
    end_control();
    if (!killed) {
        try {
            // A server that does not take even this in time is hung, and
            // still holds its process id: it is killed by that.
            if (run_tmux(socket_, {"kill-server"}).exit_code < 0 && server_pid_ > 0) {
                ::kill(server_pid_, SIGKILL);
            }
        } catch (const std::exception&) {
            // Nothing more can be done; the server ends with its last session.
        }
    }
    // A killed server leaves its socket file behind.
    if (!socket_path_.empty()) {
        ::unlink(socket_path_.c_str());
    }
}

void TmuxServer::end_control() {
    if (control_fd_ >= 0) {
        ::close(control_fd_);
        control_fd_ = -1;
    }
    unread_.clear();
    if (control_pid_ < 0) {
        return;
    }
    // With its input closed the client ends by itself; one that does not
    // within control_end_timeout is killed.
    const auto deadline = Clock::now() + control_end_timeout;
    while (!reap_if_ended(control_pid_)) {
        if (Clock::now() >= deadline) {
            kill_and_reap(control_pid_);
            break;
        }
        std::this_thread::sleep_for(control_end_check_interval);
    }
    control_pid_ = -1;
}

std::string TmuxServer::run(const std::vector<std::string>& arguments) {
    const std::optional<std::pair<std::string, int>> line =
        control_fd_ >= 0 ? command_line(arguments) : std::nullopt;
    if (line) {
        std::string out;
        bool done = false;
        try {
            done = run_controlled(control_fd_, unread_, line->first, line->second, out);
        } catch (const std::exception& error) {
            // The client is out of step with its replies; later commands
            // go by clients of their own.
            end_control();
            throw std::runtime_error(describe_command(arguments) + ": " + error.what());
        }
        if (!done) {
            throw std::runtime_error(describe_command(arguments) + " failed: " + out);
        }
        return out;
    }
    // A command the control client cannot be given as it is goes by a
    // client of its own.
    const PipedResult ran = run_tmux(socket_, arguments);
    // Standard output and standard error, in that order.
    const std::string out = ran.out + ran.err;
    if (ran.exit_code != 0) {
        throw std::runtime_error(describe_command(arguments) + " failed: " + out);
    }
    return out;
}

void TmuxServer::start(const std::string& session, const std::vector<std::string>& argv, int rows,
                       int columns, const std::vector<std::string>& environment) {
    std::vector<std::string> command = {
        "new-session",        "-d", "-s",           session, "-x", std::to_string(columns), "-y",
        std::to_string(rows), "--", "/usr/bin/env", "-i"};
    for (const std::string& variable : clean_environment(environment)) {
        command.push_back(variable);
    }
    command.insert(command.end(), argv.begin(), argv.end());
    run(command);
}

void TmuxServer::send_keys(const std::string& session, const std::vector<std::string>& keys) {
    std::vector<std::string> command = {"send-keys", "-t", "=" + session + ":"};
    command.insert(command.end(), keys.begin(), keys.end());
    run(command);
}

void TmuxServer::resize(const std::string& session, int rows, int columns) {
    run({"resize-window", "-t", "=" + session + ":", "-x", std::to_string(columns), "-y",
         std::to_string(rows)});
}

std::string TmuxServer::display(const std::string& session, const std::string& format) {
    return without_line_end(run({"display", "-p", "-t", "=" + session + ":", format}));
}

TmuxScreen TmuxServer::capture(const std::string& session) {
    const std::string target = "=" + session + ":";
    // One call for the pane and its cursor, so that both are of one moment.
    std::string body = without_line_end(
        run({"capture-pane", "-p", "-e", "-N", "-t", target, ";", "display", "-p", "-t", target,
             "#{pane_height} #{pane_width} #{cursor_flag} #{cursor_y} #{cursor_x}"}));
    const std::size_t split = body.rfind('\n');
    const std::string last = split == std::string::npos ? body : body.substr(split + 1);
    body.resize(split == std::string::npos ? 0 : split + 1);
    int numbers[5] = {};
    std::size_t at = 0;
    for (int& n : numbers) {
        const std::size_t end = std::min(last.find(' ', at), last.size());
        n = number_or(std::string_view(last).substr(at, end - at), 0);
        at = end + 1;
    }
    TmuxScreen screen = parse_capture(body, numbers[0], numbers[1]);
    screen.cursor_visible = numbers[2] != 0;
    screen.cursor_row = numbers[3];
    screen.cursor_column = numbers[4];
    return screen;
}

TmuxScreen TmuxServer::wait_until(const std::string& session,
                                  const std::function<bool(const TmuxScreen&)>& done,
                                  std::chrono::milliseconds timeout) {
    TmuxScreen shown;
    poll_until(
        [&] {
            shown = capture(session);
            return done(shown);
        },
        timeout);
    return shown;
}

TmuxScreen TmuxServer::wait_for_text(const std::string& session, const std::string& text, int row,
                                     std::chrono::milliseconds timeout) {
    return wait_until(
        session,
        [&](const TmuxScreen& shown) {
            for (int r = 0; r < shown.rows; ++r) {
                if ((row < 0 || r == row) && shown.row_text(r).find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

bool TmuxServer::wait_for_display(const std::string& session, const std::string& format,
                                  const std::string& value, std::chrono::milliseconds timeout) {
    return poll_until([&] { return display(session, format) == value; }, timeout);
}

bool TmuxServer::wait_ended(const std::string& session, std::chrono::milliseconds timeout) {
    // The exit status is not read: tmux 3.3a at times leaves it unset for a
    // pane whose program has ended.
    return wait_for_display(session, "#{pane_dead}", "1", timeout);
}

} // namespace glancer_test
