// The line store loading a whole file from disk: as many lines as the line
// table holds (16,249), of 80 characters (1.3 MB) and of 499 characters, the
// longest line the store keeps whole (8.1 MB); and, apart, the two parts of
// it that the program's own work does not set: reading the file, and the
// far memory's fresh pages.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "bench_text.hpp"
#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/host.hpp"
#include "pc/machine.hpp"
#include "viewer/line_store.hpp"
#include "viewer/view_loop.hpp"

namespace {

constexpr int narrow_line = 80;
constexpr int wide_line = static_cast<int>(viewer::line_buffer_characters);
// Blocks from this size on are mapped afresh for each request and unmapped
// when freed, as in a process that has just started.
constexpr int fresh_mapping_bytes = 128 * 1024;

// A file of numbered lines of text of one width, ending CR LF, removed at
// the end.
class LinesFile {
  public:
    // Writes `count` lines of `width` characters to a new temporary file.
    LinesFile(int count, int width) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "glancer-bench-XXXXXX").string();
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0) {
            throw std::runtime_error("cannot make a temporary file");
        }
        ::close(descriptor);
        path_ = pattern;
        glancer_bench::write_text_file(path_, count, width);
        bytes_ = std::filesystem::file_size(path_);
    }
    // Removes the file.
    ~LinesFile() {
        std::error_code ignored; // a leftover temporary file harms nothing
        std::filesystem::remove(path_, ignored);
    }
    LinesFile(const LinesFile&) = delete;
    LinesFile& operator=(const LinesFile&) = delete;

    const std::string& path() const { return path_; }
    std::uintmax_t bytes() const { return bytes_; }

  private:
    std::string path_;
    std::uintmax_t bytes_ = 0;
};

// Opens the file and loads every line of it into a fresh line store, as the
// program does at start; the far memory is given back between iterations.
// Far memory comes in fresh pages every time, so the cost of first touching
// them counts as it does when the program starts: without that, the C
// library keeps the freed chunks and later iterations reuse warm pages.
void bench_load_lines(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    ::mallopt(M_MMAP_THRESHOLD, fresh_mapping_bytes);
    pc::reset_headless();
    const std::int16_t lines = viewer::line_limit();
    const LinesFile file(lines, width);
    char line_buffer[viewer::line_buffer_bytes];
    std::int16_t loaded = 0;
    for (auto _ : state) {
        pc::dos::TextStream* stream = pc::dos::open_text(file.path().c_str());
        if (stream == nullptr) {
            state.SkipWithError("the file cannot be opened");
            break;
        }
        const viewer::LineTable table{pc::dos::far_malloc(viewer::line_table_bytes)};
        loaded = viewer::load_lines(*stream, table, line_buffer);
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        pc::reset_headless(); // closes the stream
        pc::dos::release_far_memory();
        state.ResumeTiming();
    }
    if (loaded != lines) {
        state.SkipWithError("the store did not hold every line");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes()));
    state.counters["lines"] = loaded;
    state.counters["file_bytes"] = static_cast<double>(file.bytes());
    pc::reset_headless();
    pc::dos::release_far_memory();
}

// The loading as the viewing loop does it while no key waits: slice after
// slice, each bounded in lines and in characters, from a fresh store.
// Reports the longest slice, which is how long a key typed meanwhile may
// wait for the keyboard to be looked at again, and the number of slices.
void bench_load_slices(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    ::mallopt(M_MMAP_THRESHOLD, fresh_mapping_bytes);
    pc::reset_headless();
    const std::int16_t lines = viewer::line_limit();
    const LinesFile file(lines, width);
    char line_buffer[viewer::line_buffer_bytes];
    double longest_ms = 0;
    int slices = 0;
    for (auto _ : state) {
        pc::dos::TextStream* stream = pc::dos::open_text(file.path().c_str());
        if (stream == nullptr) {
            state.SkipWithError("the file cannot be opened");
            break;
        }
        const viewer::LineTable table{pc::dos::far_malloc(viewer::line_table_bytes)};
        viewer::Loading loading{stream};
        for (slices = 0; !loading.ended; ++slices) {
            const auto start = std::chrono::steady_clock::now();
            viewer::load_ready_lines(loading, table, lines, line_buffer);
            if (loading.line_count == lines) {
                loading.ended = true; // the table is full: nothing more is read
            }
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            longest_ms = std::max(longest_ms, took.count());
        }
        benchmark::DoNotOptimize(loading.line_count);
        state.PauseTiming();
        pc::reset_headless(); // closes the stream
        pc::dos::release_far_memory();
        state.ResumeTiming();
    }
    state.counters["longest_slice_ms"] = longest_ms;
    state.counters["slices"] = slices;
    pc::reset_headless();
    pc::dos::release_far_memory();
}

// The part of a load that is reading: the whole file through a buffer of
// the stream's size, from the page cache, with nothing done to the bytes.
void bench_read_file(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    pc::reset_headless();
    const LinesFile file(viewer::line_limit(), width);
    const std::unique_ptr<char[]> buffer(new char[pc::dos::default_stream_buffer_bytes]);
    for (auto _ : state) {
        const int descriptor = pc::host::open_read_only(file.path().c_str());
        if (descriptor < 0) {
            state.SkipWithError("the file cannot be opened");
            return;
        }
        while (pc::host::read_file(descriptor, buffer.get(), pc::dos::default_stream_buffer_bytes) >
               0) {
        }
        pc::host::close_file(descriptor);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes()));
}

// The part of a load that is far memory: the table and a block for each of
// the lines, in fresh pages, nothing written to them.
void bench_far_memory(benchmark::State& state) {
    const auto width = static_cast<std::size_t>(state.range(0));
    const std::int16_t lines = viewer::line_limit();
    pc::reset_headless();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pc::dos::far_malloc(viewer::line_table_bytes));
        for (std::int16_t i = 0; i < lines; ++i) {
            benchmark::DoNotOptimize(pc::dos::far_malloc(width + 1));
        }
        state.PauseTiming();
        pc::dos::release_far_memory();
        state.ResumeTiming();
    }
}

// Each load benchmark runs on the narrow and the wide file, timed in ms.
void on_both_widths(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("width")->Arg(narrow_line)->Arg(wide_line)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(bench_load_lines)->Apply(on_both_widths);
BENCHMARK(bench_load_slices)->Apply(on_both_widths);
BENCHMARK(bench_read_file)->Apply(on_both_widths);
BENCHMARK(bench_far_memory)->Apply(on_both_widths);
