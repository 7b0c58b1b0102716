// Loading in the idle time against loading first: the same keys typed at
// start, while the file is still being loaded, and typed after the whole
// file is held give the same screens and the same bells, over seeded files
// and key sequences, from regular files and from a pipe whose writer pauses.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/keyboard.hpp"
#include "pc/machine.hpp"
#include "support/pty_session.hpp"
#include "viewer/layout.hpp"
#include "viewer/line_store.hpp"
#include "viewer/view_loop.hpp"

namespace {

using glancer_test::TempDir;

// A file of seeded lines: short and long (cut into pieces), empty, marked,
// with lone CRs and zero bytes, CR LF or LF ends, sometimes a Ctrl-Z or no
// last line end.
std::string seeded_file(std::mt19937& random, int lines) {
    std::string bytes;
    const bool bare_lf = random() % 4 == 0;
    for (int n = 1; n <= lines; ++n) {
        std::string line = std::to_string(n) + ' ';
        switch (random() % 16) {
        case 0:
            line.clear();
            break;
        case 1:
            line.append(499 + random() % 700, 'w'); // two or three pieces
            break;
        case 2:
            line += "\x11 left";
            break;
        case 3:
            line += "right \x10";
            break;
        case 4:
            line += "lone\rcr";
            break;
        case 5:
            line += std::string("zero\0byte", 9);
            break;
        default:
            line.append(random() % 90, static_cast<char>('a' + n % 26));
            break;
        }
        bytes += line;
        bytes += bare_lf ? "\n" : "\r\n";
    }
    switch (random() % 6) {
    case 0:
        bytes += "\x1A"
                 "after the end\r\n";
        break;
    case 1:
        bytes += "no line end";
        break;
    default:
        break;
    }
    return bytes;
}

// Line counts about the edges that matter: the margin, the view, a page and
// a view, the loading's slices, the line limit.
std::vector<int> line_counts() {
    const int slice = viewer::load_slice_lines;
    return {0,     1,    11, 12,        13,    23,        24,         35,        46,
            47,    48,   71, slice - 1, slice, slice + 1, slice + 30, 2 * slice, 3 * slice + 7,
            16249, 16300};
}

// The keystroke words of the keys the viewer acts on, and two it does not.
constexpr std::uint16_t keys_acted_on[] = {
    0x4800, 0x5000, 0x4900, 0x5100, 0x4700, 0x4F00, 0x4B00, 0x4D00,
    0x5000, 0x5100, 0x5100, 0x0231, 0x0635, 0x0A39, 0x3B00, 0x0B30,
};
constexpr std::uint16_t escape = 0x011B;

std::vector<std::uint16_t> seeded_keys(std::mt19937& random, bool with_escape) {
    std::vector<std::uint16_t> keys;
    const std::size_t count = 1 + random() % pc::keyboard_buffer_keys;
    for (std::size_t k = 0; k < count; ++k) {
        keys.push_back(keys_acted_on[random() % std::size(keys_acted_on)]);
    }
    if (with_escape && random() % 3 == 0) {
        keys.back() = escape;
    }
    return keys;
}

// The screen before a key is taken, and what stood behind it.
struct Turn {
    std::vector<pc::Cell> cells;
    viewer::ViewState state;
    std::int16_t held = 0;    // lines held when the screen was taken
    bool ended = false;       // the loading had ended then
    std::size_t bells = 0;    // bells rung before it, all told
    console::KeyCode key = 0; // the key taken next; 0 after the last
};

// The viewing loop over keys typed before it starts, a turn recorded as
// each key is taken and one after the last; the loading is then finished.
std::vector<Turn> walk(viewer::Loading& loading, viewer::LineTable table,
                       const std::vector<std::uint16_t>& keys) {
    std::string output;
    pc::dos::capture_stdout(&output);
    char name[] = "file.txt";
    char buffer[viewer::line_buffer_bytes];
    const viewer::ColourScheme colours = viewer::choose_colours();
    viewer::draw_frame(name, colours, buffer);
    for (const std::uint16_t word : keys) {
        EXPECT_TRUE(pc::keyboard_push(pc::machine().keyboard, word));
    }
    std::vector<Turn> turns;
    const auto record = [&](const viewer::ViewState& state, console::KeyCode key) {
        turns.push_back({pc::machine().video.cells, state, loading.line_count, loading.ended,
                         static_cast<std::size_t>(std::count(output.begin(), output.end(), '\a')),
                         key});
    };
    viewer::ViewState state;
    for (std::size_t k = 0;; ++k) {
        viewer::draw_view(state, table, loading.line_count, colours, buffer);
        if (k == keys.size()) {
            record(state, 0);
            break;
        }
        const console::KeyCode key = viewer::next_key(state, table, loading, colours, buffer);
        record(state, key);
        if (!viewer::apply_key(state, key, loading.line_count)) {
            record(state, 0);
            break;
        }
    }
    if (!loading.ended) {
        loading.line_count = viewer::load_lines(*loading.file, table, buffer, loading.line_count);
        loading.ended = true;
    }
    pc::dos::capture_stdout(nullptr);
    return turns;
}

// Writes bytes into a FIFO in seeded pieces, pausing between some of them,
// so that the reader finds it empty now and then.
void write_slowly(const std::string& path, const std::string& bytes, unsigned seed) {
    // A reader that stopped early makes the writes fail, never the process end.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    const int descriptor = ::open(path.c_str(), O_WRONLY);
    if (descriptor < 0) {
        return;
    }
    std::mt19937 random(seed);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1 + random() % 3000);
        const ssize_t written = ::write(descriptor, bytes.data() + at, piece);
        if (written <= 0) {
            break;
        }
        at += static_cast<std::size_t>(written);
        if (random() % 3 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        }
    }
    ::close(descriptor);
}

// One differential case: the file read whole first, then the same keys
// typed at start against the file read as the keys are taken.
void check_case(const std::string& bytes, const std::vector<std::uint16_t>& keys,
                std::size_t buffer_bytes, bool from_pipe, unsigned seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(bytes.size()) +
                 " bytes, buffer " + std::to_string(buffer_bytes) +
                 (from_pipe ? ", from a pipe" : ""));
    pc::reset_headless();
    TempDir dir;
    const std::string path = dir.write("file.txt", bytes);
    char buffer[viewer::line_buffer_bytes];

    pc::dos::TextStream* whole_file = pc::dos::open_text(path.c_str(), buffer_bytes);
    ASSERT_NE(whole_file, nullptr);
    const viewer::LineTable whole_table{pc::dos::far_malloc(viewer::line_table_bytes)};
    viewer::Loading whole{whole_file};
    whole.line_count = viewer::load_lines(*whole_file, whole_table, buffer);
    whole.ended = true;
    const std::vector<Turn> after_load = walk(whole, whole_table, keys);

    pc::machine().keyboard = pc::Keyboard{};
    std::string source = path;
    // Joined once the loading is over, and on every way out of the case.
    struct Writer {
        std::thread thread;
        void join() {
            if (thread.joinable()) {
                thread.join();
            }
        }
        ~Writer() { join(); }
    } writer;
    if (from_pipe) {
        source = dir.path() + "/pipe";
        ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
        writer.thread = std::thread(write_slowly, source, bytes, seed);
    }
    pc::dos::TextStream* file = pc::dos::open_text(source.c_str(), buffer_bytes);
    ASSERT_NE(file, nullptr);
    const viewer::LineTable table{pc::dos::far_malloc(viewer::line_table_bytes)};
    viewer::Loading loading{file};
    const std::vector<Turn> at_start = walk(loading, table, keys);
    // The loading may stop at the line limit with the writer still writing.
    pc::dos::close_text(file);
    writer.join();

    EXPECT_EQ(loading.line_count, whole.line_count);
    for (std::int16_t i = 0; i < std::min(loading.line_count, whole.line_count); ++i) {
        ASSERT_STREQ(viewer::line_text(table, i), viewer::line_text(whole_table, i)) << i;
    }
    ASSERT_EQ(at_start.size(), after_load.size());
    const viewer::ColourScheme colours = viewer::choose_colours();
    for (std::size_t t = 0; t < at_start.size(); ++t) {
        const Turn& got = at_start[t];
        const Turn& want = after_load[t];
        SCOPED_TRACE("turn " + std::to_string(t));
        EXPECT_EQ(got.key, want.key);
        EXPECT_EQ(got.bells, want.bells);
        EXPECT_EQ(got.state.top_line, want.state.top_line);
        EXPECT_EQ(got.state.column_offset, want.state.column_offset);
        const bool view_held = got.ended || got.held >= got.state.top_line + viewer::body_rows;
        if (view_held) {
            EXPECT_TRUE(got.cells == want.cells);
            continue;
        }
        // Only a source that has to be waited for shows a view before its
        // rows are held, and only the first view, before any key that moves
        // down: it shows the lines held, and blank rows below.
        EXPECT_TRUE(from_pipe);
        EXPECT_EQ(got.state.top_line, 0);
        viewer::draw_view(got.state, whole_table, got.held, colours, buffer);
        EXPECT_TRUE(got.cells == pc::machine().video.cells);
    }
    pc::dos::close_text(whole_file);
    pc::dos::release_far_memory();
}

TEST(IdleLoading, KeysTypedAtStartGiveTheScreensOfTheWholeFile) {
    unsigned seed = 1;
    for (const int lines : line_counts()) {
        for (int round = 0; round < 4; ++round, ++seed) {
            std::mt19937 random(seed);
            const std::string bytes = seeded_file(random, lines);
            const std::size_t buffers[] = {512, 4096, pc::dos::default_stream_buffer_bytes};
            check_case(bytes, seeded_keys(random, true), buffers[round % 3], false, seed);
        }
    }
}

TEST(IdleLoading, APipeThatPausesGivesTheSameScreens) {
    unsigned seed = 1000;
    for (const int lines : line_counts()) {
        for (int round = 0; round < 2; ++round, ++seed) {
            std::mt19937 random(seed);
            const std::string bytes = seeded_file(random, lines);
            check_case(bytes, seeded_keys(random, false), round == 0 ? 512 : 4096, true, seed);
        }
    }
}

// Which keys the lines held decide, before the loading has ended.
TEST(IdleLoading, KeysWaitForTheLinesThatDecideThem) {
    struct Case {
        const char* name;
        std::int16_t held;
        std::int16_t top_line;
        console::KeyCode key;
        bool decided;
    };
    const Case cases[] = {
        {"Up at once", 0, 0, viewer::key_up, true},
        {"Page Up at once", 30, 5, viewer::key_page_up, true},
        {"Home at once", 0, 0, viewer::key_home, true},
        {"Left at once", 0, 0, viewer::key_left, true},
        {"Right at once", 0, 0, viewer::key_right, true},
        {"Escape at once", 0, 0, viewer::key_escape, true},
        {"a key not acted on at once", 0, 0, 0xBB, true},
        {"Down with its new view held", 24, 0, viewer::key_down, true},
        {"Down one line short", 23, 0, viewer::key_down, false},
        {"Page Down with its new view held", 57, 10, viewer::key_page_down, true},
        {"Page Down one line short", 56, 10, viewer::key_page_down, false},
        {"End before the end", 16000, 0, viewer::key_end, false},
        {"digit before the end", 16000, 0, viewer::key_digit_1, false},
        {"digit 9 before the end", 16000, 0, viewer::key_digit_9, false},
    };
    for (const Case& c : cases) {
        viewer::Loading loading{nullptr, c.held, false};
        viewer::ViewState state{c.top_line, 0};
        EXPECT_EQ(viewer::key_decided(state, c.key, loading), c.decided) << c.name;
        loading.ended = true;
        EXPECT_TRUE(viewer::key_decided(state, c.key, loading)) << c.name;
    }
}

} // namespace

// One slice of the idle-time loading reads at most 1,024 lines and stops at
// the line that brings it to 32 KB of text, so that a key typed meanwhile
// waits for no more reading than that, whatever the lines' length.
TEST(IdleLoading, ASliceIsBoundedInLinesAndInCharacters) {
    struct Case {
        const char* name;
        int lines; // in the file
        int width; // characters of each line
        std::int16_t wanted;
        std::vector<std::int16_t> slices; // lines held after each slice
        bool ended;                       // the loading has ended after the last
    };
    const Case cases[] = {
        {"short lines, by lines", 2500, 10, INT16_MAX, {1024, 2048, 2500}, true},
        {"the longest lines, by characters", 200, 499, INT16_MAX, {66, 132, 198, 200}, true},
        {"lines of 80, by characters", 1000, 80, INT16_MAX, {410, 820, 1000}, true},
        {"the first view's rows", 2500, 10, 23, {23, 23}, false},
    };
    for (const Case& c : cases) {
        pc::reset_headless();
        TempDir dir;
        std::string bytes;
        for (int n = 0; n < c.lines; ++n) {
            bytes += std::string(static_cast<std::size_t>(c.width), 'x') + "\r\n";
        }
        pc::dos::TextStream* file = pc::dos::open_text(dir.write("f.txt", bytes).c_str());
        ASSERT_NE(file, nullptr);
        const viewer::LineTable table{pc::dos::far_malloc(viewer::line_table_bytes)};
        viewer::Loading loading{file};
        char buffer[viewer::line_buffer_bytes];
        for (const std::int16_t held : c.slices) {
            EXPECT_TRUE(viewer::load_ready_lines(loading, table, c.wanted, buffer));
            EXPECT_EQ(loading.line_count, held) << c.name;
        }
        EXPECT_EQ(loading.ended, c.ended) << c.name;
        pc::dos::close_text(file);
        pc::dos::release_far_memory();
    }
}
