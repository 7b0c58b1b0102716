#pragma once
// Generated text files for tests: numbered lines that show at a glance
// which line and which column a screen is showing.

#include <string>
#include <string_view>

namespace glancer_test {

// Line `number` (from 1) as `length` characters: the number, a space, then
// for every further column c (0-based) the letter 'a' + c % 26, so a line
// shifted sideways still shows where it starts. A length shorter than the
// number cuts the number.
std::string sample_line(int number, int length);

// `count` sample lines of `length` characters, each followed by line_end.
std::string lines_file(int count, int length, std::string_view line_end = "\r\n");

// Writes the bytes of lines_file(count, length, line_end) to path in one go.
// Throws std::runtime_error if the file cannot be written.
void write_lines_file(const std::string& path, int count, int length,
                      std::string_view line_end = "\r\n");

} // namespace glancer_test
