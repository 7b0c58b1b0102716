#include "pc/posix/width_probe.hpp"

#include <string>

namespace pc::posix {

namespace {

// Two glyphs of ambiguous width from the PC's set, a line and a letter, as
// UTF-8: a terminal that draws either kind wide moves the cursor further.
constexpr std::string_view probe_glyphs = "\u2500\u03b1";
constexpr int probe_glyph_count = 2;
// The cells a glyph drawn wide takes.
constexpr int wide_cells = 2;

} // namespace

std::string width_probe(std::string_view ask_cursor) {
    std::string bytes = "\x1b[" + std::to_string(width_probe_row) + ";1H";
    bytes += probe_glyphs;
    bytes += ask_cursor;
    return bytes;
}

AwaitedReport width_answer() {
    return {true, width_probe_row, 1 + probe_glyph_count, 1 + wide_cells * probe_glyph_count};
}

bool drawn_wide(int column) {
    return column > 1 + probe_glyph_count;
}

} // namespace pc::posix
