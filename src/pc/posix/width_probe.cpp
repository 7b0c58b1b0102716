#include "pc/posix/width_probe.hpp"

#include <cstddef>
#include <string>

namespace pc::posix {

namespace {

// Two glyphs of ambiguous width from the PC's set, a line and a letter, as
// UTF-8: a terminal that draws either kind wide moves the cursor further.
constexpr std::string_view probe_glyphs = "\u2500\u03b1";
constexpr int probe_glyph_count = 2;

// The longest number of a row or column read from an answer.
constexpr std::size_t number_digits_max = 5;

// A whole answer found at a position: its length, row and column; length 0
// when there is none.
struct Report {
    std::size_t length = 0;
    int row = 0;
    int column = 0;
};

// Reads the digits of a number at position i; false when there are none or
// too many.
bool read_number(std::string_view bytes, std::size_t& i, int& value) {
    const std::size_t start = i;
    value = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
        if (i - start == number_digits_max) {
            return false;
        }
        value = value * 10 + (bytes[i] - '0');
        ++i;
    }
    return i > start;
}

// The answer that may start at position start: ESC [ row ; column R.
Report report_at(std::string_view bytes, std::size_t start) {
    Report report;
    std::size_t i = start;
    auto expect = [&](char c) { return i < bytes.size() && bytes[i++] == c; };
    if (expect('\x1b') && expect('[') && read_number(bytes, i, report.row) && expect(';') &&
        read_number(bytes, i, report.column) && expect('R')) {
        report.length = i - start;
    }
    return report;
}

} // namespace

std::string width_probe(std::string_view ask_cursor) {
    std::string bytes = "\x1b[" + std::to_string(width_probe_row) + ";1H";
    bytes += probe_glyphs;
    bytes += ask_cursor;
    return bytes;
}

int take_cursor_report(std::string& bytes) {
    for (std::size_t start = bytes.find('\x1b'); start != std::string::npos;
         start = bytes.find('\x1b', start + 1)) {
        const Report report = report_at(bytes, start);
        if (report.length > 0 && report.row == width_probe_row) {
            bytes.erase(start, report.length);
            return report.column;
        }
    }
    return 0;
}

bool drawn_wide(int column) {
    return column > 1 + probe_glyph_count;
}

} // namespace pc::posix
