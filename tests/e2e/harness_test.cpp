// The end-to-end harness itself, driven with ordinary programs: what a child
// writes reaches the screen, keys reach the child, its end is reported, and
// it runs in its own session with the terminal (or none) it was promised.

#include "e2e/e2e.hpp"
#include "support/pty_session.hpp"
#include "support/sample_files.hpp"
#include "support/tmux_screen.hpp"
#include "support/vterm_screen.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace glancer_test {
namespace {

using namespace std::chrono_literals;

// argv running a script in the shell.
std::vector<std::string> shell(std::string script) {
    // The script stays a single argument, so only the shell parses its quotes, and the shell is
    // the process a session starts and reports on.
    return {"/bin/sh", "-c", std::move(script)};
}

using glancer_e2e::read_file;

// Whether a process still runs (a zombie has finished running).
bool process_running(pid_t pid) {
    // A zombie has to count as finished, or an orphan not yet collected by its new parent would
    // look alive.
    const char state = glancer_e2e::process_state(pid);
    return state != '?' && state != 'Z';
}

// Sets a variable in this process for one test and puts it back after.
class ScopedVariable {
  public:
    // Sets name to value.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive that change.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value, 1);
    }
    // Restores the variable as it was.
    ~ScopedVariable() {
        // A variable that was unset is removed again, not left empty; programs can tell the two
        // apart.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PtySession, OutputReachesTheScreenAndTheLog) {
    // The doubled backslash leaves \033 for printf to turn into ESC. The sequence counts from one
    // and the screen from zero, so 3;5 is row 2, column 4; "world" fills columns 4 to 8 and leaves
    // the cursor at 9.
    PtySession session(shell("printf 'hello\\033[3;5Hworld'"));
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(session.screen().row_text(0).substr(0, 6), "hello ");
    EXPECT_EQ(session.screen().glyph(2, 4), U'w');
    EXPECT_EQ(session.screen().cursor_column(), 9);
    EXPECT_EQ(session.output(), "hello\x1b[3;5Hworld");
}

TEST(PtySession, KeysReachTheChild) {
    PtySession session(shell("read x; echo got:$x"));
    // The terminal's input translation turns the carriage return into the newline that ends the
    // shell's read.
    session.send("abc\r");
    EXPECT_TRUE(session.wait_for_text("got:abc"));
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(PtySession, ReportsExitCodesAndSignalDeaths) {
    struct Case {
        const char* script;
        int signal_sent; // 0: none
        int expected;
    };
    // A death by signal is reported the way a shell does it, as 128 plus the number: SIGKILL is 9,
    // so 137. With exec, sleep replaces the shell, so the process signalled is the one whose end
    // is reported.
    const Case cases[] = {
        {"exit 3", 0, 3},
        {"kill -KILL $$", 0, 128 + SIGKILL},
        {"exec sleep 30", SIGTERM, 128 + SIGTERM},
        {"exec sleep 30", SIGHUP, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PtySession session(shell(c.script));
        if (c.signal_sent != 0) {
            session.signal(c.signal_sent);
        }
        EXPECT_EQ(session.wait_exit(), c.expected);
    }
}

TEST(PtySession, AProgramThatCannotStartThrows) {
    // The first name is a path and the second needs a search of PATH; in the third case the
    // program exists but its directory does not. Each failure must come out of the constructor,
    // not as an exit code.
    EXPECT_THROW(PtySession({"/nonexistent/glancer"}), std::system_error);
    EXPECT_THROW(PtySession({"no-such-program-anywhere"}), std::system_error);
    PtyOptions options;
    options.working_directory = "/nonexistent";
    EXPECT_THROW(PtySession(shell("true"), options), std::system_error);
}

TEST(PtySession, EveryWaitEndsAtItsTimeOutAndTheEndKillsTheGroup) {
    pid_t shell_pid = -1;
    pid_t background_pid = -1;
    {
        // The word after the number shows that all its digits have come.
        PtySession session(shell("sleep 30 & echo bg:$! started; wait"));
        ASSERT_TRUE(session.wait_for_text(" started"));
        EXPECT_FALSE(session.wait_for_text("never", 100ms));
        EXPECT_EQ(session.wait_exit(100ms), -1);
        shell_pid = session.pid();
        const std::string& out = session.output();
        background_pid = std::stoi(out.substr(out.find("bg:") + 3));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(shell_pid, &status, WNOHANG), -1) << "the shell was not reaped";
    EXPECT_EQ(errno, ECHILD);
    // The orphaned sleep is reaped by someone else, maybe not at once.
    for (int tries = 0; tries < 200 && process_running(background_pid); ++tries) {
        ::usleep(10'000);
    }
    EXPECT_FALSE(process_running(background_pid));

    PtySession flood({"yes"});
    EXPECT_FALSE(flood.wait_idle(300ms));
}

// A child that writes without a break can hand the screen megabytes in one
// read: they all show, glyphs and sequences whole wherever the bytes are cut.
TEST(VtermScreen, TakesMegabytesInOneFeed) {
    const std::string double_bar = "\xe2\x95\x90"; // U+2550, three bytes in UTF-8
    std::string line;
    for (int column = 0; column < 79; ++column) {
        line += double_bar;
    }
    line += "\x1b[7mX\x1b[m\r\n";
    std::string flood;
    while (flood.size() < 4 * 1024 * 1024) {
        flood += line;
    }
    VtermScreen screen(25, 80);
    screen.feed(flood);
    for (int row = 0; row < 24; ++row) {
        SCOPED_TRACE(row);
        for (int column = 0; column < 79; ++column) {
            ASSERT_EQ(screen.glyph(row, column), U'\u2550') << "column " << column;
            ASSERT_FALSE(screen.reverse(row, column)) << "column " << column;
        }
        EXPECT_EQ(screen.glyph(row, 79), U'X');
        EXPECT_TRUE(screen.reverse(row, 79));
    }
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(screen.cursor_column(), 0);
}

TEST(PtySession, IdleOnceTheChildRestsWithEveryKeyTaken) {
    // Busy and silent for a while before it answers: a quiet period alone
    // would not wait for the answer.
    PtySession busy(
        shell("i=0; while [ $i -lt 200000 ]; do i=$((i+1)); done; echo counted; read x"));
    ASSERT_TRUE(busy.wait_idle());
    EXPECT_NE(busy.output().find("counted"), std::string::npos);
    // What is typed is taken, and answered, before the child counts as idle.
    PtySession reader(shell("read x; echo got:$x; read y"));
    // The shell is at its first read before anything is typed; the second read keeps it alive to
    // be found idle after the answer.
    ASSERT_TRUE(reader.wait_idle());
    reader.send("abc\n");
    ASSERT_TRUE(reader.wait_idle());
    EXPECT_NE(reader.output().find("got:abc"), std::string::npos);
    // A child that has ended is never idle.
    PtySession ended(shell("exit 0"));
    EXPECT_FALSE(ended.wait_idle(2s));
}

TEST(PtySession, ChildOwnsTheTerminalInItsOwnSession) {
    // Opening /dev/tty works only with a controlling terminal. The final read keeps the shell
    // alive while its session and foreground group are queried.
    PtySession session(shell("exec 3</dev/tty && echo tty-ok; read x"));
    EXPECT_TRUE(session.wait_for_text("tty-ok"));
    EXPECT_EQ(::tcgetsid(session.master_fd()), session.pid());
    EXPECT_EQ(::tcgetpgrp(session.master_fd()), session.pid());
}

TEST(PtySession, ChildInheritsNoOtherDescriptor) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0); // deliberately without close-on-exec
    PtySession session(shell("exec sleep 30"));
    ::close(ends[1]);
    // With this process's write end closed, a hang-up shows only if the child holds no copy. The
    // child sleeps on, so its exit cannot be the cause, and the zero time-out requires the
    // descriptor to be gone already.
    pollfd read_end{ends[0], POLLIN, 0};
    EXPECT_EQ(::poll(&read_end, 1, 0), 1);
    EXPECT_TRUE(read_end.revents & POLLHUP) << "the child holds the pipe's write end";
    ::close(ends[0]);
}

TEST(PtySession, ResizeReachesTheChildAndTheScreen) {
    PtySession session(
        shell("trap 'stty size; exit 0' WINCH; stty size; while :; do sleep 0.05; done"));
    // The first size also shows that the trap is set; a WINCH before that would be ignored and the
    // new size never printed.
    EXPECT_TRUE(session.wait_for_text("25 80"));
    session.resize(30, 100);
    EXPECT_TRUE(session.wait_for_text("30 100"));
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(session.screen().rows(), 30);
    EXPECT_EQ(session.screen().columns(), 100);
}

TEST(PtySession, TerminalSettingsGoBothWaysAndOutliveTheChild) {
    // The first read holds the shell until the changed settings are in place, so stty -a reports
    // them. The last command then leaves a change to be seen after the shell has ended.
    PtySession session(shell("read x; stty -a; stty -icanon"));
    termios settings = session.terminal_settings();
    EXPECT_TRUE(settings.c_lflag & ICANON);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    session.set_terminal_settings(settings);
    session.send("\r");
    EXPECT_EQ(session.wait_exit(), 0);
    // The blanks on both sides keep longer names such as -echonl from matching.
    EXPECT_NE(session.output().find(" -echo "), std::string::npos) << session.output();
    EXPECT_FALSE(session.terminal_settings().c_lflag & ICANON);
}

TEST(PtySession, CountsTypedBytesNoProgramHasRead) {
    PtySession session(shell("exec sleep 30"));
    session.send("kj");
    ASSERT_TRUE(session.wait_for_text("kj")); // echoed: the bytes are in the queue
    const termios before = session.terminal_settings();
    // No newline was typed, so in line-editing mode a read would not return these bytes yet; they
    // must be counted all the same, without leaving the mode changed.
    EXPECT_EQ(session.pending_input(), 2u);
    EXPECT_EQ(session.terminal_settings().c_lflag, before.c_lflag);
}

TEST(PtySession, OptionsSetEnvironmentDirectoryAndStandardStreams) {
    TempDir dir;
    PtyOptions options;
    options.environment = {"TERM=dumb"};
    options.working_directory = dir.path();
    options.stdin_from_pty = false;
    options.stdout_file = dir.path() + "/out.txt";
    // Standard output goes to the file, so whatever must be seen on the terminal is written to
    // standard error.
    PtySession session(shell("printf '%s' \"$TERM\"; pwd >&2; [ -t 0 ] || echo stdin-not-tty >&2"),
                       options);
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(read_file(options.stdout_file), "dumb");
    // pwd may print the resolved path where the temporary directory lies behind a symbolic link,
    // and the terminal puts a carriage return before the newline.
    EXPECT_NE(session.output().find(std::filesystem::canonical(dir.path()).string() + "\r\n"),
              std::string::npos)
        << session.output();
    EXPECT_NE(session.output().find("stdin-not-tty"), std::string::npos);
}

TEST(RunPiped, CapturesStdoutAndStderrApart) {
    const PipedResult result = run_piped(shell("printf out; printf err >&2; exit 4"));
    EXPECT_EQ(result.exit_code, 4);
    EXPECT_EQ(result.out, "out");
    EXPECT_EQ(result.err, "err");
}

TEST(RunPiped, StdinCarriesTheDataByteForByte) {
    // A terminal could translate or act on the carriage return and 0x1A, and 0xB0 alone is not
    // valid UTF-8; a pipe must pass them all unchanged.
    const std::string data = "line\r\n\x1a\xb0\n";
    EXPECT_EQ(run_piped({"cat"}, data).out, data);
    // Without data cat must meet the end of its input, or it would wait for more.
    EXPECT_EQ(run_piped({"cat"}).out, "");
}

TEST(RunPiped, ChildHasNoControllingTerminal) {
    const PipedResult result = run_piped(shell("exec 3</dev/tty && echo tty-open"));
    EXPECT_NE(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
}

TEST(RunPiped, EnvironmentIsACleanBaseWithOverrides) {
    // Both are set here so that a leak from this process into the child would show.
    ScopedVariable colour("COLORTERM", "truecolor");
    ScopedVariable no_colour("NO_COLOR", "1");
    // The form ${NAME-unset} prints "unset" only for a missing variable, not for an empty one.
    const std::string show =
        "printf '%s|%s|%s|%s|%s' \"$TERM\" \"${LANG-unset}\" \"${COLORTERM-unset}\" "
        "\"${NO_COLOR-unset}\" \"${EXTRA-unset}\"";
    EXPECT_EQ(run_piped(shell(show)).out, "xterm-256color|C.UTF-8|unset|unset|unset");
    // An entry without "=" removes the variable, as LANG shows; the others replace or add one.
    EXPECT_EQ(run_piped(shell(show), {}, {"TERM=vt100", "LANG", "EXTRA=1"}).out,
              "vt100|unset|unset|unset|1");
    EXPECT_FALSE(run_piped(shell("printf %s \"$PATH\"")).out.empty());
}

TEST(RunPiped, TimesOutAndKills) {
    EXPECT_EQ(run_piped(shell("exec sleep 30"), {}, {}, 100ms).exit_code, -1);
    EXPECT_THROW(run_piped({"/nonexistent/glancer"}), std::system_error);
}

TEST(TempDir, WritesExactBytesAndRemovesEverything) {
    std::string root;
    {
        TempDir dir;
        root = dir.path();
        // The length is given because the zero byte would otherwise end the string after "a".
        const std::string bytes("a\0b\r\n\x1a", 6);
        const std::string file = dir.write("x.txt", bytes);
        EXPECT_EQ(file, root + "/x.txt");
        EXPECT_EQ(read_file(file), bytes);
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(SampleFiles, LinesAreNumberedOverAColumnPattern) {
    // A letter depends on its column alone: column 3 is c whatever the number's length, and after
    // z in column 26 the pattern starts again at a.
    EXPECT_EQ(lines_file(2, 6), "1 cdef\r\n2 cdef\r\n");
    EXPECT_EQ(lines_file(1, 3, "\n"), "1 c\n");
    EXPECT_EQ(sample_line(12, 30), "12 defghijklmnopqrstuvwxyzabcd");
    // The width limits the number too: 123 in two columns is cut to 12.
    EXPECT_EQ(sample_line(123, 2), "12");
    EXPECT_EQ(lines_file(0, 10), "");

    TempDir dir;
    const std::string path = dir.path() + "/long.txt";
    write_lines_file(path, 16'249, 80);
    const std::string bytes = read_file(path);
    EXPECT_EQ(bytes, lines_file(16'249, 80));
    // The last line takes 80 characters and two line-end bytes, hence 82; five digits and a blank
    // put g, the seventh letter, in column 7.
    EXPECT_EQ(bytes.substr(bytes.size() - 82, 7), "16249 g");
}

// A value set as a user option and read back: whatever it holds and
// whichever way the command goes to tmux, it comes back as given, on a line
// of its own.
TEST(TmuxServer, ArgumentsReachTmuxAsGiven) {
    TmuxServer tmux;
    const std::vector<std::string> values = {
        "plain",
        "two  words",
        "",
        "\u00e9 \u2502 UTF-8",
        "back\\slash $HOME ~ {x} \"quoted\" # a;b ; c",
        "%end 1 2 1", // what ends a reply block, when time and number match
        "it's",       // a single quote
        "tab\there",  // a control byte
        "line\r\x1b"
        "end", // a carriage return and an escape
    };
    for (const std::string& value : values) {
        EXPECT_EQ(tmux.run({"set", "-g", "@value", value, ";", "display", "-p", "#{@value}"}),
                  value + "\n")
            << value;
    }
}

// Each command of a sequence gives its lines; a failing one throws with
// tmux's message after what the commands before it printed, runs none after
// it, and leaves the server answering.
TEST(TmuxServer, RunGivesEachCommandsLinesAndThrowsTmuxsMessage) {
    TmuxServer tmux;
    tmux.start("one", {"/bin/sh", "-c", "printf 'a\\nb\\n'; exec sleep 60"}, 4, 10);
    EXPECT_EQ(tmux.wait_for_text("one", "b", 1).row_text(1), "b         ");
    EXPECT_EQ(tmux.run({"capture-pane", "-p", "-t", "=one:", ";", "display", "-p", "x"}),
              "a\nb\n\n\nx\n");
    try {
        tmux.run({"display", "-p", "before", ";", "send-keys", "-t", "=nosuch:", "a", ";",
                  "display", "-p", "after"});
        ADD_FAILURE() << "a command on a missing session did not throw";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("failed: before\ncan't find session"), std::string::npos) << message;
        EXPECT_EQ(message.find("after\n"), std::string::npos) << message;
    }
    EXPECT_THROW(tmux.run({"no-such-command"}), std::runtime_error);
    EXPECT_EQ(tmux.display("one", "#{pane_height}x#{pane_width}"), "4x10");
}

// When a server ends, its processes and its socket file are gone, and no
// child of the test is left behind.
TEST(TmuxServer, EndingGivesEverythingBack) {
    std::string socket_path;
    pid_t server = -1;
    {
        TmuxServer tmux;
        const std::string found = tmux.run({"display", "-p", "#{socket_path} #{pid}"});
        socket_path = found.substr(0, found.find(' '));
        server = std::stoi(found.substr(found.find(' ') + 1));
        tmux.start("one", {"/bin/sh", "-c", "exec sleep 60"}, 4, 10);
        EXPECT_TRUE(std::filesystem::exists(socket_path));
    }
    EXPECT_FALSE(std::filesystem::exists(socket_path));
    // The server has ended once it is gone or a zombie: it is no child of
    // the test, and whoever adopted it reaps it in its own time.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (process_running(server) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(process_running(server));
    EXPECT_EQ(process_tree(::getpid()).size(), 1U);
}

} // namespace
} // namespace glancer_test
