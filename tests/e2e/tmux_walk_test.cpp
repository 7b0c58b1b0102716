// The real binary in tmux, a strict terminal: after every key of a seeded
// random walk the whole screen, glyph and looks per cell and the cursor
// flag, must be what a full repaint of the same video memory gives. The
// reference is computed in this process with the viewer's own routines on a
// headless machine, rendered from scratch and shown in a second pane.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/guard.hpp"
#include "e2e/e2e.hpp"
#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/host.hpp"
#include "pc/machine.hpp"
#include "pc/posix/display_choice.hpp"
#include "pc/posix/terminfo.hpp"
#include "pc/vt/render.hpp"
#include "support/tmux_screen.hpp"
#include "viewer/layout.hpp"
#include "viewer/line_store.hpp"
#include "viewer/view_loop.hpp"

namespace {

using namespace glancer_e2e;
using glancer_test::TmuxScreen;
using glancer_test::TmuxServer;

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
// How long the viewer's pane may take to show what a key should give.
constexpr auto answer_timeout = std::chrono::seconds(4);
// How long the reference pane may take to show a repaint.
constexpr auto reference_timeout = std::chrono::seconds(4);
// Lines of the longest file walked: enough for every key to reach far.
constexpr int long_file_lines = 16249;
// The seed of every walk unless GLANCER_WALK_SEED gives another.
constexpr unsigned default_seed = 20261222;

// A terminal type to walk in: TERM and what else the environment says.
struct TermCase {
    const char* label; // the test's name
    const char* term;
    std::vector<std::string> environment; // "NAME=value" for the viewer
};

const TermCase term_cases[] = {
    {"xterm_256color", "xterm-256color", {}},
    {"tmux_256color", "tmux-256color", {}},
    {"screen", "screen", {}},
    {"linux", "linux", {}},
    {"vt100", "vt100", {}},
    {"xterm_truecolor", "xterm-256color", {"COLORTERM=truecolor"}},
    {"xterm_no_color", "xterm-256color", {"NO_COLOR=1"}},
};

// A terminal type in a test's message.
void PrintTo(const TermCase& term, std::ostream* out) {
    *out << term.label;
}

// The viewer's environment for a terminal type.
std::vector<std::string> viewer_environment(const TermCase& term) {
    std::vector<std::string> environment = {std::string("TERM=") + term.term, "COLORTERM",
                                            "NO_COLOR"};
    environment.insert(environment.end(), term.environment.begin(), term.environment.end());
    return environment;
}

// The value a "NAME=value" list gives a variable, or null.
const char* variable(const std::vector<std::string>& environment, const std::string& name) {
    const char* value = nullptr;
    for (const std::string& entry : environment) {
        if (entry.rfind(name + "=", 0) == 0) {
            value = entry.c_str() + name.size() + 1;
        }
    }
    return value;
}

// The display the host chooses for a terminal type, from its terminfo entry.
pc::posix::DisplayChoice display_for(const TermCase& term) {
    ::setenv("TERM", term.term, 1);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pc::posix::TerminfoFacts facts = pc::posix::read_terminfo(null);
    ::close(null);
    EXPECT_TRUE(facts.known) << "no terminfo entry for " << term.term;
    // The tests run under a UTF-8 locale (LANG=C.UTF-8).
    return pc::posix::choose_display(facts, variable(term.environment, "COLORTERM"),
                                     variable(term.environment, "NO_COLOR"), true);
}

// A key by its tmux name and the KeyCode the viewer acts on.
struct Key {
    const char* name;      // as send-keys takes it
    console::KeyCode code; // as apply_key takes it
};

// The keys of a walk, each as often as it appears here.
const Key walk_keys[] = {
    {"Down", viewer::key_down},
    {"Down", viewer::key_down},
    {"Down", viewer::key_down},
    {"Up", viewer::key_up},
    {"Up", viewer::key_up},
    {"NPage", viewer::key_page_down},
    {"NPage", viewer::key_page_down},
    {"PPage", viewer::key_page_up},
    {"Home", viewer::key_home},
    {"End", viewer::key_end},
    {"Left", viewer::key_left},
    {"Right", viewer::key_right},
    {"Right", viewer::key_right},
    {"1", 0x31},
    {"3", 0x33},
    {"5", 0x35},
    {"7", 0x37},
    {"9", 0x39},
};

// The walk key of this name.
const Key& key_named(const std::string& name) {
    for (const Key& key : walk_keys) {
        if (name == key.name) {
            return key;
        }
    }
    throw std::invalid_argument("no walk key " + name);
}

// The viewer on a headless machine, as the binary runs it, for the screen
// a key should give.
class Oracle {
  public:
    Oracle(const std::string& path, const pc::posix::DisplayChoice& choice)
        : caps_(choice.caps), name_(path) {
        pc::reset_headless(screen_rows, screen_columns, choice.mode);
        pc::dos::capture_stdout(&bells_);
        file_ = pc::dos::open_text(path.c_str());
        console::screen_open();
        table_.block = pc::dos::far_malloc(viewer::line_table_bytes);
        colours_ = viewer::choose_colours();
        viewer::draw_frame(name_.data(), colours_, line_buffer_);
        line_count_ = viewer::load_lines(*file_, table_, line_buffer_);
        viewer::draw_view(state_, table_, line_count_, colours_, line_buffer_);
    }
    ~Oracle() {
        viewer::release_lines(table_, line_count_);
        console::screen_close();
        pc::reset_headless();
    }
    Oracle(const Oracle&) = delete;
    Oracle& operator=(const Oracle&) = delete;

    // One turn of the view loop.
    void key(console::KeyCode code) {
        viewer::apply_key(state_, code, line_count_);
        viewer::draw_view(state_, table_, line_count_, colours_, line_buffer_);
    }
    // The bytes of a full repaint of the video memory now.
    std::string repaint() const {
        pc::vt::Shown shown;
        shown.rows = screen_rows;
        shown.columns = screen_columns;
        std::string out;
        pc::vt::render(pc::machine().video, shown, caps_, out);
        return out;
    }

  private:
    pc::vt::DisplayCaps caps_; // as the host chooses them for the terminal type
    std::string name_;         // the file name as the viewer is given it; upper-cased in place
    std::string bells_;        // standard output: the bells, unheard
    pc::dos::TextStream* file_ = nullptr;           // closed by the machine's reset
    viewer::LineTable table_{};                     // the line store
    viewer::ColourScheme colours_{};                // for the video mode
    std::int16_t line_count_ = 0;                   // lines held
    viewer::ViewState state_;                       // where the view stands
    char line_buffer_[viewer::line_buffer_bytes]{}; // the viewer's line buffer
};

// A tmux server with a reference pane: a raw `cat` of a FIFO that shows
// the bytes of a full repaint on a just-reset terminal.
class Bench {
  public:
    Bench() : fifo_(dir_.path() + "/reference") {
        if (::mkfifo(fifo_.c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
        // Raw, so that the pane gets the bytes as they are.
        tmux_.start("reference", {"/bin/sh", "-c", "stty raw -echo; exec cat \"$0\"", fifo_},
                    screen_rows, screen_columns);
        // Read and write, so that opening does not wait for cat.
        fifo_fd_ = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
        if (fifo_fd_ < 0) {
            throw std::runtime_error("cannot open the FIFO");
        }
    }
    ~Bench() { ::close(fifo_fd_); }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    TmuxServer& tmux() { return tmux_; }
    TempDir& dir() { return dir_; }

    // Shows a repaint in the reference pane and reads it back.
    TmuxScreen reference(const std::string& repaint) {
        const std::string title = "step-" + std::to_string(++steps_);
        // A full reset first: the repaint meets a terminal as fresh as the
        // viewer's was; the title marks the end.
        const std::string bytes = "\x1b"
                                  "c" +
                                  repaint + "\x1b]2;" + title + "\x07";
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fifo_fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                throw std::runtime_error("cannot write the FIFO");
            }
            done += static_cast<std::size_t>(n);
        }
        if (!tmux_.wait_for_display("reference", "#{pane_title}", title, reference_timeout)) {
            throw std::runtime_error("the reference pane did not show " + title);
        }
        return tmux_.capture("reference");
    }

    // Polls a pane until it shows `expected`; the last capture.
    TmuxScreen wait_for(const std::string& session, const TmuxScreen& expected) {
        return tmux_.wait_until(
            session,
            [&](const TmuxScreen& shown) {
                return glancer_test::first_difference(shown, expected) < 0;
            },
            answer_timeout);
    }

  private:
    TempDir dir_;      // the FIFO and the files viewed
    std::string fifo_; // what the reference pane shows
    TmuxServer tmux_;  // killed before dir_ goes
    int fifo_fd_ = -1; // the FIFO's writing end, open for the bench's life
    int steps_ = 0;    // reference repaints shown so far
};

// What differs first between the viewer's screen and the reference, for a
// message; "" when nothing does.
std::string difference(const TmuxScreen& shown, const TmuxScreen& expected) {
    const int row = glancer_test::first_difference(shown, expected);
    if (row < 0) {
        return "";
    }
    return "first differing row " + std::to_string(row + 1) +
           "\n  viewer:  " + shown.row_dump(row) + "\n  repaint: " + expected.row_dump(row);
}

// A file to walk over and how many keys it gets.
struct WalkFile {
    std::string name;                      // the file's name in the temporary directory
    std::string bytes;                     // its contents
    int keys;                              // random keys
    std::vector<std::string> opening = {}; // keys typed before the random ones
};

// Lines of many widths, some longer than the line buffer.
std::string wide_lines() {
    std::string bytes;
    for (int number = 1; number <= 90; ++number) {
        bytes += glancer_test::sample_line(number, number * 37 % 620) + "\r\n";
    }
    return bytes;
}

// Lines with the left mark, the right mark, both, or neither.
std::string marked_lines() {
    std::string bytes;
    for (int number = 1; number <= 70; ++number) {
        std::string line = glancer_test::sample_line(number, 30 + number % 50);
        if (number % 3 == 0) {
            line[10] = viewer::left_mark;
        }
        if (number % 5 == 0) {
            line[20] = viewer::right_mark;
        }
        bytes += line + "\r\n";
    }
    return bytes;
}

// The seed of the walks: GLANCER_WALK_SEED, or the default.
unsigned walk_seed() {
    const char* given = std::getenv("GLANCER_WALK_SEED");
    return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                            : default_seed;
}

class TmuxWalk : public testing::TestWithParam<TermCase> {};

TEST_P(TmuxWalk, EveryKeyShowsWhatAFullRepaintShows) {
    const TermCase& term = GetParam();
    const pc::posix::DisplayChoice choice = display_for(term);
    const unsigned seed = walk_seed();
    Bench bench;
    const std::vector<WalkFile> files = {
        {"sample.txt",
         read_file(std::string(GLANCER_SOURCE_DIR) + "/examples/sample.txt"),
         40,
         {"Down", "1", "End", "Up"}},
        {"long.txt", glancer_test::lines_file(long_file_lines, 60), 40},
        {"wide.txt", wide_lines(), 30},
        {"marked.txt", marked_lines(), 30},
        {"twelve.txt", glancer_test::lines_file(12, 50), 20},
        {"thirteen.txt", glancer_test::lines_file(13, 50), 20},
    };
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(walk_keys) - 1);
    int session_number = 0;
    for (const WalkFile& file : files) {
        ASSERT_FALSE(file.bytes.empty()) << file.name;
        const std::string path = bench.dir().write(file.name, file.bytes);
        const std::string session = "viewer" + std::to_string(++session_number);
        bench.tmux().start(session, {binary, path}, screen_rows, screen_columns,
                           viewer_environment(term));
        Oracle oracle(path, choice);
        std::string keys_so_far;
        auto check = [&](const std::string& when) {
            const TmuxScreen expected = bench.reference(oracle.repaint());
            const TmuxScreen shown = bench.wait_for(session, expected);
            const std::string differs = difference(shown, expected);
            EXPECT_EQ(differs, "")
                << "TERM " << term.term << " (" << term.label << "), seed " << seed << ", file "
                << file.name << ", " << when << ", keys so far:" << keys_so_far;
            return differs.empty();
        };
        if (!check("at start")) {
            continue;
        }
        bool same = true;
        const int key_count = static_cast<int>(file.opening.size()) + file.keys;
        for (int n = 0; n < key_count && same; ++n) {
            const Key& key = n < static_cast<int>(file.opening.size())
                                 ? key_named(file.opening[static_cast<std::size_t>(n)])
                                 : walk_keys[pick(random)];
            keys_so_far += std::string(" ") + key.name;
            bench.tmux().send_keys(session, {key.name});
            oracle.key(key.code);
            same = check("after key " + std::to_string(n + 1));
        }
        if (same) {
            // Once the viewer rests, nothing late can change the screen.
            const pid_t viewer = std::stoi(bench.tmux().display(session, "#{pane_pid}"));
            EXPECT_TRUE(wait_at_rest(viewer)) << file.name;
            check("once the viewer rests after the last key");
        }
        bench.tmux().send_keys(session, {"Escape"});
        EXPECT_TRUE(bench.tmux().wait_ended(session)) << file.name << ": Escape did not end it";
    }
}

INSTANTIATE_TEST_SUITE_P(EachTerminalType, TmuxWalk, testing::ValuesIn(term_cases),
                         [](const testing::TestParamInfo<TermCase>& info) {
                             return std::string(info.param.label);
                         });

TEST(InTmux, SampleDownOneEndShowsTheLastLinesNumber) {
    TmuxServer tmux;
    const std::string path = std::string(GLANCER_SOURCE_DIR) + "/examples/sample.txt";
    tmux.start("viewer", {binary, path}, screen_rows, screen_columns);
    ASSERT_NE(
        tmux.wait_for_text("viewer", "Line:  1 ", 0, answer_timeout).row_text(0).find("Line:  1 "),
        std::string::npos);
    tmux.send_keys("viewer", {"Down"});
    tmux.wait_for_text("viewer", "Line:  2 ", 0, answer_timeout);
    tmux.send_keys("viewer", {"1"});
    tmux.wait_for_text("viewer", "Line:  51 ", 0, answer_timeout);
    tmux.send_keys("viewer", {"End"});
    const TmuxScreen shown = tmux.wait_for_text("viewer", "Line:  489 ", 0, answer_timeout);
    EXPECT_NE(shown.row_text(0).find("Line:  489 "), std::string::npos)
        << "keys Down 1 End; row 1: " << shown.row_text(0) << "\nrow 2: " << shown.row_text(1);
}

TEST(InTmux, StatusRowOnTwentyFourRowsAndEveryRowAfterAResize) {
    const TermCase term = term_cases[0];
    Bench bench;
    const std::string path = bench.dir().write("view.txt", glancer_test::lines_file(100, 50));
    bench.tmux().start("viewer", {binary, path}, 24, screen_columns, viewer_environment(term));
    const TmuxScreen small = bench.tmux().wait_for_text("viewer", "ESC=Quit", 23, answer_timeout);
    ASSERT_EQ(small.rows, 24);
    EXPECT_NE(small.row_text(23).find("ESC=Quit"), std::string::npos)
        << "row 24: " << small.row_text(23);
    EXPECT_NE(small.row_text(0).find("Line:"), std::string::npos) << "row 1: " << small.row_text(0);

    bench.tmux().resize("viewer", screen_rows, screen_columns);
    const Oracle oracle(path, display_for(term));
    const TmuxScreen expected = bench.reference(oracle.repaint());
    const TmuxScreen shown = bench.wait_for("viewer", expected);
    EXPECT_EQ(difference(shown, expected), "") << "after the resize to 80x25";
}

// Started on a terminal narrower than the PC's screen, the viewer still
// draws all 80 columns: the narrow terminal shows their left part, and once
// it is widened the next key's screen is whole, the header's name and the
// rows' ends too.
TEST(InTmux, ANarrowStartShowsEveryColumnOnceWidened) {
    constexpr int narrow_columns = 60;
    const TermCase term = term_cases[0];
    Bench bench;
    const std::string path = bench.dir().write("view.txt", glancer_test::lines_file(100, 200));
    bench.tmux().start("viewer", {binary, path}, screen_rows, narrow_columns,
                       viewer_environment(term));
    Oracle oracle(path, display_for(term));
    const TmuxScreen full = bench.reference(oracle.repaint());
    TmuxScreen left = full;
    left.columns = narrow_columns;
    left.cells.clear();
    for (int row = 0; row < full.rows; ++row) {
        for (int column = 0; column < narrow_columns; ++column) {
            left.cells.push_back(full.at(row, column));
        }
    }
    const TmuxScreen narrow = bench.wait_for("viewer", left);
    EXPECT_EQ(difference(narrow, left), "") << "at 60 columns";

    bench.tmux().resize("viewer", screen_rows, screen_columns);
    bench.tmux().send_keys("viewer", {"Down"});
    oracle.key(viewer::key_down);
    const TmuxScreen expected = bench.reference(oracle.repaint());
    const TmuxScreen shown = bench.wait_for("viewer", expected);
    EXPECT_EQ(difference(shown, expected), "") << "widened to 80 columns, then Down";
}

TEST(InTmux, ControlBytesInTheFileNameShowAsGlyphs) {
    const TermCase term = term_cases[0];
    Bench bench;
    const std::string text = glancer_test::lines_file(40, 50);
    const std::string odd = bench.dir().write("a\nb\rc\x1b"
                                              "d.txt",
                                              text);
    const std::string plain = bench.dir().write("abcd.txt", text);
    bench.tmux().start("viewer", {binary, odd}, screen_rows, screen_columns,
                       viewer_environment(term));
    // Below the header, the screen is the one a plain name gives.
    const Oracle oracle(plain, display_for(term));
    const TmuxScreen expected = bench.reference(oracle.repaint());
    // The screen with the header taken from the plain name's, so that the
    // rows below it are compared alone.
    auto below_header = [&](TmuxScreen screen) {
        for (int column = 0; column < screen_columns; ++column) {
            screen.cells[static_cast<std::size_t>(column)] = expected.at(0, column);
        }
        return screen;
    };
    const TmuxScreen shown = bench.tmux().wait_until(
        "viewer",
        [&](const TmuxScreen& screen) {
            return screen.row_text(0).find("A◙B♪C←D.TXT") != std::string::npos &&
                   glancer_test::first_difference(below_header(screen), expected) < 0;
        },
        answer_timeout);
    EXPECT_NE(shown.row_text(0).find("A◙B♪C←D.TXT"), std::string::npos)
        << "row 1: " << shown.row_text(0);
    const TmuxScreen below = below_header(shown);
    EXPECT_EQ(difference(below, expected), "") << "below the header";
}

// A terminal that cannot move its cursor, and one that moves it only by
// other sequences than the presenter's, are sent nothing and left as found.
TEST(TerminalType, NoAnsiCursorAddressIsNoScreen) {
    for (const char* term : {"TERM=dumb", "TERM=vt52"}) {
        SCOPED_TRACE(term);
        TempDir dir;
        const std::string path = dir.write("view.txt", "text\r\n");
        const std::string errors = dir.path() + "/errors";
        // Standard error to a file, so that anything on the terminal is the
        // program's own doing.
        PtyOptions options;
        options.environment = {term};
        PtySession session({"/bin/sh", "-c", "exec \"$0\" \"$1\" 2>\"$2\"", binary, path, errors},
                           options);
        const termios before = session.initial_settings();
        EXPECT_EQ(session.wait_exit(std::chrono::seconds(3)), 1);
        EXPECT_EQ(session.output(), "");
        EXPECT_EQ(read_file(errors), "Can't open terminal\n");
        expect_same_settings(before, session.terminal_settings());
    }
}

} // namespace
