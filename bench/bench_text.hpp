#pragma once
// Text for the benchmarks: numbered lines of words that change from line to
// line and from column to column, as prose does, so that a presenter that
// writes only what changed gains no more from them than it would from a
// real file.

#include <cstdint>
#include <string>

namespace glancer_bench {

// Line `number` (from 1) as exactly `width` characters: the number, a blank,
// then words chosen by the line number and separated by blanks, the last one
// cut at the width.
std::string text_line(std::int64_t number, int width);

// Writes `count` such lines, each ending CR LF, to path. Throws
// std::runtime_error if the file cannot be written.
void write_text_file(const std::string& path, std::int64_t count, int width);

} // namespace glancer_bench
