// The program run on the stand-in host: how often the screen reaches the
// console when keys are typed ahead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/stand_in_host.hpp"
#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/keyboard.hpp"
#include "viewer/layout.hpp"
#include "viewer/line_store.hpp"
#include "viewer/view_loop.hpp"

namespace {

// The text of a video row, characters only.
std::string row_text(const pc::Video& video, int row) {
    std::string text;
    for (int column = 0; column < video.columns; ++column) {
        text.push_back(static_cast<char>(video.at(row, column).character));
    }
    return text;
}

// A file of numbered lines, CR LF at each end; with none, a Ctrl-Z alone
// (the stand-in opens no file without bytes).
std::string numbered_lines(int count) {
    std::string bytes = count == 0 ? "\x1A" : "";
    for (int n = 1; n <= count; ++n) {
        bytes += "line " + std::to_string(n) + "\r\n";
    }
    return bytes;
}

// What the viewer leaves when it has run on the stand-in host's file
// until Escape: the lines it held, where it stood, and what it wrote to
// standard output (its bells).
struct ViewerRun {
    std::int16_t lines_held = 0;
    viewer::ViewState state;
    std::string output;
};

// Boots the machine and runs the viewer, as the main routine does, on the
// stand-in host's file.
ViewerRun run_viewer() {
    ViewerRun run;
    pc::boot();
    pc::dos::capture_stdout(&run.output);
    pc::dos::TextStream* file = pc::dos::open_text("a.txt");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) {
        pc::dos::capture_stdout(nullptr);
        return run;
    }
    char name[] = "a.txt";
    char buffer[viewer::line_buffer_bytes];
    const viewer::ColourScheme colours = viewer::choose_colours();
    const viewer::LineTable table{pc::dos::far_malloc(viewer::line_table_bytes)};
    viewer::draw_frame(name, colours, buffer);
    viewer::Loading loading{file};
    viewer::view_loop(run.state, table, loading, colours, buffer);
    pc::dos::capture_stdout(nullptr);
    run.lines_held = loading.line_count;
    pc::dos::close_text(file);
    pc::dos::release_far_memory();
    return run;
}

// The viewer run over a file of numbered lines until Escape: `ahead` is
// typed before it starts, and each rendering is followed by the next keys of
// `after` (Escape when there are none left). Returns the header row of each
// rendering, in order.
std::vector<std::string> headers_rendered(int lines, const std::vector<std::uint16_t>& ahead,
                                          const std::vector<std::uint16_t>& after = {}) {
    pc::reset_headless();
    stand_in::reset();
    stand_in::Host& host = stand_in::host();
    host.file = numbered_lines(lines);
    host.file_ready = true;
    host.typed = {ahead};
    std::vector<std::string> headers;
    host.during_render = [&](const pc::Video& video) {
        headers.push_back(row_text(video, 0));
        const std::size_t next = headers.size() - 1;
        host.typed.push_back({next < after.size() ? after[next] : pc::escape_keystroke});
    };
    // Should no rendering come, the viewer is ended all the same.
    int waits = 0;
    host.during_wait = [&] {
        if (++waits == 1000) {
            host.typed.push_back({pc::escape_keystroke});
        }
    };
    run_viewer();
    return headers;
}

TEST(Showing, KeysTypedAheadAreAllAppliedBeforeOneRendering) {
    // Whether the file is loaded whole before the Downs are taken or while
    // they are (more than one slice).
    const std::vector<std::uint16_t> downs(30, pc::keystroke(0x50, 0));
    for (const int lines : {200, 5000}) {
        const std::vector<std::string> headers = headers_rendered(lines, downs);
        ASSERT_EQ(headers.size(), 1u) << lines << " lines";
        EXPECT_EQ(headers[0].substr(0, 10), " Line:  31") << lines << " lines";
    }
}

TEST(Showing, AViewIsShownOnceWhileTheRestIsLoadedAndOnceForEachKeyAfter) {
    // No key typed ahead: the first view is rendered once while the rest of
    // the file is loaded (many slices), and each key typed after a showing
    // once more.
    const std::vector<std::string> headers =
        headers_rendered(5000, {}, {pc::keystroke(0x50, 0), pc::keystroke(0x4F, 0)});
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0].substr(0, 10), " Line:  1 ");
    EXPECT_EQ(headers[1].substr(0, 10), " Line:  2 ");
    EXPECT_EQ(headers[2].substr(0, 12), " Line:  4989");
}

TEST(Showing, EveryTurnDrawsTheViewAlsoWithNoLineToShow) {
    // An empty file: a Right moves only the column field, which is drawn.
    const std::vector<std::string> headers = headers_rendered(0, {pc::keystroke(0x4D, 0)});
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].substr(0, 27), " Line:  1         Col: 10  ");
}

// A file whose writer goes silent in the middle of its third line: the
// keys typed keep their order, and an Escape behind a Down that only more of
// the file could decide ends the reading; the Down and the Left are then
// taken with the two lines held (both ring the bell), and the Escape ends
// the viewing, without a wait for the file.
TEST(WaitingFile, AnEscapeBehindKeysThatWaitForTheFileEndsTheReading) {
    pc::reset_headless();
    stand_in::reset();
    stand_in::Host& host = stand_in::host();
    host.file = "line 1\r\nline 2\r\npartial";
    host.file_ready = true;
    host.file_silent_at_end = true;
    host.typed = {{pc::keystroke(0x50, 0), pc::keystroke(0x4B, 0), pc::escape_keystroke}};
    int waits = 0;
    host.during_wait = [&] {
        // Should the Escape wait behind the Down, the file ends at last.
        if (++waits == 100) {
            host.file_silent_at_end = false;
        }
    };
    const ViewerRun run = run_viewer();
    EXPECT_LT(waits, 100) << "the Escape waited behind the Down";
    EXPECT_EQ(run.lines_held, 2) << "the line being read is dropped";
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\a'), 2)
        << "Down and Left were taken";
    EXPECT_EQ(run.state.column_offset, 0);
}

} // namespace
