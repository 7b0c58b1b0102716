// The user's own screen comes back: in tmux, a line printed before the run
// is on the screen again after every way out, with the cursor where it was,
// wherever the terminal has an alternate screen; a terminal without one is
// left blank as the PC left it. No mouse mode is ever turned on.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "e2e/e2e.hpp"
#include "support/tmux_screen.hpp"

namespace {

using namespace glancer_e2e;
using glancer_test::TmuxScreen;
using glancer_test::TmuxServer;

constexpr const char* before_line = "BEFORE THE RUN";

// Whether every row from `from` on is blank.
bool blank_from(const TmuxScreen& screen, int from) {
    for (int row = from; row < screen.rows; ++row) {
        if (screen.row_text(row).find_first_not_of(' ') != std::string::npos) {
            return false;
        }
    }
    return true;
}

constexpr const char* after_line = "AFTER THE RUN";

// A shell that prints a line, runs the program, then prints another line
// where the program left the cursor, and waits.
std::vector<std::string> printed_around(const std::string& program, const std::string& file) {
    return {"/bin/sh", "-c",
            std::string("printf '%s\\n' '") + before_line + "'; \"$0\" \"$1\"; printf '%s' '" +
                after_line + "'; exec sleep 60",
            program, file};
}

// The ways out, each ended from the test.
enum class WayOut { escape, terminate, too_large, stopped_then_escape };

struct WayOutCase {
    const char* name;
    WayOut way;
};

class GivenBack : public testing::TestWithParam<WayOutCase> {};

// With an alternate screen (xterm-256color) the line printed before is on
// row 1 again and the cursor on row 2; without one (linux) the screen is
// blank with the cursor at the top left.
TEST_P(GivenBack, TheUsersScreenComesBackWhereTheTerminalHasAnAlternateScreen) {
    const WayOutCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.write("view.txt", glancer_test::lines_file(60, 40));
    const std::string program = c.way == WayOut::too_large ? GLANCER_SMALL_HEAP_BINARY : binary;
    for (const char* term : {"xterm-256color", "linux"}) {
        SCOPED_TRACE(std::string(c.name) + ", TERM=" + term);
        const bool alternate = std::string(term) != "linux";
        TmuxServer tmux;
        tmux.start("run", printed_around(program, file), 25, 80, {std::string("TERM=") + term});
        const std::string ready = c.way == WayOut::too_large ? "Press any key" : "ESC=Quit";
        ASSERT_NE(tmux.wait_for_text("run", ready)
                      .row_text(c.way == WayOut::too_large ? 1 : 24)
                      .find(ready),
                  std::string::npos);
        EXPECT_EQ(tmux.display("run", "#{alternate_on}"), alternate ? "1" : "0");
        switch (c.way) {
        case WayOut::escape:
            tmux.send_keys("run", {"Escape"});
            break;
        case WayOut::terminate:
            ::kill(only_child(std::stoi(tmux.display("run", "#{pane_pid}"))), SIGTERM);
            break;
        case WayOut::too_large:
            tmux.send_keys("run", {"x"});
            break;
        case WayOut::stopped_then_escape: {
            // A stop that cannot be caught, then a continue: the screen is
            // taken again where it stands, and Escape still gives back the
            // user's own screen and cursor.
            const pid_t viewer = only_child(std::stoi(tmux.display("run", "#{pane_pid}")));
            ::kill(viewer, SIGSTOP);
            ASSERT_TRUE(wait_for_state(viewer, 'T'));
            ::kill(viewer, SIGCONT);
            // Taken again and waiting for a key.
            ASSERT_TRUE(wait_at_rest(viewer));
            tmux.wait_for_text("run", "ESC=Quit", 24);
            tmux.send_keys("run", {"Escape"});
            break;
        }
        }
        const TmuxScreen after = tmux.wait_for_text("run", after_line);
        EXPECT_EQ(tmux.display("run", "#{alternate_on}"), "0");
        // The line after the run goes where the program left the cursor
        // (after the shell's own word on a killed program).
        int row = 0;
        if (alternate) {
            EXPECT_EQ(after.row_text(row++).substr(0, 14), before_line);
        }
        if (c.way == WayOut::terminate && after.row_text(row).rfind("Terminated", 0) == 0) {
            ++row;
        }
        EXPECT_EQ(after.row_text(row).substr(0, 13), after_line);
        EXPECT_TRUE(blank_from(after, row + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachWayOut, GivenBack,
    testing::Values(WayOutCase{"escape", WayOut::escape}, WayOutCase{"sigterm", WayOut::terminate},
                    WayOutCase{"file_too_large", WayOut::too_large},
                    WayOutCase{"stopped_then_escape", WayOut::stopped_then_escape}),
    [](const testing::TestParamInfo<WayOutCase>& info) { return std::string(info.param.name); });

// Under a job-control shell: a stop from outside shows the user's screen
// while stopped, fg brings the view back, and after Escape the line printed
// before the run is still there.
TEST(GivenBack, StopAndForegroundUnderAJobControlShell) {
    TempDir dir;
    const std::string file = dir.write("view.txt", glancer_test::lines_file(60, 40));
    TmuxServer tmux;
    tmux.start("shell", {"/bin/bash", "--norc", "--noprofile", "-i"}, 25, 80,
               {"PS1=$ ", "TERM=xterm-256color"});
    ASSERT_NE(tmux.wait_for_text("shell", "$").row_text(0).find('$'), std::string::npos);
    tmux.run({"send-keys", "-t", "=shell:", "-l",
              std::string("printf '%s\\n' '") + before_line + "'; " + binary + " " + file});
    tmux.send_keys("shell", {"Enter"});
    ASSERT_NE(tmux.wait_for_text("shell", "ESC=Quit", 24).row_text(24).find("ESC=Quit"),
              std::string::npos);
    // The viewer is the foreground process group of the shell's terminal.
    const pid_t group = foreground_group(std::stoi(tmux.display("shell", "#{pane_pid}")));
    ASSERT_GT(group, 0);
    ::kill(-group, SIGTSTP);
    const TmuxScreen stopped = tmux.wait_for_text("shell", "Stopped");
    EXPECT_EQ(tmux.display("shell", "#{alternate_on}"), "0");
    bool before_shown = false;
    for (int row = 0; row < stopped.rows; ++row) {
        before_shown = before_shown || stopped.row_text(row).rfind(before_line, 0) == 0;
    }
    EXPECT_TRUE(before_shown) << "while stopped";
    tmux.send_keys("shell", {"f", "g", "Enter"});
    ASSERT_NE(tmux.wait_for_text("shell", "ESC=Quit", 24).row_text(24).find("ESC=Quit"),
              std::string::npos)
        << "after fg";
    EXPECT_EQ(tmux.display("shell", "#{alternate_on}"), "1");
    tmux.send_keys("shell", {"Escape"});
    tmux.wait_for_display("shell", "#{alternate_on}", "0");
    const TmuxScreen after = tmux.wait_for_text("shell", before_line);
    before_shown = false;
    for (int row = 0; row < after.rows; ++row) {
        before_shown = before_shown || after.row_text(row).rfind(before_line, 0) == 0;
        EXPECT_EQ(after.row_text(row).find("ESC=Quit"), std::string::npos) << "row " << row;
    }
    EXPECT_TRUE(before_shown) << "after Escape";
}

// The program never turns on mouse reporting: the wheel reaches it only as
// the Up and Down keys that a terminal sends on its own.
TEST(GivenBack, NoMouseModeIsEverTurnedOn) {
    TempDir dir;
    const std::string file = dir.write("view.txt", glancer_test::lines_file(60, 40));
    PtySession session({binary, file});
    ASSERT_TRUE(wait_ready(session));
    session.send("\x1b[B\x1b[A\x1b[6~");
    ASSERT_TRUE(session.wait_idle());
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
    const std::string& out = session.output();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos) << "the alternate screen is used";
    for (const char* mode : {"1000", "1001", "1002", "1003", "1004", "1005", "1006", "1015"}) {
        EXPECT_EQ(out.find(std::string("\x1b[?") + mode + "h"), std::string::npos) << mode;
    }
}

} // namespace
