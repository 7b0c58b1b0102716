#include "viewer/layout.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "screen/text_screen.hpp"

namespace viewer {

namespace {

constexpr std::string_view header_labels = " Line:            Col:            File: ";
constexpr std::int16_t file_name_column = 41;
constexpr std::size_t header_name_columns = screen_columns - file_name_column + 1;
constexpr std::int16_t line_field_column = 9;
constexpr int line_field_width = 9;
constexpr std::int16_t column_field_column = 24;
constexpr int column_field_width = 4;
// The status row: the quit key and the name, then a hint of the keys in
// the PC's arrow glyphs.
constexpr std::string_view status_text = " ESC=Quit               GLANCER Utility"
                                         " \x18\x19 Line  PgUp/PgDn Page  1..9 Tenth  \x1B\x1A ";

static_assert(header_labels.size() == 40);
static_assert(status_text.size() == static_cast<std::size_t>(screen_columns));

constexpr ColourScheme colour_scheme{1, 7, 7, 0, 14, 12};
constexpr ColourScheme monochrome_scheme{7, 0, 0, 7, 15, 15};

void select_colours(std::int16_t background, std::int16_t text) {
    screen::set_background_colour(background);
    screen::set_text_colour(text);
}

// How many columns a write of text reaches from column 1: a CR starts the
// row again, so it is the longest run between CRs, at most the row's width.
std::size_t columns_reached(const char* text, std::size_t width) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        run = *p == '\r' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return std::min(longest, width);
}

// Writes a number left-aligned in a blank-filled field, composed in the line buffer.
void write_field(std::int16_t column, int width, long value, char* line_buffer) {
    std::snprintf(line_buffer, line_buffer_bytes, "%-*ld", width, value);
    screen::set_text_position(1, column);
    screen::write_text(line_buffer);
}

} // namespace

ColourScheme choose_colours() {
    screen::VideoConfig config{};
    screen::get_video_config(config);
    return config.video_mode == screen::monochrome_video_mode ? monochrome_scheme : colour_scheme;
}

void draw_frame(const char* file_name, const ColourScheme& colours, char* line_buffer) {
    screen::set_text_window(1, 1, screen_rows, screen_columns);
    screen::set_wrapping(0);
    select_colours(colours.frame_background, colours.frame_text);
    std::memcpy(line_buffer, header_labels.data(), header_labels.size());
    std::memset(line_buffer + header_labels.size(), ' ', header_labels.size());
    line_buffer[screen_columns] = '\0';
    screen::set_text_position(1, 1);
    screen::write_text(line_buffer);
    // The name in capitals, in the line buffer: the argument itself stays
    // as it was given. The header shows no more of it than the row holds.
    const std::size_t shown = std::min(std::strlen(file_name), header_name_columns);
    for (std::size_t i = 0; i < shown; ++i) {
        const char c = file_name[i];
        line_buffer[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    line_buffer[shown] = '\0';
    screen::set_text_position(1, file_name_column);
    // The name is data: a line feed or carriage return in it shows as its
    // glyph and moves nothing.
    screen::write_glyphs(line_buffer);
    std::memcpy(line_buffer, status_text.data(), status_text.size());
    line_buffer[status_text.size()] = '\0';
    screen::set_text_position(status_row, 1);
    screen::write_text(line_buffer);
    select_colours(colours.body_background, colours.body_text);
}

void draw_view(const ViewState& state, LineTable table, std::int16_t line_count,
               const ColourScheme& colours, char* line_buffer) {
    select_colours(colours.frame_background, colours.frame_text);
    write_field(line_field_column, line_field_width, state.top_line + 1L, line_buffer);
    write_field(column_field_column, column_field_width, state.column_offset, line_buffer);
    select_colours(colours.body_background, colours.body_text);
    const std::size_t characters = line_buffer_characters;
    // Rows are cut at the screen's edge on a screen narrower than the layout.
    screen::VideoConfig config{};
    screen::get_video_config(config);
    const auto width =
        static_cast<std::size_t>(std::clamp<std::int16_t>(config.text_columns, 1, screen_columns));
    for (std::int16_t r = 0; r < body_rows; ++r) {
        const auto row = static_cast<std::int16_t>(r + first_body_row);
        screen::set_text_position(row, 1);
        const int n = state.top_line + r;
        std::size_t length = 1;
        if (n < line_count) {
            const char* text = line_text(table, static_cast<std::int16_t>(n));
            length = std::strlen(text);
            std::memcpy(line_buffer, text, length);
        } else {
            line_buffer[0] = ' ';
        }
        std::memset(line_buffer + length, ' ', characters - length);
        line_buffer[characters] = '\0';
        if (std::memchr(line_buffer, left_mark, characters) != nullptr) {
            screen::set_text_colour(colours.left_mark_text);
        } else if (std::memchr(line_buffer, right_mark, characters) != nullptr) {
            screen::set_text_colour(colours.right_mark_text);
        }
        // From offset 499 on no character is left; the buffer ends there.
        const std::size_t offset =
            std::min<std::size_t>(static_cast<std::size_t>(state.column_offset), characters);
        const char* shown = line_buffer + offset;
        screen::write_text(shown);
        const std::size_t reached = columns_reached(shown, width);
        if (reached < width) {
            // The columns that no character reached are blanked, so that no
            // row keeps characters of an earlier turn.
            std::memset(line_buffer, ' ', width - reached);
            line_buffer[width - reached] = '\0';
            screen::set_text_position(row, static_cast<std::int16_t>(reached + 1));
            screen::write_text(line_buffer);
        }
        screen::set_text_colour(colours.body_text);
    }
}

} // namespace viewer
