// Drives the presenter with any sequence of changes to the video memory,
// terminal sizes, resizes and terminal abilities, and feeds every byte it
// writes into a small strict terminal (relative moves stop at the scroll
// margins, setting a region homes the cursor, a glyph in the last column
// waits to wrap; lines scrolled in blank in the current background or, as
// kitty has them, in the terminal's own colours). After each rendering the
// cursor must stand where the presenter believes it does, and the terminal
// must show exactly the video memory's glyphs where it shows the video
// memory and blanks elsewhere, look as a full repaint of the same video
// memory looks, and have been sent nothing but the presenter's own
// sequences (on a terminal that is not in UTF-8, no byte above 127).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"
#include "pc/code_page.hpp"
#include "pc/video.hpp"
#include "pc/vt/render.hpp"
#include "support/strict_terminal.hpp"

namespace {

// Operations taken from one input, so that a long input stays quick.
constexpr std::size_t most_operations = 64;
// Terminal sizes tried: around the PC's 80 x 25, small and large.
constexpr int terminal_rows_max = 60;
constexpr int terminal_columns_max = 140;
// Video memory sizes as the machine makes them.
constexpr int video_rows_min = 25;
constexpr int video_rows_span = 8;
constexpr int video_columns_min = 40;
constexpr int video_columns_span = 64;

enum class Operation : std::uint8_t {
    put_cells,   // a run of cells in one row
    fill_row,    // a whole row in one attribute
    shift_rows,  // a band of rows moved up or down, as a view scrolls
    resize,      // the terminal gets a new size
    invalidate,  // a resume: the terminal's contents are unknown
    move_cursor, // the cursor shown or hidden somewhere
    count,
};

// The presenter's abilities, taken from one byte.
pc::vt::DisplayCaps take_caps(fuzz::InputReader& input) {
    const std::uint8_t bits = fuzz::take_byte(input);
    pc::vt::DisplayCaps caps;
    caps.depth = static_cast<pc::vt::ColourDepth>(bits & 3);
    caps.back_colour_erase = (bits & 4) != 0;
    caps.scroll_region = (bits & 8) != 0;
    caps.scroll_many = (bits & 16) != 0;
    caps.absolute_column = (bits & 32) != 0;
    // A terminal that is not in UTF-8, with or without the line-drawing set.
    caps.utf8 = (bits & 64) == 0;
    if ((bits & 128) != 0) {
        for (const char byte : std::string_view("`afgjklmnqtuvwxyz{|}~0")) {
            caps.line_drawing.offered[static_cast<std::size_t>(byte)] = true;
        }
    }
    // In UTF-8 the same bit makes a terminal that draws glyphs of ambiguous
    // width two cells wide.
    caps.ambiguous_wide = caps.utf8 && (bits & 128) != 0;
    return caps;
}

// A terminal size from two bytes, at least 1 x 1.
void take_size(fuzz::InputReader& input, int& rows, int& columns) {
    rows = 1 + fuzz::take_byte(input) % terminal_rows_max;
    columns = 1 + fuzz::take_byte(input) % terminal_columns_max;
}

// Applies one change to the video memory or the terminal.
void apply(fuzz::InputReader& input, pc::Video& video, pc::vt::Shown& shown,
           glancer_test::StrictTerminal& terminal) {
    const auto operation =
        static_cast<Operation>(fuzz::take_byte(input) % static_cast<int>(Operation::count));
    const int rows = video.rows;
    const int columns = video.columns;
    switch (operation) {
    case Operation::put_cells: {
        const int row = fuzz::take_byte(input) % rows;
        int column = fuzz::take_byte(input) % columns;
        const int length = fuzz::take_byte(input) % 16;
        for (int i = 0; i < length && column < columns; ++i, ++column) {
            video.at(row, column) = {fuzz::take_byte(input), fuzz::take_byte(input)};
        }
        break;
    }
    case Operation::fill_row: {
        const int row = fuzz::take_byte(input) % rows;
        const std::uint8_t character = fuzz::take_byte(input);
        const std::uint8_t attribute = fuzz::take_byte(input);
        for (int column = 0; column < columns; ++column) {
            video.at(row, column) = {character, attribute};
        }
        break;
    }
    case Operation::shift_rows: {
        const int top = fuzz::take_byte(input) % rows;
        const int bottom = top + fuzz::take_byte(input) % (rows - top);
        const int shift = static_cast<std::int8_t>(fuzz::take_byte(input)) % 12;
        std::vector<pc::Cell> band(video.cells.begin() + top * columns,
                                   video.cells.begin() + (bottom + 1) * columns);
        for (int row = top; row <= bottom; ++row) {
            const int from = row + shift;
            for (int column = 0; column < columns; ++column) {
                video.at(row, column) =
                    from >= top && from <= bottom
                        ? band[static_cast<std::size_t>((from - top) * columns + column)]
                        : pc::Cell{};
            }
        }
        break;
    }
    case Operation::resize: {
        int new_rows = 0;
        int new_columns = 0;
        take_size(input, new_rows, new_columns);
        shown.rows = new_rows;
        shown.columns = new_columns;
        shown.valid = false;
        terminal.resize(new_rows, new_columns);
        break;
    }
    case Operation::invalidate:
        shown.valid = false;
        break;
    case Operation::move_cursor:
        video.cursor_visible = (fuzz::take_byte(input) & 1) != 0;
        video.cursor_row = static_cast<std::int16_t>(fuzz::take_byte(input) % rows);
        video.cursor_column = static_cast<std::int16_t>(fuzz::take_byte(input) % columns);
        break;
    case Operation::count:
        break;
    }
}

// The video memory's row shown on a terminal row, as the presenter shows
// it: the first rows, and on a terminal shorter than the PC screen that
// screen's last row at the bottom.
int source_row(const pc::Video& video, int terminal_rows, int row) {
    const int screen_last = std::min<int>(video.rows, pc::default_rows) - 1;
    if (terminal_rows <= screen_last && row == terminal_rows - 1) {
        return screen_last;
    }
    return row;
}

// Checks what the terminal shows against the video memory, and where the
// presenter believes the cursor stands against where it stands.
void check(const pc::Video& video, const pc::vt::DisplayCaps& caps,
           const std::array<char32_t, 256>& glyphs, const pc::vt::Shown& shown,
           const glancer_test::StrictTerminal& terminal) {
    fuzz::require(terminal.faults().empty(), "only the presenter's own sequences");
    if (shown.cursor_row >= 0 && shown.cursor_column >= 0) {
        fuzz::require(shown.cursor_row == terminal.cursor_row() &&
                          shown.cursor_column == terminal.cursor_column(),
                      "the cursor stands where the presenter believes");
    }
    for (int row = 0; row < terminal.rows(); ++row) {
        for (int column = 0; column < terminal.columns(); ++column) {
            const char32_t glyph = terminal.cell(row, column).glyph;
            if (row < video.rows && column < video.columns) {
                const int source = source_row(video, terminal.rows(), row);
                fuzz::require(glyph == glyphs[video.at(source, column).character],
                              "every cell shows its glyph");
            } else {
                fuzz::require(glyph == U' ', "blank past the video memory");
            }
        }
    }
    glancer_test::StrictTerminal repainted(terminal.rows(), terminal.columns(),
                                           caps.back_colour_erase, !caps.utf8);
    pc::vt::Shown fresh;
    fresh.rows = terminal.rows();
    fresh.columns = terminal.columns();
    std::string bytes;
    pc::vt::render(video, fresh, caps, bytes);
    if (caps.ambiguous_wide) {
        repainted.draw_ambiguous_wide();
    }
    if (terminal.scrolls_in_own_colours()) {
        repainted.scroll_in_own_colours();
    }
    repainted.feed(bytes);
    fuzz::require(glancer_test::strict_differences(terminal, repainted, 1).empty(),
                  "the terminal looks as a full repaint does");
    if (video.cursor_visible && terminal.cursor_visible()) {
        fuzz::require(terminal.cursor_row() == repainted.cursor_row() &&
                          terminal.cursor_column() == repainted.cursor_column(),
                      "the cursor stands where a full repaint puts it");
    }
    fuzz::require(terminal.cursor_visible() == repainted.cursor_visible(),
                  "the cursor shows as a full repaint shows it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader input{data, size, 0};
    const pc::vt::DisplayCaps caps = take_caps(input);
    const std::uint8_t mode_bits = fuzz::take_byte(input);
    const auto mode = (mode_bits & 1) != 0 ? pc::monochrome_text_mode : pc::colour_text_mode;
    const bool scroll_in_own_colours = (mode_bits & 2) != 0;
    const auto video_rows =
        static_cast<std::int16_t>(video_rows_min + fuzz::take_byte(input) % video_rows_span);
    const auto video_columns =
        static_cast<std::int16_t>(video_columns_min + fuzz::take_byte(input) % video_columns_span);
    pc::Video video = pc::make_video(video_rows, video_columns, mode);
    video.cursor_visible = false;
    int rows = 0;
    int columns = 0;
    take_size(input, rows, columns);
    pc::vt::Shown shown;
    shown.rows = rows;
    shown.columns = columns;
    glancer_test::StrictTerminal terminal(rows, columns, caps.back_colour_erase, !caps.utf8);
    if (caps.ambiguous_wide) {
        terminal.draw_ambiguous_wide();
    }
    if (scroll_in_own_colours) {
        terminal.scroll_in_own_colours();
    }
    const std::array<char32_t, 256> glyphs = pc::vt::glyphs_shown(caps, pc::default_code_page);
    std::string bytes;
    for (std::size_t step = 0; step < most_operations && !fuzz::input_ended(input); ++step) {
        apply(input, video, shown, terminal);
        bytes.clear();
        pc::vt::render(video, shown, caps, bytes);
        if (!caps.utf8) {
            for (const char byte : bytes) {
                fuzz::require(static_cast<unsigned char>(byte) < 0x80,
                              "no byte above 127 on a 7-bit terminal");
            }
        }
        terminal.feed(bytes);
        check(video, caps, glyphs, shown, terminal);
    }
    return 0;
}
