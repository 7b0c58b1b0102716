// One turn of the viewing loop as the terminal sees it: a key moves the
// view, draw_view writes it into video memory, and the presenter turns it
// into the bytes that change what the terminal showed after the turn before.
// Reported in time and in bytes written per turn.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bench_text.hpp"
#include "console/keys.hpp"
#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/machine.hpp"
#include "pc/vt/render.hpp"
#include "viewer/layout.hpp"
#include "viewer/line_store.hpp"
#include "viewer/view_loop.hpp"
#include "viewer/view_state.hpp"

namespace {

constexpr int narrow_line = 80;
constexpr int wide_line = static_cast<int>(viewer::line_buffer_characters);

// What an xterm-256color terminal offers the presenter.
constexpr pc::vt::DisplayCaps xterm_caps{pc::vt::ColourDepth::indexed256, true, true};

// A full line table of numbered lines of text of one width, built straight
// in far memory.
struct Store {
    viewer::LineTable table;
    std::int16_t count = 0;

    // Fills the table with line_limit() lines of `width` characters.
    explicit Store(int width) : table{pc::dos::far_malloc(viewer::line_table_bytes)} {
        auto* slots = static_cast<pc::dos::FarPointer*>(pc::dos::far_memory(table.block));
        const std::int16_t lines = viewer::line_limit();
        for (count = 0; count < lines; ++count) {
            const std::string line = glancer_bench::text_line(count + 1, width);
            slots[count] = pc::dos::far_malloc(line.size() + 1);
            std::memcpy(pc::dos::far_memory(slots[count]), line.c_str(), line.size() + 1);
        }
    }
};

// Whether the key can be taken once more from this view and still move it
// over text, with no bell.
bool can_move(const viewer::ViewState& view, console::KeyCode key, std::int16_t line_count,
              int width) {
    const int highest = line_count - viewer::bottom_margin;
    switch (key) {
    case viewer::key_down:
        return view.top_line + 1 <= highest;
    case viewer::key_page_down:
        return view.top_line + viewer::page_step <= highest;
    case viewer::key_right:
        return view.column_offset + viewer::column_step < width;
    default:
        return false;
    }
}

// The screen of a running viewer: frame and view in video memory, and the
// record of what the terminal shows.
struct Viewer {
    Store store;
    viewer::ColourScheme colours;
    char file_name[16] = "bench.txt";
    char line_buffer[viewer::line_buffer_bytes];
    pc::vt::Shown shown;
    std::string out;

    // A viewer at the top of a store of this width, presented once in full,
    // on a machine just reset.
    explicit Viewer(int width) : store(width) {
        colours = viewer::choose_colours();
        shown.rows = viewer::screen_rows;
        shown.columns = viewer::screen_columns;
        viewer::draw_frame(file_name, colours, line_buffer);
        turn(viewer::ViewState{});
    }
    // Draws the view and presents it; gives the bytes written.
    std::size_t turn(const viewer::ViewState& view) {
        out.clear();
        viewer::draw_view(view, store.table, store.count, colours, line_buffer);
        pc::vt::render(pc::machine().video, shown, xterm_caps, out);
        benchmark::DoNotOptimize(out.data());
        return out.size();
    }
};

// Takes one key per iteration. When the key would leave the text, the view
// goes back to the top outside the timing.
void bench_turn(benchmark::State& state, console::KeyCode key) {
    const int width = static_cast<int>(state.range(0));
    pc::reset_headless();
    Viewer screen(width);
    viewer::ViewState view;
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (!can_move(view, key, screen.store.count, width)) {
            state.PauseTiming();
            view = viewer::ViewState{};
            screen.turn(view);
            state.ResumeTiming();
        }
        viewer::apply_key(view, key, screen.store.count);
        bytes += screen.turn(view);
    }
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    pc::dos::release_far_memory();
}

// A Down turn: the view moves one line.
void bench_down(benchmark::State& state) {
    bench_turn(state, viewer::key_down);
}

// A Page Down turn: the view moves 24 lines.
void bench_page_down(benchmark::State& state) {
    bench_turn(state, viewer::key_page_down);
}

// A Right turn: the view moves ten columns.
void bench_right(benchmark::State& state) {
    bench_turn(state, viewer::key_right);
}

// A showing of video memory as the terminal shows it already, as at every
// wait while nothing changed: the presenter's cost when it has nothing to
// write.
void bench_show_unchanged(benchmark::State& state) {
    pc::reset_headless();
    Viewer screen(narrow_line);
    std::size_t bytes = 0;
    for (auto _ : state) {
        screen.out.clear();
        pc::vt::render(pc::machine().video, screen.shown, xterm_caps, screen.out);
        benchmark::DoNotOptimize(screen.out.data());
        bytes += screen.out.size();
    }
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    pc::dos::release_far_memory();
}

// A showing after one row of text changed, as when a line from a slow
// source arrives in the view: one body row written with one of two lines
// in turn.
void bench_show_one_row(benchmark::State& state) {
    pc::reset_headless();
    Viewer screen(narrow_line);
    pc::Video& video = pc::machine().video;
    constexpr int changed_row = 12;
    const std::string lines[2] = {glancer_bench::text_line(1, narrow_line),
                                  glancer_bench::text_line(2, narrow_line)};
    std::size_t bytes = 0;
    int which = 0;
    for (auto _ : state) {
        const std::string& line = lines[which];
        which = 1 - which;
        for (int column = 0; column < video.columns; ++column) {
            video.at(changed_row, column).character =
                static_cast<std::uint8_t>(line[static_cast<std::size_t>(column)]);
        }
        screen.out.clear();
        pc::vt::render(video, screen.shown, xterm_caps, screen.out);
        benchmark::DoNotOptimize(screen.out.data());
        bytes += screen.out.size();
    }
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    pc::dos::release_far_memory();
}

} // namespace

BENCHMARK(bench_show_unchanged);
BENCHMARK(bench_show_one_row);
BENCHMARK(bench_down)->ArgName("width")->Arg(narrow_line)->Arg(wide_line);
BENCHMARK(bench_page_down)->ArgName("width")->Arg(narrow_line)->Arg(wide_line);
BENCHMARK(bench_right)->ArgName("width")->Arg(narrow_line)->Arg(wide_line);
