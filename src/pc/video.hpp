#pragma once
// The PC text screen as memory: one cell of character and attribute per
// position, the video mode and size found at start, the cursor, and the state
// of the text-mode screen layer (window, colours, wrapping, position).

#include <cstdint>
#include <vector>

#include "pc/code_page.hpp"

namespace pc {

inline constexpr std::int16_t colour_text_mode = 3;     // 80 x 25 colour text
inline constexpr std::int16_t monochrome_text_mode = 7; // 80 x 25 monochrome text
inline constexpr std::int16_t default_rows = 25;
inline constexpr std::int16_t default_columns = 80;
// The smallest video memory the machine starts with, whatever the
// terminal's size: the PC's whole text screen, so that the program draws
// all of it. A smaller terminal shows its top left (and the status row on
// its last row); widened later, it shows the rest.
inline constexpr std::int16_t min_rows = default_rows;
inline constexpr std::int16_t min_columns = default_columns;
// Larger terminals are used up to this size; the rest stays untouched.
inline constexpr std::int16_t max_rows = 255;
inline constexpr std::int16_t max_columns = 255;
inline constexpr std::uint8_t blank_character = 0x20;
inline constexpr std::uint8_t normal_attribute = 0x07; // light grey on black

struct Cell {
    std::uint8_t character = blank_character;  // byte of the PC character set
    std::uint8_t attribute = normal_attribute; // text colour bits 0-3, background 4-6, blink 7
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Start and end scan line of the hardware cursor.
struct CursorShape {
    std::uint8_t start = 6;
    std::uint8_t end = 7;
    friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

// The text-mode screen layer's own state; rows and columns count from 1.
struct TextState {
    std::int16_t window_top = 1;
    std::int16_t window_left = 1;
    std::int16_t window_bottom = default_rows;
    std::int16_t window_right = default_columns;
    std::uint8_t text_colour = 7;
    std::uint8_t background = 0;
    bool wrapping = true;
    // Set when a write reached the window's right column: further bytes are
    // dropped until the position is set or a CR or LF is written.
    bool at_edge = false;
};

struct Video {
    std::int16_t mode = colour_text_mode; // BIOS mode found at start
    std::int16_t rows = default_rows;     // text rows found at start
    std::int16_t columns = default_columns;
    std::vector<Cell> cells; // rows x columns, row by row
    CursorShape start_shape; // cursor shape found at start
    CursorShape shape;
    bool cursor_visible = true;
    std::int16_t cursor_row = 0; // 0-based; the text position of the screen layer
    std::int16_t cursor_column = 0;
    TextState text;
    unsigned pending_bells = 0; // bells rung since the last showing
    // Written since the last showing (a fresh video memory never was shown):
    // a showing renders nothing while it is clear and no bell waits.
    bool changed = true;
    // The code page the display has loaded: the glyph every byte shows as.
    std::uint16_t code_page = default_code_page;

    Cell& at(int row, int column) {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

// Gives a video memory of this size and mode, blank, in the start state.
Video make_video(std::int16_t rows, std::int16_t columns, std::int16_t mode);

// Writes bytes at the cursor as the BIOS teletype does: CR, LF, BS and BEL
// act, every other byte is its glyph in the cell's attribute; the screen
// scrolls up when a line feed passes the last row.
void teletype(Video& video, const char* bytes, std::size_t length);

// The row of the video memory that the screen's row shown_row shows, on a
// screen of height rows (rows past the video memory's end show none: -1).
// The PC screen's last row, the status row, stays on a shorter screen's last
// row, and the rows just above it are the ones left out; a video memory
// taller than the PC's 25 rows holds only blanks below them, which a shorter
// screen leaves out too. Every host shows the rows by this one rule.
int shown_video_row(const Video& video, int height, int shown_row);

} // namespace pc
