#include "support/pty_session.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "support/child_process.hpp"

namespace glancer_test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Bytes taken from the terminal or a pipe in one read.
constexpr std::size_t read_chunk_size = 64 * 1024;
// Most bytes taken from the terminal or a pipe in one pass of reads, before
// the caller looks at its time-out again; far more than a pipe holds.
constexpr std::size_t read_pass_limit = 1024 * 1024;
// Exit status of a child that could not be started (it also reports why).
constexpr int start_failed_status = 127;
// How long send() waits for room in the terminal's input queue.
constexpr milliseconds send_timeout{10'000};
// How often a child's end is checked for when no pidfd can be had.
constexpr milliseconds reap_check_interval{10};
// How often the waits on a process look at it while it is not at rest.
constexpr milliseconds idle_check_interval{2};
// How long a process must be seen at rest without a break. The terminal
// moves bytes between its two sides a moment after they are written, so a
// key just typed may not yet be in the input queue, nor a program's last
// bytes readable; this is many times that moment, and far below any time a
// test waits for an answer.
constexpr milliseconds idle_settle{20};
// First descriptor number the child keeps: the one that reports a failed start.
constexpr int child_report_fd = 3;
// Permissions of a file created for a child's stdout.
constexpr mode_t stdout_file_mode = 0644;
// The environment's PATH when the test runner has none.
constexpr const char* fallback_path = "PATH=/usr/bin:/bin";

// Variables passed on from the test runner when it has them.
constexpr std::array<const char*, 3> sanitizer_variables = {"ASAN_OPTIONS", "LSAN_OPTIONS",
                                                            "UBSAN_OPTIONS"};

// The step at which a child failed to start, reported to the parent.
enum class StartStep : int { session, terminal, redirect, directory, exec };

// What a failed child writes to the parent before it exits.
struct StartFailure {
    StartStep step; // what it was doing
    int error;      // errno at that point
};

// Everything a child needs, prepared before fork() so that the child only
// makes async-signal-safe calls.
struct ChildProgram {
    std::string path;                   // resolved program file
    std::vector<std::string> arguments; // argv as given
    std::vector<std::string> variables; // "NAME=value" entries
    std::vector<char*> argv;            // null-terminated views of arguments
    std::vector<char*> envp;            // null-terminated views of variables
};

// Throws the current errno as a std::system_error naming what failed.
[[noreturn]] void throw_errno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The part of "NAME=value" before '=' (the whole entry when it has none).
std::string_view variable_name(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

// The value of a variable in an environment list, or "" when absent.
std::string variable_value(const std::vector<std::string>& variables, std::string_view name) {
    for (const std::string& entry : variables) {
        if (variable_name(entry) == name && entry.size() > name.size()) {
            return entry.substr(name.size() + 1);
        }
    }
    return {};
}

// The file a program name runs: as given when it holds a '/', otherwise the
// first executable of that name along the child's PATH.
std::string resolve_program(const std::string& name, const std::vector<std::string>& variables) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const std::string search = variable_value(variables, "PATH");
    std::size_t start = 0;
    while (start <= search.size()) {
        std::size_t end = search.find(':', start);
        if (end == std::string::npos) {
            end = search.size();
        }
        std::string directory = search.substr(start, end - start);
        const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return name; // execve() will fail with ENOENT and say so
}

// Prepares argv and the environment for execve().
ChildProgram prepare_program(std::vector<std::string> arguments,
                             const std::vector<std::string>& overrides) {
    if (arguments.empty()) {
        throw std::invalid_argument("no program to run");
    }
    ChildProgram program;
    program.arguments = std::move(arguments);
    program.variables = clean_environment(overrides);
    program.path = resolve_program(program.arguments.front(), program.variables);
    for (std::string& argument : program.arguments) {
        program.argv.push_back(argument.data());
    }
    program.argv.push_back(nullptr);
    for (std::string& variable : program.variables) {
        program.envp.push_back(variable.data());
    }
    program.envp.push_back(nullptr);
    return program;
}

// In the child: reports why it could not start and exits.
[[noreturn]] void child_fail(int report_fd, StartStep step) {
    const StartFailure failure{step, errno};
    // Nothing more can be done if the report cannot be written.
    [[maybe_unused]] const ssize_t written = ::write(report_fd, &failure, sizeof failure);
    ::_exit(start_failed_status);
}

// In the child: puts fd on target (0, 1 or 2).
void child_redirect(int fd, int target, int report_fd) {
    if (fd < 0 || ::dup2(fd, target) < 0) {
        child_fail(report_fd, StartStep::redirect);
    }
}

// In the child: default handling and an empty mask for every signal, since
// ignored signals and the mask survive exec.
void child_reset_signals() {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        // SIGKILL, SIGSTOP and the numbers no signal uses refuse; that is fine.
        ::sigaction(signal_number, &default_action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child: closes every descriptor except 0-2 and the report pipe,
// which is moved to child_report_fd (it closes itself at exec). Gives the
// report descriptor's new number.
int child_close_other_fds(int report_fd) {
    if (report_fd != child_report_fd && ::dup3(report_fd, child_report_fd, O_CLOEXEC) < 0) {
        child_fail(report_fd, StartStep::redirect);
    }
    if (::close_range(child_report_fd + 1, ~0U, 0) < 0) {
        child_fail(child_report_fd, StartStep::redirect);
    }
    return child_report_fd;
}

// In the child: the last steps shared by both ways of running, then exec.
[[noreturn]] void child_exec(const ChildProgram& program, int report_fd) {
    child_reset_signals();
    const int report = child_close_other_fds(report_fd);
    ::execve(program.path.c_str(), program.argv.data(), program.envp.data());
    child_fail(report, StartStep::exec);
}

// Closes a descriptor if open and marks it closed.
void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Waits until the child has either exec'd (the report pipe closes with
// nothing in it) or reported a failure, which is thrown after reaping it.
void wait_for_start(int report_read_fd, pid_t pid, const std::string& program) {
    StartFailure failure{};
    ssize_t got;
    do {
        got = ::read(report_read_fd, &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
        return;
    }
    reap_blocking(pid);
    static constexpr std::array<const char*, 5> step_names = {"setsid", "taking the terminal",
                                                              "redirecting", "chdir", "execve"};
    const auto step = static_cast<std::size_t>(failure.step);
    const char* step_name = step < step_names.size() ? step_names[step] : "start";
    const int error = got == static_cast<ssize_t>(sizeof failure) ? failure.error : EPROTO;
    throw std::system_error(error, std::generic_category(),
                            "cannot start " + program + " (" + step_name + ")");
}

// A pidfd for the child, or -1 when the system gives none. Called through
// syscall() because the C library's declaration is not usable from C++ in
// every version.
int open_exit_fd(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return fd;
}

// Makes a descriptor non-blocking.
void set_non_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        throw_errno("fcntl");
    }
}

// Reads what a non-blocking descriptor has now into out, up to
// read_pass_limit bytes; false once it is at its end (EOF, or EIO from a pty
// whose other side is gone). A child that writes without a break can keep
// the descriptor readable for as long as it runs, so without the bound one
// pass would never give its caller back to look at its time-out.
bool read_available(int fd, std::string& out) {
    std::array<char, read_chunk_size> buffer;
    for (std::size_t taken = 0; taken < read_pass_limit;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            out.append(buffer.data(), static_cast<std::size_t>(got));
            taken += static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0) {
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

// Makes a pipe whose ends close at exec.
std::array<int, 2> make_pipe() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) < 0) {
        throw_errno("pipe2");
    }
    return ends;
}

// A pipe already holding data, for a child's stdin; gives the read end.
int make_filled_pipe(const std::string& data) {
    std::array<int, 2> ends = make_pipe();
    // The whole input is written before the child starts, so the pipe must
    // hold it; ask for room if the default is too small.
    const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
    if (capacity >= 0 && data.size() > static_cast<std::size_t>(capacity)) {
        ::fcntl(ends[1], F_SETPIPE_SZ,
                static_cast<int>(std::min<std::size_t>(data.size(), INT_MAX)));
    }
    set_non_blocking(ends[1]);
    std::string_view rest = data;
    while (!rest.empty()) {
        const ssize_t written = ::write(ends[1], rest.data(), rest.size());
        if (written > 0) {
            rest.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EINTR) {
            const int error = errno;
            close_fd(ends[0]);
            close_fd(ends[1]);
            throw std::system_error(error, std::generic_category(),
                                    "stdin data does not fit in a pipe");
        }
    }
    close_fd(ends[1]);
    return ends[0];
}

// Starts the program in a new session with the terminal at slave_path as its
// controlling terminal (a session leader takes the first terminal it opens)
// and as its stdin, stdout and stderr, as the options say; gives its process
// id and sets `started` to the moment just before. The C library starts
// the child in the harness's own memory until exec, so no copy of the
// harness's pages is made: a fork would copy its page tables and leave every
// page to be copied on its next write, which costs the start about a
// millisecond and the harness's reads after it.
pid_t spawn_in_terminal(const ChildProgram& program, const char* slave_path,
                        const PtyOptions& options, Clock::time_point& started) {
    SpawnSetup setup;
    posix_spawn_file_actions_t* const actions = &setup.actions;
    check_spawn(::posix_spawn_file_actions_addopen(actions, STDERR_FILENO, slave_path, O_RDWR, 0),
                "posix_spawn: the terminal");
    check_spawn(
        options.stdin_from_pty
            ? ::posix_spawn_file_actions_adddup2(actions, STDERR_FILENO, STDIN_FILENO)
            : ::posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
        "posix_spawn: stdin");
    check_spawn(options.stdout_file.empty()
                    ? ::posix_spawn_file_actions_adddup2(actions, STDERR_FILENO, STDOUT_FILENO)
                    : ::posix_spawn_file_actions_addopen(
                          actions, STDOUT_FILENO, options.stdout_file.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC, stdout_file_mode),
                "posix_spawn: stdout");
    if (!options.working_directory.empty()) {
        check_spawn(
            ::posix_spawn_file_actions_addchdir_np(actions, options.working_directory.c_str()),
            "posix_spawn: chdir");
    }
    start_clean(setup);
    pid_t pid = -1;
    started = Clock::now();
    const int error = ::posix_spawn(&pid, program.path.c_str(), actions, &setup.attributes,
                                    program.argv.data(), program.envp.data());
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot start " + program.path);
    }
    return pid;
}

} // namespace

std::vector<std::string> clean_environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> variables;
    if (const char* path = std::getenv("PATH")) {
        variables.push_back(std::string("PATH=") + path);
    } else {
        variables.emplace_back(fallback_path);
    }
    if (const char* home = std::getenv("HOME")) {
        variables.push_back(std::string("HOME=") + home);
    }
    // Sanitizer settings steer how a sanitized build reports, not what the
    // program does, so a run under a sanitizer keeps them.
    for (const char* name : sanitizer_variables) {
        if (const char* value = std::getenv(name)) {
            variables.push_back(std::string(name) + "=" + value);
        }
    }
    variables.emplace_back("LANG=C.UTF-8");
    variables.emplace_back("TERM=xterm-256color");
    for (const std::string& entry : overrides) {
        const std::string_view name = variable_name(entry);
        std::erase_if(variables, [name](const std::string& v) { return variable_name(v) == name; });
        if (entry.find('=') != std::string::npos) {
            variables.push_back(entry);
        }
    }
    return variables;
}

PtySession::PtySession(std::vector<std::string> argv, PtyOptions options)
    : screen_(options.rows, options.columns), cursor_reply_(options.cursor_reply) {
    try {
        const ChildProgram program = prepare_program(std::move(argv), options.environment);

        master_fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_fd_ < 0) {
            throw_errno("posix_openpt");
        }
        if (::grantpt(master_fd_) < 0 || ::unlockpt(master_fd_) < 0) {
            throw_errno("unlockpt");
        }
        std::array<char, PATH_MAX> slave_path{};
        if (::ptsname_r(master_fd_, slave_path.data(), slave_path.size()) != 0) {
            throw_errno("ptsname_r");
        }
        slave_fd_ = ::open(slave_path.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_fd_ < 0) {
            throw_errno("open pty slave");
        }
        const winsize size{static_cast<unsigned short>(options.rows),
                           static_cast<unsigned short>(options.columns), 0, 0};
        if (::ioctl(master_fd_, TIOCSWINSZ, &size) < 0) {
            throw_errno("TIOCSWINSZ");
        }
        if (::tcgetattr(slave_fd_, &initial_settings_) < 0) {
            throw_errno("tcgetattr");
        }
        set_non_blocking(master_fd_);

        pid_ = spawn_in_terminal(program, slave_path.data(), options, started_);
        exit_fd_ = open_exit_fd(pid_);
    } catch (...) {
        if (pid_ > 0) {
            kill_and_reap(pid_);
        }
        close_fd(exit_fd_);
        close_fd(slave_fd_);
        close_fd(master_fd_);
        throw;
    }
}

PtySession::~PtySession() {
    if (pid_ > 0 && !reaped_) {
        kill_and_reap(pid_);
    }
    close_fd(exit_fd_);
    close_fd(slave_fd_);
    close_fd(master_fd_);
}

bool PtySession::pump_available() {
    std::string got;
    // EIO only comes once no slave is open; the parent holds one, so the
    // result is not needed here.
    read_available(master_fd_, got);
    if (got.empty()) {
        return false;
    }
    output_ += got;
    screen_.feed(got);
    if (!cursor_reply_.empty()) {
        constexpr std::string_view question = "\x1b[6n";
        for (std::size_t at = output_.find(question, asked_up_to_); at != std::string::npos;
             at = output_.find(question, asked_up_to_)) {
            asked_up_to_ = at + question.size();
            send(cursor_reply_);
        }
        // A question split between reads is found whole next time.
        asked_up_to_ =
            std::max(asked_up_to_, output_.size() - std::min(output_.size(), question.size() - 1));
    }
    return true;
}

bool PtySession::pump_for(milliseconds wait) {
    pollfd master{master_fd_, POLLIN, 0};
    if (poll_for(&master, 1, wait) == 0) {
        return false;
    }
    return pump_available();
}

bool PtySession::try_reap() {
    if (!reaped_) {
        if (const std::optional<int> code = reap_if_ended(pid_)) {
            reaped_ = true;
            exit_code_ = *code;
        }
    }
    return reaped_;
}

void PtySession::send(std::string_view bytes) {
    const auto deadline = Clock::now() + send_timeout;
    while (!bytes.empty()) {
        const ssize_t written = ::write(master_fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            throw_errno("write to pty");
        }
        if (Clock::now() >= deadline) {
            throw std::runtime_error("the terminal's input queue stayed full");
        }
        // The child may be blocked writing to us while we wait for it to
        // read; keep taking its output meanwhile.
        pollfd master{master_fd_, POLLIN | POLLOUT, 0};
        if (poll_for(&master, 1, remaining(deadline)) > 0 && (master.revents & POLLIN)) {
            pump_available();
        }
    }
}

bool PtySession::wait_idle(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // When the session was last found at rest after a time it was not; the
    // time point's own minimum stands for "not at rest".
    constexpr Clock::time_point not_at_rest = Clock::time_point::min();
    Clock::time_point idle_since = not_at_rest;
    for (;;) {
        // A child that writes without a break would hold an unbounded loop
        // here past the time-out.
        while (Clock::now() < deadline && pump_available()) {
        }
        int queued = 0;
        const bool keys_taken = ::ioctl(slave_fd_, FIONREAD, &queued) == 0 && queued == 0;
        const std::vector<pid_t> tree = process_tree(pid_);
        if (keys_taken && std::all_of(tree.begin(), tree.end(), at_rest) && !pump_available()) {
            const auto now = Clock::now();
            if (idle_since == not_at_rest) {
                idle_since = now;
            }
            if (now - idle_since >= idle_settle) {
                return true;
            }
        } else {
            idle_since = not_at_rest;
        }
        if (Clock::now() >= deadline || try_reap()) {
            return false;
        }
        pump_for(std::min(idle_check_interval, remaining(deadline)));
    }
}

bool PtySession::wait_response(std::size_t since, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (output_.size() <= since) {
        if (Clock::now() >= deadline) {
            return false;
        }
        pump_for(remaining(deadline));
    }
    return wait_idle(remaining(deadline));
}

bool PtySession::wait_for_text(std::string_view text, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    if (screen_.dump().find(text) != std::string::npos) {
        return true;
    }
    while (Clock::now() < deadline) {
        if (pump_for(remaining(deadline)) && screen_.dump().find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int PtySession::wait_exit(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!try_reap()) {
        if (Clock::now() >= deadline) {
            return -1;
        }
        std::array<pollfd, 2> fds{pollfd{master_fd_, POLLIN, 0}, pollfd{exit_fd_, POLLIN, 0}};
        const milliseconds wait = exit_fd_ >= 0
                                      ? remaining(deadline)
                                      : std::min(remaining(deadline), reap_check_interval);
        if (poll_for(fds.data(), fds.size(), wait) > 0 && (fds[0].revents & POLLIN)) {
            pump_available();
        }
    }
    // Take what the child wrote just before it ended; the bound keeps a
    // descendant that goes on writing from holding us here.
    while (Clock::now() < deadline && pump_available()) {
    }
    return exit_code_;
}

termios PtySession::terminal_settings() const {
    termios settings{};
    if (::tcgetattr(slave_fd_, &settings) < 0) {
        throw_errno("tcgetattr");
    }
    return settings;
}

void PtySession::set_terminal_settings(const termios& settings) {
    if (::tcsetattr(slave_fd_, TCSANOW, &settings) < 0) {
        throw_errno("tcsetattr");
    }
}

void PtySession::stop_output(bool stopped) {
    if (::tcflow(slave_fd_, stopped ? TCOOFF : TCOON) < 0) {
        throw_errno("tcflow");
    }
}

std::size_t PtySession::pending_input() {
    const termios settings = terminal_settings();
    if (settings.c_lflag & ICANON) {
        termios counting = settings;
        counting.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        set_terminal_settings(counting);
    }
    int count = 0;
    const int result = ::ioctl(slave_fd_, FIONREAD, &count);
    const int error = errno;
    set_terminal_settings(settings);
    if (result < 0) {
        throw std::system_error(error, std::generic_category(), "FIONREAD");
    }
    return static_cast<std::size_t>(count);
}

std::size_t PtySession::wait_pending_input(std::size_t count, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::size_t pending = pending_input();
        if (pending >= count || Clock::now() >= deadline) {
            return pending;
        }
        pump_for(std::min(idle_check_interval, remaining(deadline)));
    }
}

void PtySession::resize(int rows, int columns) {
    const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0,
                       0};
    if (::ioctl(master_fd_, TIOCSWINSZ, &size) < 0) {
        throw_errno("TIOCSWINSZ");
    }
    screen_.resize(rows, columns);
}

void PtySession::signal(int signal_number) {
    if (!reaped_ && ::kill(pid_, signal_number) < 0) {
        throw_errno("kill");
    }
}

PipedResult run_piped(std::vector<std::string> argv, std::string stdin_data,
                      std::vector<std::string> environment, milliseconds timeout) {
    const ChildProgram program = prepare_program(std::move(argv), environment);
    int input = -1;
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    std::array<int, 2> report{-1, -1};
    int exit_fd = -1;
    const auto close_all = [&] {
        close_fd(input);
        close_fd(out[0]);
        close_fd(out[1]);
        close_fd(err[0]);
        close_fd(err[1]);
        close_fd(report[0]);
        close_fd(report[1]);
        close_fd(exit_fd);
    };
    PipedResult result{-1, {}, {}};
    pid_t running = -1; // the started child, until it has been reaped
    try {
        if (!stdin_data.empty()) {
            input = make_filled_pipe(stdin_data);
        }
        out = make_pipe();
        err = make_pipe();
        report = make_pipe();
        const pid_t pid = ::fork();
        if (pid < 0) {
            throw_errno("fork");
        }
        if (pid == 0) {
            // A new session has no controlling terminal, and nothing here
            // opens one.
            if (::setsid() < 0) {
                child_fail(report[1], StartStep::session);
            }
            child_redirect(input >= 0 ? input : ::open("/dev/null", O_RDONLY), STDIN_FILENO,
                           report[1]);
            child_redirect(out[1], STDOUT_FILENO, report[1]);
            child_redirect(err[1], STDERR_FILENO, report[1]);
            child_exec(program, report[1]);
        }
        close_fd(input);
        close_fd(out[1]);
        close_fd(err[1]);
        close_fd(report[1]);
        wait_for_start(report[0], pid, program.path);
        running = pid;
        exit_fd = open_exit_fd(pid);
        set_non_blocking(out[0]);
        set_non_blocking(err[0]);

        const auto deadline = Clock::now() + timeout;
        for (;;) {
            if (const std::optional<int> code = reap_if_ended(pid)) {
                running = -1;
                result.exit_code = *code;
                break;
            }
            if (Clock::now() >= deadline) {
                running = -1;
                kill_and_reap(pid);
                break;
            }
            // A closed pipe is left out of the poll (a negative fd is skipped).
            std::array<pollfd, 3> fds{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0},
                                      pollfd{exit_fd, POLLIN, 0}};
            const milliseconds wait = exit_fd >= 0
                                          ? remaining(deadline)
                                          : std::min(remaining(deadline), reap_check_interval);
            poll_for(fds.data(), fds.size(), wait);
            if (out[0] >= 0 && fds[0].revents != 0 && !read_available(out[0], result.out)) {
                close_fd(out[0]);
            }
            if (err[0] >= 0 && fds[1].revents != 0 && !read_available(err[0], result.err)) {
                close_fd(err[0]);
            }
        }
        // A pipe holds everything written to it by the time the writer has
        // ended, so one more read takes the rest without waiting for EOF
        // (which a descendant could hold off).
        if (out[0] >= 0) {
            read_available(out[0], result.out);
        }
        if (err[0] >= 0) {
            read_available(err[0], result.err);
        }
    } catch (...) {
        if (running > 0) {
            kill_and_reap(running);
        }
        close_all();
        throw;
    }
    close_all();
    return result;
}

char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may hold anything; the state follows its end.
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.size() > name_end + 2 ? line[name_end + 2] : '?';
}

bool at_rest(pid_t pid) {
    const char state = process_state(pid);
    return state == 'S' || state == 'T' || state == 'Z';
}

std::vector<pid_t> process_tree(pid_t root) {
    std::vector<pid_t> tree = {root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const std::string id = std::to_string(tree[i]);
        std::ifstream children("/proc/" + id + "/task/" + id + "/children");
        for (pid_t child = 0; children >> child;) {
            tree.push_back(child);
        }
    }
    return tree;
}

bool wait_at_rest(pid_t root, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::optional<Clock::time_point> rest_since;
    for (;;) {
        const std::vector<pid_t> tree = process_tree(root);
        const auto now = Clock::now();
        if (std::all_of(tree.begin(), tree.end(), at_rest)) {
            rest_since = rest_since.value_or(now);
            if (now - *rest_since >= idle_settle) {
                return true;
            }
        } else {
            rest_since.reset();
        }
        if (now >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(idle_check_interval);
    }
}

bool wait_for_state(pid_t pid, char state, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (process_state(pid) != state) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(idle_check_interval);
    }
    return true;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glancer-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw_errno("mkdtemp");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored; // a leftover directory must not fail the test
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, std::string_view bytes) {
    const std::string file = path_ + "/" + name;
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    if (!stream) {
        throw std::runtime_error("cannot write " + file);
    }
    return file;
}

} // namespace glancer_test
