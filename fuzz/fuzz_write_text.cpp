// Drives the ten text-screen operations with any sizes, windows, positions,
// colours and texts. Whatever comes, the window stays on the screen, the
// text position stays in the window, a write never touches a cell outside
// the window, and a write with wrapping off fills one row exactly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "pc/boot.hpp"
#include "pc/machine.hpp"
#include "pc/video.hpp"
#include "screen/text_screen.hpp"

namespace {

// Operations taken from one input, so that a long input stays quick.
constexpr std::size_t most_operations = 512;
// A value byte of 0xFF takes the next two bytes as a full 16-bit value;
// any other byte is the value itself, which covers every screen position.
constexpr std::uint8_t wide_value = 0xFF;

enum class Operation : std::uint8_t {
    set_text_window,
    set_wrapping,
    set_text_colour,
    set_background_colour,
    set_text_position,
    write_text,
    clear_screen,
    show_cursor,
    restore_video_mode,
    get_video_config,
    count,
};

// A number for an operation: mostly 0 to 254, sometimes any 16-bit value.
std::int16_t take_value(fuzz::InputReader& input) {
    const std::uint8_t byte = fuzz::take_byte(input);
    return byte == wide_value ? static_cast<std::int16_t>(fuzz::take_word(input)) : byte;
}

// The attribute byte that the current colours give: text colour in bits
// 0-3, background in bits 4-6, and a text colour from 16 up blinks.
std::uint8_t current_attribute(const pc::TextState& text) {
    return static_cast<std::uint8_t>((text.text_colour & 0x0F) | ((text.background & 0x07) << 4) |
                                     ((text.text_colour & 0x10) != 0 ? 0x80 : 0));
}

// Whether a 0-based screen cell lies inside the window.
bool in_window(const pc::TextState& text, int row, int column) {
    return row >= text.window_top - 1 && row < text.window_bottom &&
           column >= text.window_left - 1 && column < text.window_right;
}

// The window lies on the screen and the text position inside the window.
void check_state(const pc::Video& video) {
    const pc::TextState& text = video.text;
    fuzz::require(1 <= text.window_top && text.window_top <= text.window_bottom &&
                      text.window_bottom <= video.rows,
                  "the window's rows lie on the screen");
    fuzz::require(1 <= text.window_left && text.window_left <= text.window_right &&
                      text.window_right <= video.columns,
                  "the window's columns lie on the screen");
    fuzz::require(in_window(text, video.cursor_row, video.cursor_column),
                  "the text position lies inside the window");
    fuzz::require(video.cells.size() == static_cast<std::size_t>(video.rows * video.columns),
                  "the video memory keeps its size");
}

// Checks one write of text (as the operation sees it: up to its first zero)
// against the screen as it was before.
void check_write(const pc::Video& before, const pc::Video& after, const std::string& text) {
    const pc::TextState& state = before.text;
    const std::uint8_t attribute = current_attribute(state);
    const bool has_line_feed = text.find('\n') != std::string::npos;
    std::array<bool, 256> in_text{};
    for (const char byte : text) {
        in_text[static_cast<std::uint8_t>(byte)] = true;
    }
    for (int row = 0; row < before.rows; ++row) {
        for (int column = 0; column < before.columns; ++column) {
            const pc::Cell& old_cell = before.at(row, column);
            const pc::Cell& new_cell = after.at(row, column);
            if (!in_window(state, row, column)) {
                fuzz::require(new_cell == old_cell, "a write leaves cells outside the window");
            } else if (!has_line_feed && new_cell != old_cell) {
                // Without a line feed nothing scrolls: every cell that
                // changed holds a byte of the text in the current colours.
                fuzz::require(new_cell.attribute == attribute && in_text[new_cell.character],
                              "a changed cell holds a byte of the text in the current colours");
            }
        }
    }
    if (state.wrapping || text.find_first_of("\r\n") != std::string::npos) {
        return;
    }
    // Wrapping off, no CR or LF: the bytes go on the row from the position
    // and are cut at the window's right column, where the position stays.
    // Once there, every further byte is dropped.
    const int row = before.cursor_row;
    const int start = before.cursor_column;
    const int right = state.window_right; // one past the last column, 0-based
    const int length = static_cast<int>(text.size());
    if (state.at_edge) {
        fuzz::require(after.cells == before.cells, "at the window's edge bytes are dropped");
        fuzz::require(after.cursor_column == start && after.cursor_row == row,
                      "at the window's edge the position stays");
        return;
    }
    for (int column = 0; column < before.columns; ++column) {
        const bool written = column >= start && column < start + length && column < right;
        const pc::Cell expected =
            written ? pc::Cell{static_cast<std::uint8_t>(
                                   text[static_cast<std::size_t>(column - start)]),
                               attribute}
                    : before.at(row, column);
        fuzz::require(after.at(row, column) == expected,
                      "with wrapping off the text fills its row up to the right column");
    }
    const bool reached_edge = start + length >= right;
    fuzz::require(after.cursor_row == row, "with wrapping off the row stays");
    fuzz::require(after.cursor_column == (reached_edge ? right - 1 : start + length),
                  "with wrapping off the position follows the text up to the right column");
    fuzz::require(after.text.at_edge == reached_edge,
                  "reaching the right column puts the position at the edge");
}

// Checks that the whole screen is blank in the given attribute.
void check_blank(const pc::Video& video, std::uint8_t attribute, const char* property) {
    for (const pc::Cell& cell : video.cells) {
        fuzz::require(cell == pc::Cell{pc::blank_character, attribute}, property);
    }
}

// Runs one operation taken from the input and checks what it did.
void run_operation(fuzz::InputReader& input) {
    const pc::Video before = pc::machine().video;
    const auto operation =
        static_cast<Operation>(fuzz::take_byte(input) % static_cast<unsigned>(Operation::count));
    bool cells_may_change = false;
    switch (operation) {
    case Operation::set_text_window: {
        const std::int16_t top = take_value(input);
        const std::int16_t left = take_value(input);
        const std::int16_t bottom = take_value(input);
        const std::int16_t right = take_value(input);
        screen::set_text_window(top, left, bottom, right);
        break;
    }
    case Operation::set_wrapping:
        screen::set_wrapping(take_value(input));
        break;
    case Operation::set_text_colour:
        screen::set_text_colour(take_value(input));
        break;
    case Operation::set_background_colour: {
        const std::uint16_t low = fuzz::take_word(input);
        const std::uint16_t high = fuzz::take_word(input);
        screen::set_background_colour(static_cast<std::int32_t>(low | (std::uint32_t{high} << 16)));
        break;
    }
    case Operation::set_text_position: {
        const std::int16_t row = take_value(input);
        const std::int16_t column = take_value(input);
        screen::set_text_position(row, column);
        break;
    }
    case Operation::write_text: {
        const std::string bytes = fuzz::take_bytes(input, fuzz::take_byte(input));
        const std::string text = bytes.substr(0, bytes.find('\0'));
        screen::write_text(bytes.c_str());
        check_write(before, pc::machine().video, text);
        cells_may_change = true;
        break;
    }
    case Operation::clear_screen: {
        screen::clear_screen();
        const pc::Video& after = pc::machine().video;
        check_blank(after, current_attribute(after.text),
                    "clearing blanks every cell in the current colours");
        fuzz::require(after.cursor_row == after.text.window_top - 1 &&
                          after.cursor_column == after.text.window_left - 1,
                      "clearing puts the position on the window's first row and column");
        cells_may_change = true;
        break;
    }
    case Operation::show_cursor:
        screen::show_cursor(take_value(input));
        break;
    case Operation::restore_video_mode: {
        screen::restore_video_mode();
        const pc::Video& after = pc::machine().video;
        check_blank(after, pc::normal_attribute, "restoring the mode blanks the screen");
        fuzz::require(after.rows == before.rows && after.columns == before.columns &&
                          after.mode == before.mode,
                      "restoring the mode keeps the screen's size and mode");
        fuzz::require(after.text.window_top == 1 && after.text.window_left == 1 &&
                          after.text.window_bottom == after.rows &&
                          after.text.window_right == after.columns,
                      "restoring the mode gives the whole screen as the window");
        fuzz::require(after.cursor_visible && after.shape == before.start_shape,
                      "restoring the mode shows the cursor in its start shape");
        cells_may_change = true;
        break;
    }
    case Operation::get_video_config: {
        screen::VideoConfig config{};
        screen::get_video_config(config);
        fuzz::require(config.text_rows == before.rows && config.text_columns == before.columns &&
                          config.video_mode == before.mode,
                      "the video configuration reports the screen as it is");
        break;
    }
    case Operation::count:
        break;
    }
    const pc::Video& after = pc::machine().video;
    if (!cells_may_change) {
        fuzz::require(after.cells == before.cells, "only writing and clearing change cells");
    }
    check_state(after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader input{data, size};
    const auto rows = static_cast<std::int16_t>(1 + fuzz::take_byte(input) % pc::max_rows);
    const auto columns = static_cast<std::int16_t>(1 + fuzz::take_byte(input) % pc::max_columns);
    const std::int16_t mode =
        (fuzz::take_byte(input) & 1) != 0 ? pc::monochrome_text_mode : pc::colour_text_mode;
    pc::reset_headless(rows, columns, mode);
    check_state(pc::machine().video);
    for (std::size_t i = 0; i < most_operations && !fuzz::input_ended(input); ++i) {
        run_operation(input);
    }
    return 0;
}
