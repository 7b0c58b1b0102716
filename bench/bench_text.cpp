#include "bench_text.hpp"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace glancer_bench {

namespace {

constexpr std::string_view line_end = "\r\n";
// Lines gathered before each write to the file.
constexpr std::size_t write_chunk_bytes = 1 << 20;

// Words of different lengths, so that the columns of a line's words move
// from line to line.
constexpr std::array<std::string_view, 32> words = {
    "the",   "viewer",  "reads",  "a",      "file",    "of",      "plain",  "text",
    "into",  "memory",  "and",    "shows",  "it",      "one",     "screen", "at",
    "time",  "lines",   "scroll", "up",     "down",    "columns", "move",   "left",
    "right", "quickly", "while",  "nobody", "watches", "nothing", "waits",  "here",
};

// A well-mixed 64-bit number for a seed: the same seed always gives the
// same number.
std::uint64_t mix(std::uint64_t seed) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

} // namespace

std::string text_line(std::int64_t number, int width) {
    const auto length = static_cast<std::size_t>(width < 0 ? 0 : width);
    std::string line = std::to_string(number) + ' ';
    std::uint64_t state = mix(static_cast<std::uint64_t>(number));
    while (line.size() < length) {
        state = mix(state);
        line += words[state % words.size()];
        line += ' ';
    }
    line.resize(length);
    return line;
}

void write_text_file(const std::string& path, std::int64_t count, int width) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk;
    for (std::int64_t number = 1; number <= count && out; ++number) {
        chunk += text_line(number, width);
        chunk += line_end;
        if (chunk.size() >= write_chunk_bytes) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace glancer_bench
