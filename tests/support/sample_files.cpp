#include "support/sample_files.hpp"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <stdexcept>

namespace glancer_test {

namespace {

// Letters in the column pattern that fills each line after its number.
constexpr int pattern_letters = 26;

// The column pattern alone, `length` characters.
std::string column_pattern(int length) {
    std::string pattern(static_cast<std::size_t>(std::max(length, 0)), ' ');
    for (std::size_t column = 0; column < pattern.size(); ++column) {
        pattern[column] = static_cast<char>('a' + column % pattern_letters);
    }
    return pattern;
}

// Puts the number and its space over the start of a line already holding
// the column pattern.
void stamp_number(std::string& line, int number) {
    const std::string prefix = std::to_string(number) + ' ';
    std::copy_n(prefix.begin(), std::min(prefix.size(), line.size()), line.begin());
}

} // namespace

std::string sample_line(int number, int length) {
    std::string line = column_pattern(length);
    stamp_number(line, number);
    return line;
}

std::string lines_file(int count, int length, std::string_view line_end) {
    const std::string pattern = column_pattern(length);
    std::string file;
    file.reserve(static_cast<std::size_t>(std::max(count, 0)) * (pattern.size() + line_end.size()));
    std::string line;
    for (int number = 1; number <= count; ++number) {
        line = pattern;
        stamp_number(line, number);
        file += line;
        file += line_end;
    }
    return file;
}

void write_lines_file(const std::string& path, int count, int length, std::string_view line_end) {
    const std::string bytes = lines_file(count, length, line_end);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    if (!stream) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace glancer_test
