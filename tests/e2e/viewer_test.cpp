// The real binary end to end: in a pseudo-terminal with libvterm behind it,
// and through pipes for the messages byte for byte.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

#include "e2e/e2e.hpp"

namespace {

using namespace glancer_e2e;
using glancer_test::VtColour;

// A viewer running on a file of numbered lines.
struct Viewer {
    TempDir dir;
    std::string path;
    PtySession session;
    Viewer(const std::string& bytes, PtyOptions options = {}, const char* program = binary)
        : path(dir.write("view.txt", bytes)), session({program, path}, options) {}
    // Waits for the first complete screen.
    void wait_ready() { ASSERT_TRUE(glancer_e2e::wait_ready(session)); }
    // Types a key and waits for the whole answer; a key that changes
    // nothing on the screen gets none, so only the viewer's rest is waited
    // for.
    void key(std::string_view bytes, bool answered = true) {
        const std::size_t before = session.output_size();
        session.send(bytes);
        if (answered) {
            ASSERT_TRUE(session.wait_response(before)) << "no answer to the key";
        } else {
            ASSERT_TRUE(session.wait_idle());
        }
    }
    std::string row(int r) { return session.screen().row_text(r); }
    // The text of body row r (0-based), trimmed of trailing blanks.
    std::string body(int r) {
        std::string text = row(r + 1);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    std::string line_field() {
        std::string field = row(0).substr(8, 9);
        return field.substr(0, field.find(' '));
    }
    std::string column_field() {
        std::string field = row(0).substr(23, 4);
        return field.substr(0, field.find(' '));
    }
};

TEST(Messages, ByteForByteThroughPipes) {
    TempDir dir;
    const std::string file = dir.write("a.txt", "text\r\n");
    struct Case {
        std::vector<std::string> argv;
        int exit_code;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{binary}, 0, "Usage: GLANCER filename.ext\r\n", ""},
        {{binary, file, file}, 0, "Usage: GLANCER filename.ext\r\n", ""},
        {{binary, dir.path() + "/missing.txt"}, 1, "Can't open file\r\n", ""},
        {{binary, dir.path()}, 1, "Can't open file\r\n", ""},
        {{binary, file}, 1, "", "Can't open terminal\n"},
    };
    for (const Case& c : cases) {
        const auto result = run_piped(c.argv);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.argv.size();
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// On a terminal a message reaches it with one CR before its LF, whether
// the terminal adds the CR itself (as it does by default) or not, and
// nothing else: no control sequence, the settings as they were.
TEST(Messages, OnTheTerminalTheScreenIsNotTouched) {
    TempDir dir;
    const std::string usage = std::string(binary);
    const std::string missing = std::string(binary) + " " + dir.path() + "/missing.txt";
    struct Case {
        std::string command; // run by the shell
        int exit_code;
        std::string output; // all that reaches the terminal
    };
    const Case cases[] = {
        {"exec " + usage, 0, "Usage: GLANCER filename.ext\r\n"},
        {"exec " + missing, 1, "Can't open file\r\n"},
        {"stty -onlcr; exec " + usage, 0, "Usage: GLANCER filename.ext\r\n"},
        {"stty -opost; exec " + missing, 1, "Can't open file\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        PtySession session({"/bin/sh", "-c", c.command});
        EXPECT_EQ(session.wait_exit(), c.exit_code);
        EXPECT_EQ(session.output(), c.output);
    }
    PtySession session({binary});
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_NE(session.screen().row_text(0).find("Usage: GLANCER"), std::string::npos);
    expect_same_settings(session.initial_settings(), session.terminal_settings());
}

TEST(Run, FirstScreenAndEscapeGiveTheTerminalBack) {
    PtyOptions direct_colour;
    direct_colour.environment = {"COLORTERM=truecolor"};
    Viewer viewer(glancer_test::lines_file(100, 60), direct_colour);
    const termios before = viewer.session.initial_settings();
    viewer.wait_ready();
    EXPECT_EQ(viewer.row(0).substr(0, 40), " Line:  1         Col: 0          File: ");
    EXPECT_NE(viewer.row(0).find("VIEW.TXT"), std::string::npos);
    EXPECT_EQ(viewer.body(0), glancer_test::sample_line(1, 60));
    EXPECT_EQ(viewer.body(22), glancer_test::sample_line(23, 60));
    EXPECT_EQ(viewer.row(24).substr(0, 39), " ESC=Quit               GLANCER Utility");
    EXPECT_FALSE(viewer.session.screen().cursor_visible());
    // Colours: frame light grey on blue, body black on light grey.
    auto& screen = viewer.session.screen();
    EXPECT_EQ(screen.background(0, 0), (VtColour{0x00, 0x00, 0xAA}));
    EXPECT_EQ(screen.background(5, 5), (VtColour{0xAA, 0xAA, 0xAA}));
    viewer.session.send(escape);
    EXPECT_EQ(viewer.session.wait_exit(), 0);
    expect_given_back(viewer.session);
    expect_same_settings(before, viewer.session.terminal_settings());
}

// The header shows the name in capitals and in the PC's code page, while the
// process's command line, as ps and pgrep read it, stays as it was typed.
TEST(Run, TheCommandLineStaysAsGiven) {
    TempDir dir;
    const std::string path = dir.write("gr\xC3\xBC\xC3\x9F"
                                       "e.txt",
                                       "text\r\n");
    PtySession session({binary, path});
    ASSERT_TRUE(wait_ready(session));
    EXPECT_NE(session.screen().row_text(0).find("GR\xC3\xBC\xC3\x9F"
                                                "E.TXT"),
              std::string::npos)
        << session.screen().row_text(0);
    const std::string command_line =
        read_file("/proc/" + std::to_string(session.pid()) + "/cmdline");
    EXPECT_EQ(command_line, std::string(binary) + '\0' + path + '\0');
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(Run, EmptyFileShowsBlankRows) {
    Viewer viewer("");
    viewer.wait_ready();
    for (int r = 0; r < 23; ++r) {
        EXPECT_EQ(viewer.body(r), "") << r;
    }
    viewer.session.send(escape);
    EXPECT_EQ(viewer.session.wait_exit(), 0);
}

TEST(Run, ReadsAPipeByItsNameWhileTheKeysComeFromTheTerminal) {
    struct Case {
        const char* shell;   // the shell that makes the pipe
        std::string command; // the pipe's writer and the viewer reading it
        const char* name;    // what the header shows of the name
    };
    const std::string program = binary;
    for (const Case& c :
         {Case{"/bin/sh", "printf 'piped\\r\\n' | exec " + program + " /dev/stdin",
               "File: /DEV/STDIN"},
          Case{"/bin/bash", "exec " + program + " <(printf 'piped\\r\\n')", "File: /DEV/FD/"}}) {
        PtySession session({c.shell, "-c", c.command});
        ASSERT_TRUE(wait_ready(session)) << c.command;
        EXPECT_NE(session.screen().row_text(0).find(c.name), std::string::npos) << c.command;
        EXPECT_EQ(session.screen().row_text(1).substr(0, 7), "piped  ") << c.command;
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0) << c.command;
        expect_given_back(session);
    }
}

TEST(Run, MonochromeWhenTheTerminalHasNoColours) {
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{"TERM=vt100"}, {"TERM=xterm-256color", "NO_COLOR=1"}}) {
        PtyOptions options;
        options.environment = env;
        Viewer viewer("one \x11\r\ntwo\r\n", options);
        viewer.wait_ready();
        auto& screen = viewer.session.screen();
        EXPECT_TRUE(screen.reverse(0, 3)) << env.back();  // frame: inverse
        EXPECT_FALSE(screen.reverse(2, 0)) << env.back(); // body: normal
        EXPECT_TRUE(screen.bold(1, 0)) << env.back();     // marked row: bright
        EXPECT_EQ(screen.background(2, 0), screen.default_background()) << env.back();
        viewer.session.send(escape);
        EXPECT_EQ(viewer.session.wait_exit(), 0);
    }
}

TEST(Run, FileTooLargeWaitsForAKeyAndLeavesItQueued) {
    Viewer viewer("text\r\n", {}, GLANCER_SMALL_HEAP_BINARY);
    const termios before = viewer.session.initial_settings();
    ASSERT_TRUE(viewer.session.wait_for_text("Press any key."));
    ASSERT_TRUE(viewer.session.wait_idle()) << "it must wait";
    EXPECT_EQ(viewer.row(0).substr(0, 15), "File too large!");
    EXPECT_EQ(viewer.row(1).substr(0, 14), "Press any key.");
    // It waits for the key asleep: over half a second it does not wake to
    // look again.
    const long switches = voluntary_switches(viewer.session.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(voluntary_switches(viewer.session.pid()) - switches, 2) << "woken meanwhile";
    // A resize wakes it, and it waits on.
    viewer.session.resize(24, 80);
    EXPECT_TRUE(viewer.session.wait_idle()) << "it must wait";
    viewer.session.send("k");
    EXPECT_EQ(viewer.session.wait_exit(), 1);
    expect_given_back(viewer.session);
    expect_same_settings(before, viewer.session.terminal_settings());
    EXPECT_EQ(viewer.session.pending_input(), 1u) << "the key stays queued for the shell";
}

TEST(Guard, CtrlCAndTheBreakSignalsDoNothing) {
    Viewer viewer(glancer_test::lines_file(100, 20));
    const termios before = viewer.session.initial_settings();
    viewer.wait_ready();
    viewer.key(page_down);
    const std::string shown = viewer.session.screen().dump();
    viewer.key("\x03", false);
    viewer.session.signal(SIGINT);
    viewer.session.signal(SIGQUIT);
    ASSERT_TRUE(viewer.session.wait_idle()) << "still running";
    EXPECT_EQ(viewer.session.screen().dump(), shown);
    viewer.key(down);
    EXPECT_EQ(viewer.line_field(), "26");
    viewer.session.send(escape);
    EXPECT_EQ(viewer.session.wait_exit(), 0);
    expect_same_settings(before, viewer.session.terminal_settings());
}

TEST(Guard, BreakCheckFlagRestoredWhetherOnOrOff) {
    TempDir dir;
    const std::string file = dir.write("a.txt", "x\r\n");
    for (const bool isig : {true, false}) {
        PtySession session(
            {"/bin/sh", "-c",
             std::string(isig ? "" : "stty -isig; ") + "exec " + binary + " " + file});
        ASSERT_TRUE(glancer_e2e::wait_ready(session));
        EXPECT_EQ(session.terminal_settings().c_lflag & ISIG, 0u)
            << "Ctrl-C makes no signal while it runs";
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0);
        EXPECT_EQ((session.terminal_settings().c_lflag & ISIG) != 0, isig);
    }
}

TEST(Keys, ScriptedSession) {
    Viewer viewer(glancer_test::lines_file(100, 499));
    viewer.wait_ready();
    auto& screen = viewer.session.screen();
    struct Step {
        std::string_view keys;
        const char* line;   // line field after the key
        const char* column; // column field after the key
        int first_body;     // 1-based line number in the first body row
        int bells;          // bells rung so far
    };
    const Step steps[] = {
        {page_down, "25", "0", 25, 0}, {page_down, "49", "0", 49, 0}, {page_up, "25", "0", 25, 0},
        {end, "89", "0", 89, 0},       {down, "89", "0", 89, 1},      {"5", "51", "0", 51, 1},
        {"9", "89", "0", 89, 1},       {"1", "11", "0", 11, 1},       {home, "1", "0", 1, 1},
        {up, "1", "0", 1, 2},          {left, "1", "0", 1, 3},        {right, "1", "10", 1, 3},
        {"0", "1", "10", 1, 3},
    };
    for (const Step& s : steps) {
        viewer.key(s.keys, s.keys != "0");
        EXPECT_EQ(viewer.line_field(), s.line) << s.keys;
        EXPECT_EQ(viewer.column_field(), s.column) << s.keys;
        const std::size_t offset = std::stoul(s.column);
        EXPECT_EQ(viewer.body(0), glancer_test::sample_line(s.first_body, 499).substr(offset, 80))
            << s.keys;
        EXPECT_EQ(screen.bells(), s.bells) << s.keys;
    }
    // Right up to 500: the rows empty out from 420 on; one bell past 500.
    for (int i = 0; i < 48; ++i) {
        viewer.session.send(right);
    }
    viewer.key(right);
    EXPECT_EQ(viewer.column_field(), "500");
    EXPECT_EQ(viewer.body(0), "");
    EXPECT_EQ(screen.bells(), 3);
    viewer.key(right);
    EXPECT_EQ(screen.bells(), 4);
    viewer.key(left);
    EXPECT_EQ(viewer.column_field(), "490");
    EXPECT_EQ(viewer.body(0), glancer_test::sample_line(1, 499).substr(490));
    viewer.session.send(escape);
    EXPECT_EQ(viewer.session.wait_exit(), 0);
    expect_given_back(viewer.session);
}

TEST(Keys, TypedAheadAreAppliedInOrder) {
    Viewer viewer(glancer_test::lines_file(200, 30));
    viewer.wait_ready();
    // All at once: Page Down twice, Up, then Escape.
    const std::size_t before = viewer.session.output_size();
    viewer.session.send(std::string(page_down) + std::string(page_down) + std::string(up));
    ASSERT_TRUE(viewer.session.wait_response(before));
    EXPECT_EQ(viewer.line_field(), "48");
    EXPECT_EQ(viewer.body(0), glancer_test::sample_line(48, 30));
    viewer.session.send(std::string(down) + std::string(escape));
    EXPECT_EQ(viewer.session.wait_exit(), 0);
}

TEST(Keys, AnArrowSplitByASlowLinkIsStillAnArrowWithinTheEscapeDelay) {
    using std::chrono::milliseconds;
    struct Case {
        const char* escdelay; // ESCDELAY, or null for none
        milliseconds gap;     // between the Escape byte and the rest of Down
        bool arrow;           // Down, or else Escape and the viewer has ended
    };
    // The default delay is 150 ms; ESCDELAY sets another in milliseconds.
    const Case cases[] = {
        {nullptr, milliseconds(40), true}, {nullptr, milliseconds(600), false},
        {"1000", milliseconds(500), true}, {"10", milliseconds(300), false},
        {"soon", milliseconds(40), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.escdelay ? c.escdelay : "no ESCDELAY") + ", " +
                     std::to_string(c.gap.count()) + " ms apart");
        PtyOptions options;
        if (c.escdelay != nullptr) {
            options.environment = {std::string("ESCDELAY=") + c.escdelay};
        }
        Viewer viewer(glancer_test::lines_file(50, 20), options);
        viewer.wait_ready();
        viewer.session.send(escape);
        std::this_thread::sleep_for(c.gap);
        viewer.session.send(down.substr(1));
        if (c.arrow) {
            ASSERT_TRUE(viewer.session.wait_idle()) << "still running";
            EXPECT_EQ(viewer.line_field(), "2");
            viewer.session.send(escape);
            EXPECT_EQ(viewer.session.wait_exit(), 0);
            expect_given_back(viewer.session);
        } else {
            // Ended by the Escape: the rest is left for the shell to read,
            // once the terminal has taken it in.
            EXPECT_EQ(viewer.session.wait_exit(), 0);
            EXPECT_EQ(viewer.session.wait_pending_input(2), 2u);
        }
        expect_same_settings(viewer.session.initial_settings(), viewer.session.terminal_settings());
    }
}

} // namespace
