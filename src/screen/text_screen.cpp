#include "screen/text_screen.hpp"

#include <algorithm>

#include "pc/con.hpp"
#include "pc/machine.hpp"

static_assert(screen::monochrome_video_mode == pc::monochrome_text_mode);

namespace screen {

namespace {

// Video memory, with the terminal taken on the first touch and marked as
// written, for the next showing.
pc::Video& video_memory() {
    return pc::touched_video();
}

std::uint8_t current_attribute(const pc::TextState& text) {
    return static_cast<std::uint8_t>(((text.background & 0x07) << 4) | (text.text_colour & 0x0F) |
                                     ((text.text_colour & 0x10) << 3));
}

// Moves the window's rows up by one and blanks its last row.
void scroll_window(pc::Video& video) {
    const pc::TextState& text = video.text;
    const std::uint8_t attribute = current_attribute(text);
    for (int row = text.window_top - 1; row < text.window_bottom; ++row) {
        for (int column = text.window_left - 1; column < text.window_right; ++column) {
            video.at(row, column) = row + 1 < text.window_bottom
                                        ? video.at(row + 1, column)
                                        : pc::Cell{pc::blank_character, attribute};
        }
    }
}

// One line down to the window's first column, scrolling the window at its
// last row.
void new_line(pc::Video& video) {
    pc::TextState& text = video.text;
    video.cursor_column = static_cast<std::int16_t>(text.window_left - 1);
    if (video.cursor_row + 1 < text.window_bottom) {
        ++video.cursor_row;
    } else {
        scroll_window(video);
    }
    text.at_edge = false;
}

// Puts one glyph at the position and advances; at the right column the
// position stays in the at-edge state (wrapping off) or goes to the next
// row (wrapping on). The bottom-right cell of the window never scrolls.
void put_glyph(pc::Video& video, std::uint8_t byte) {
    pc::TextState& text = video.text;
    video.at(video.cursor_row, video.cursor_column) = {byte, current_attribute(text)};
    if (video.cursor_column + 1 < text.window_right) {
        ++video.cursor_column;
    } else if (text.wrapping && video.cursor_row + 1 < text.window_bottom) {
        video.cursor_column = static_cast<std::int16_t>(text.window_left - 1);
        ++video.cursor_row;
    } else {
        text.at_edge = true;
    }
}

} // namespace

void get_video_config(VideoConfig& config) {
    const pc::Video& video = video_memory();
    const bool monochrome = video.mode == pc::monochrome_text_mode;
    // Character cells of 9 x 14 pixels on the monochrome adapter, 8 x 16 on VGA.
    config.horizontal_pixels = static_cast<std::int16_t>(video.columns * (monochrome ? 9 : 8));
    config.vertical_pixels = static_cast<std::int16_t>(video.rows * (monochrome ? 14 : 16));
    config.text_columns = video.columns;
    config.text_rows = video.rows;
    config.colours = monochrome ? 2 : 16;
    config.bits_per_pixel = monochrome ? 1 : 4;
    config.video_pages = monochrome ? 1 : 8;
    config.video_mode = video.mode;
    config.adapter = monochrome ? 1 : 8;
    config.monitor = monochrome ? 1 : 2;
    config.video_memory_kb = monochrome ? 4 : 256;
}

void set_text_window(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right) {
    pc::Video& video = video_memory();
    const auto cut_bottom = std::min(bottom, video.rows);
    const auto cut_right = std::min(right, video.columns);
    if (top < 1 || left < 1 || top > cut_bottom || left > cut_right) {
        return;
    }
    pc::TextState& text = video.text;
    text.window_top = top;
    text.window_left = left;
    text.window_bottom = cut_bottom;
    text.window_right = cut_right;
    video.cursor_row = static_cast<std::int16_t>(top - 1);
    video.cursor_column = static_cast<std::int16_t>(left - 1);
    text.at_edge = false;
}

void set_wrapping(std::int16_t on) {
    video_memory().text.wrapping = on != 0;
}

void set_text_colour(std::int16_t colour) {
    video_memory().text.text_colour = static_cast<std::uint8_t>(colour & 0x1F);
}

void set_background_colour(std::int32_t colour) {
    video_memory().text.background = static_cast<std::uint8_t>(colour & 0x07);
}

void set_text_position(std::int16_t row, std::int16_t column) {
    pc::Video& video = video_memory();
    pc::TextState& text = video.text;
    const int screen_row = text.window_top - 1 + row - 1;
    const int screen_column = text.window_left - 1 + column - 1;
    text.at_edge = false;
    if (row < 1 || column < 1 || screen_row >= text.window_bottom ||
        screen_column >= text.window_right) {
        return; // the position stays where it was
    }
    video.cursor_row = static_cast<std::int16_t>(screen_row);
    video.cursor_column = static_cast<std::int16_t>(screen_column);
}

void write_text(const char* text_bytes) {
    pc::Video& video = video_memory();
    pc::TextState& text = video.text;
    for (const char* p = text_bytes; *p != '\0'; ++p) {
        const auto byte = static_cast<std::uint8_t>(*p);
        if (byte == '\r') {
            video.cursor_column = static_cast<std::int16_t>(text.window_left - 1);
            text.at_edge = false;
        } else if (byte == '\n') {
            new_line(video);
        } else if (!text.at_edge) {
            put_glyph(video, byte);
        }
    }
}

void write_glyphs(const char* text_bytes) {
    pc::Video& video = video_memory();
    for (const char* p = text_bytes; *p != '\0'; ++p) {
        if (!video.text.at_edge) {
            put_glyph(video, static_cast<std::uint8_t>(*p));
        }
    }
}

void clear_screen() {
    pc::Video& video = video_memory();
    pc::TextState& text = video.text;
    std::fill(video.cells.begin(), video.cells.end(),
              pc::Cell{pc::blank_character, current_attribute(text)});
    video.cursor_row = static_cast<std::int16_t>(text.window_top - 1);
    video.cursor_column = static_cast<std::int16_t>(text.window_left - 1);
    text.at_edge = false;
}

void show_cursor(std::int16_t visible) {
    video_memory().cursor_visible = visible != 0;
}

void restore_video_mode() {
    pc::give_back_con();
    pc::Video& video = pc::machine().video;
    const pc::CursorShape shape = video.start_shape;
    const std::uint16_t code_page = video.code_page;
    video = pc::make_video(video.rows, video.columns, video.mode);
    // The mode is set again; the display keeps the code page it loaded.
    video.code_page = code_page;
    video.start_shape = shape;
    video.shape = shape;
}

} // namespace screen
