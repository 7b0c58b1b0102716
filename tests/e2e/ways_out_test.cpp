// Ways a run can end or stall that no key of the viewer's own brings about:
// a stop that cannot stop, a file that never sends, a reader that has gone,
// a failed allocation, a terminal of any size. Each leaves the terminal as
// it was found, and each wait can be left from the keyboard.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/e2e.hpp"

namespace {

using namespace glancer_e2e;
using namespace std::chrono_literals;

// What the give-back writes to show the cursor again.
constexpr std::string_view cursor_shown = "\x1b[?25h";

// The viewer on this file as a job of a shell with job control, which
// stays when the viewer stops or ends: a stop hands the terminal back to it.
PtySession viewer_as_job(const std::string& file) {
    return PtySession(
        {"/bin/bash", "-c", std::string("set -m; ") + binary + " " + file + "; exec sleep 30"});
}

TEST(Stops, AStopThatCannotStopLeavesTheTerminalTaken) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    // The viewer leads a session of its own, as under `tmux new` or `ssh -t`:
    // its process group is orphaned, and the kernel throws these stops away.
    PtySession session({binary, file});
    ASSERT_TRUE(wait_ready(session));
    const std::string view = session.screen().dump();
    const std::size_t before_bytes = session.output_size();
    for (const int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        session.signal(signal_number);
    }
    EXPECT_TRUE(session.wait_idle()) << "waiting for a key, not stopped";
    EXPECT_EQ(session.output().substr(before_bytes), "") << "nothing given back, nothing redrawn";
    EXPECT_NE(process_state(session.pid()), 'T');
    EXPECT_TRUE(taken(session));
    EXPECT_EQ(session.screen().dump(), view);
    session.send("\x1b[B");
    ASSERT_TRUE(session.wait_response(before_bytes));
    EXPECT_EQ(session.screen().row_text(1).substr(0, 40), glancer_test::sample_line(2, 40));
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
    expect_given_back(session);
    expect_same_settings(session.initial_settings(), session.terminal_settings());
}

TEST(Stops, AStopWhileTheFileWaitsStopsAndTheContinueRepaintsAtOnce) {
    TempDir dir;
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A shell with job control runs the viewer as a job of its own, and
    // brings it back to the foreground (continued) as soon as it stops.
    PtySession session(
        {"/bin/bash", "-c", std::string("set -m; ") + binary + " " + fifo + "; fg; exec sleep 30"});
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(wait_ready(session));
    const pid_t viewer = only_child(session.pid());
    ASSERT_GT(viewer, 0);
    const std::size_t before_bytes = session.output_size();
    ::kill(viewer, SIGTSTP);
    // Given back for the stop, then taken again and the whole frame drawn,
    // while the file still has nothing to read.
    // The viewer runs or is stopped until it waits for a key again.
    ASSERT_TRUE(session.wait_idle());
    EXPECT_NE(session.output().find(cursor_shown, before_bytes), std::string::npos);
    EXPECT_NE(session.screen().row_text(24).find("GLANCER Utility"), std::string::npos);
    EXPECT_TRUE(taken(session));
    EXPECT_FALSE(session.screen().cursor_visible());
    const std::string line = "through a pipe\r\n";
    ASSERT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(writer);
    EXPECT_TRUE(session.wait_for_text("through a pipe"));
    session.send(escape);
    EXPECT_TRUE(wait_for_state(viewer, '?'));
    // The shell has said what it has to and sleeps.
    ASSERT_TRUE(session.wait_idle());
    // Back on the user's own screen, where the shell wrote of the stop and
    // of fg: the viewer's frame is gone from it.
    auto& screen = session.screen();
    EXPECT_FALSE(screen.alternate_screen());
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(screen.dump().find("GLANCER Utility"), std::string::npos) << screen.dump();
}

TEST(Stops, ABurstOfStopsAndContinuesEndsRunningWithTheViewShown) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    PtySession session = viewer_as_job(file);
    ASSERT_TRUE(wait_ready(session));
    const pid_t viewer = only_child(session.pid());
    ASSERT_GT(viewer, 0);
    // The signals come while the viewer is held in the write of a view (the
    // terminal takes no output for a while), so that it records every one
    // before it can act on any: the last word is the continue's, as it is
    // for a stop signal that the system holds.
    session.stop_output(true);
    session.send("\x1b[6~");
    // The key taken and the viewer asleep: held in the write.
    ASSERT_TRUE(session.wait_idle());
    for (int i = 0; i < 50; ++i) {
        ::kill(viewer, SIGTSTP);
        ::kill(viewer, SIGCONT);
    }
    session.stop_output(false);
    // The viewer has acted on what it recorded: it waits for a key, or it
    // has stopped (and the shell has gone on).
    ASSERT_TRUE(session.wait_idle());
    EXPECT_NE(process_state(viewer), 'T');
    EXPECT_EQ(foreground_group(viewer), viewer) << "still the terminal's foreground job";
    EXPECT_TRUE(taken(session));
    const std::size_t before_bytes = session.output_size();
    session.send("\x1b[B");
    ASSERT_TRUE(session.wait_response(before_bytes));
    EXPECT_EQ(session.screen().row_text(1).substr(0, 40), glancer_test::sample_line(26, 40));
    session.send(escape);
    EXPECT_TRUE(wait_for_state(viewer, '?')) << "ended by the Escape";
    expect_same_settings(session.initial_settings(), session.terminal_settings());
}

// A stop asked for while the terminal takes no output (stopped by flow
// control) stops the viewer at once, as an ending signal ends it: the
// settings back first, the screen's undo given up when the terminal does
// not take it in time.
TEST(Stops, AStopOnAStalledTerminalStopsAtOnce) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    PtySession session = viewer_as_job(file);
    ASSERT_TRUE(wait_ready(session));
    const pid_t viewer = only_child(session.pid());
    ASSERT_GT(viewer, 0);
    session.stop_output(true);
    ::kill(viewer, SIGTSTP);
    // Well past the quarter second the undo is given, well short of never.
    EXPECT_TRUE(wait_for_state(viewer, 'T', 2s)) << "held by the stalled terminal";
    expect_same_settings(session.initial_settings(), session.terminal_settings());
    session.stop_output(false);
    ::kill(viewer, SIGKILL);
}

// The bytes that undo the screen get a quarter of a second of a stalled
// terminal on the ending path: one that never takes them again does not keep
// the process from ending by its signal within two seconds, and one that
// takes output again a moment later still gets them, so that it is back on
// the user's own screen with the cursor shown.
TEST(Output, TheUndoGetsAQuarterSecondOfAStalledTerminal) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    for (const bool takes_again : {false, true}) {
        SCOPED_TRACE(takes_again ? "takes output again after 80 ms" : "takes nothing");
        PtySession session({binary, file});
        ASSERT_TRUE(wait_ready(session));
        ASSERT_TRUE(session.screen().alternate_screen());
        session.stop_output(true);
        session.signal(SIGTERM);
        if (takes_again) {
            std::this_thread::sleep_for(80ms);
            session.stop_output(false);
        }
        EXPECT_EQ(session.wait_exit(2s), 128 + SIGTERM);
        expect_same_settings(session.initial_settings(), session.terminal_settings());
        session.stop_output(false);
        if (takes_again) {
            expect_given_back(session);
        }
    }
}

// Keys keep their order while a file is silent; an Escape behind keys that
// only the file's data could decide ends the reading, those keys are then
// taken with the lines held, and the Escape ends the viewer. Down past the
// lines held and Left at column 0 ring the bell, so the bells tell which
// keys were taken before the Escape.
TEST(Files, AnEscapeBehindKeysThatWaitForTheFileEndsTheReadingAndThenTheViewer) {
    TempDir dir;
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        int lefts; // Lefts typed after a Down, before the Escape; -1: the Escape alone
    };
    // More keys than the keyboard buffer holds: the Escape then waits
    // behind the full buffer, and still ends the reading.
    const Case cases[] = {{"the Escape alone", -1}, {"a Down", 0}, {"a Down and 20 Lefts", 20}};
    for (const Case& c : cases) {
        for (const std::string& file : {fifo, std::string("/dev/ptmx")}) {
            SCOPED_TRACE(file + ", " + c.name + " before the Escape");
            PtySession session({binary, file});
            int writer = -1;
            if (file == fifo) {
                // Two whole lines, then part of a third, and then silence.
                writer = ::open(fifo.c_str(), O_WRONLY);
                ASSERT_GE(writer, 0);
                const std::string sent = glancer_test::lines_file(2, 40) + "partial third";
                ASSERT_EQ(::write(writer, sent.data(), sent.size()),
                          static_cast<ssize_t>(sent.size()));
            }
            ASSERT_TRUE(wait_ready(session));
            std::string keys;
            if (c.lefts >= 0) {
                keys += "\x1b[B";
            }
            for (int i = 0; i < c.lefts; ++i) {
                keys += "\x1b[D";
            }
            session.send(keys);
            session.send(escape);
            EXPECT_EQ(session.wait_exit(5s), 0);
            EXPECT_EQ(session.screen().bells(), c.lefts < 0 ? 0 : 1 + c.lefts);
            expect_given_back(session);
            if (writer >= 0) {
                ::close(writer);
            }
        }
    }
}

TEST(Files, TheControllingTerminalIsNoFile) {
    // By the name of the process's terminal and by the terminal's own path.
    const std::vector<std::vector<std::string>> runs = {
        {binary, "/dev/tty"},
        {"/bin/sh", "-c", std::string("exec ") + binary + " \"$(tty)\""},
    };
    for (const auto& argv : runs) {
        PtySession session(argv);
        EXPECT_EQ(session.wait_exit(5s), 1) << argv.back();
        EXPECT_NE(session.output().find("Can't open file"), std::string::npos) << argv.back();
        expect_same_settings(session.initial_settings(), session.terminal_settings());
    }
}

TEST(Output, AClosedStandardOutputLosesTheBellsAndNothingElse) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    // More bells than a pipe and the viewer's own buffer hold together, then
    // a few more at the end: each write finds the reader gone.
    for (const std::size_t ups : {std::size_t{10}, std::size_t{70000}}) {
        PtySession session({"/bin/bash", "-c",
                            std::string("set -o pipefail; ") + binary + " " + file + " | true"});
        ASSERT_TRUE(wait_ready(session));
        // In pieces that a slow (sanitized) build takes in well under the
        // time a full input queue may last.
        constexpr std::size_t piece_keys = 5000;
        for (std::size_t sent = 0; sent < ups; sent += piece_keys) {
            std::string keys;
            for (std::size_t i = sent; i < std::min(ups, sent + piece_keys); ++i) {
                keys += "\x1b[A";
            }
            session.send(keys);
            ASSERT_TRUE(session.wait_idle(30s));
        }
        EXPECT_TRUE(taken(session)) << ups;
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0) << "the pipeline's status is the viewer's: " << ups;
        expect_given_back(session);
        expect_same_settings(session.initial_settings(), session.terminal_settings());
    }
}

TEST(Output, AnEndingSignalEndsTheRunWhileTheTerminalTakesNothing) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    // The terminal stops taking output, as one that keeps flow control does
    // after Ctrl-S: the viewer is then held in the write of a view (a key
    // came), or idle and held only once its give-back writes.
    for (const bool writing : {true, false}) {
        SCOPED_TRACE(writing ? "held in a write" : "idle");
        PtySession session({binary, file});
        ASSERT_TRUE(wait_ready(session));
        session.stop_output(true);
        if (writing) {
            session.send("\x1b[6~");
            ASSERT_TRUE(session.wait_idle()) << "the key taken and the viewer held";
        }
        session.signal(SIGTERM);
        // The settings come back at once, and what the terminal does not
        // take is given up: the process ends by its signal.
        EXPECT_EQ(session.wait_exit(5s), 128 + SIGTERM);
        expect_same_settings(session.initial_settings(), session.terminal_settings());
        session.stop_output(false);
    }
}

// A standard stream closed when the viewer starts stays lost: the terminal
// and the file it opens later cannot take its number, so what is written
// there never reaches the terminal behind the screen's back.
TEST(Output, AStandardStreamClosedAtTheStartLosesWhatIsWrittenThere) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    struct Case {
        const char* name;
        std::string command; // run by the shell
        bool viewer;         // the screen comes up, and keys are typed once it has
        std::string keys;    // typed at the start, or once the screen is up
        std::string lost;    // what standard output or standard error had to say
        int exit_code;
    };
    const Case cases[] = {
        // Up at line 1 rings the bell; Down then shows that Up was taken.
        {"output, the bell", std::string(binary) + " " + file + " >&-", true, "\x1b[A\x1b[B", "\a",
         0},
        {"output, the usage", std::string(binary) + " >&-", false, "", "Usage", 0},
        {"output, no file", std::string(binary) + " " + dir.path() + "/missing >&-", false, "",
         "Can't open", 1},
        {"error, a failure", std::string(GLANCER_FAILING_BINARY) + " other 2>&-", false, "x",
         "Unexpected error", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session({"/bin/sh", "-c", "exec " + c.command});
        if (c.viewer) {
            ASSERT_TRUE(session.wait_for_text("GLANCER Utility"));
        }
        session.send(c.keys);
        if (c.viewer) {
            ASSERT_TRUE(session.wait_for_text(" Line:  2 "));
            session.send(escape);
        }
        EXPECT_EQ(session.wait_exit(), c.exit_code);
        EXPECT_EQ(session.output().find(c.lost), std::string::npos);
        expect_same_settings(session.initial_settings(), session.terminal_settings());
    }
}

TEST(Failures, AFailureThatIsNoSignalGivesTheTerminalBackThenSaysSo) {
    struct Case {
        const char* how;     // what fails in the failing machine
        const char* message; // the one line on standard error
    };
    const Case cases[] = {
        {"new", "Out of memory"},
        {"bad_alloc", "Out of memory"},
        {"other", "Unexpected error"},
    };
    for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's allocator reports a failed allocation itself and
        // never calls the program's handler.
        if (std::string_view(c.how) == "new") {
            continue;
        }
#endif
        PtySession session({GLANCER_FAILING_BINARY, c.how});
        ASSERT_TRUE(session.wait_idle()) << c.how;
        EXPECT_TRUE(taken(session)) << c.how;
        session.send("x");
        EXPECT_EQ(session.wait_exit(), 1) << c.how;
        auto& screen = session.screen();
        // The line comes after the give-back, on the blank screen.
        EXPECT_EQ(screen.row_text(0).substr(0, std::strlen(c.message) + 1),
                  std::string(c.message) + " ")
            << c.how;
        for (int row = 1; row < screen.rows(); ++row) {
            EXPECT_EQ(screen.row_text(row).find_first_not_of(' '), std::string::npos) << c.how;
        }
        EXPECT_TRUE(screen.cursor_visible());
        EXPECT_EQ(session.output().find("terminate"), std::string::npos) << c.how;
        expect_same_settings(session.initial_settings(), session.terminal_settings());
    }
}

TEST(Terminals, AHugeTerminalCostsNoMoreThanAScreen) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    // Only the viewer is told the size; the emulator behind the terminal
    // stays at 80 x 25 and cannot judge what is shown there, so only the
    // answers and the memory count here.
    PtySession session(
        {"/bin/sh", "-c", std::string("stty rows 65535 cols 65535; exec ") + binary + " " + file});
    ASSERT_TRUE(wait_ready(session));
    std::size_t before_bytes = session.output_size();
    session.send("\x1b[B");
    ASSERT_TRUE(session.wait_response(before_bytes));
    // Resized down and up again: each resize repaints in full.
    for (const unsigned short size : {100, 65535}) {
        const winsize huge{size, size, 0, 0};
        ASSERT_EQ(::ioctl(session.master_fd(), TIOCSWINSZ, &huge), 0);
        before_bytes = session.output_size();
        session.send("\x1b[B");
        ASSERT_TRUE(session.wait_response(before_bytes)) << size;
    }
    EXPECT_LT(peak_resident_kb(session.pid()), 32 * 1024);
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
}

} // namespace
