#pragma once
// The text-mode screen layer: the ten operations over the PC's video
// memory, and a write that interprets no byte.
// Rows and columns count from 1; positions are within the text window.

#include <cstdint>

namespace screen {

// The BIOS number of the 80 x 25 monochrome text mode.
inline constexpr std::int16_t monochrome_video_mode = 7;

// What the video hardware reports; only video_mode is read by the viewer.
struct VideoConfig {
    std::int16_t horizontal_pixels;
    std::int16_t vertical_pixels;
    std::int16_t text_columns;
    std::int16_t text_rows;
    std::int16_t colours;
    std::int16_t bits_per_pixel;
    std::int16_t video_pages;
    std::int16_t video_mode; // BIOS mode found at start; 7 is monochrome text
    std::int16_t adapter;
    std::int16_t monitor;
    std::int16_t video_memory_kb;
};

void get_video_config(VideoConfig& config);
// Bounds all writing to this window (cut to the screen) and moves the text
// position to its first row and column; nothing is cleared.
void set_text_window(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right);
// 0: text is cut at the window's right column; otherwise it wraps.
void set_wrapping(std::int16_t on);
void set_text_colour(std::int16_t colour);
void set_background_colour(std::int32_t colour);
// Moves the text position; the at-edge state ends. A position outside the
// window leaves the text position where it is (the at-edge state still ends).
void set_text_position(std::int16_t row, std::int16_t column);
// Writes a zero-terminated text at the text position in the current colours.
// A carriage return goes back to the window's first column and a line feed
// to the next row; every other byte shows as its glyph.
void write_text(const char* text);
// Writes a zero-terminated text as write_text does, but every byte shows as
// its glyph, carriage return and line feed too: for text that is data, such
// as a file's name, and must not move anything.
void write_glyphs(const char* text);
// Blanks the whole screen in the current colours; position to row 1, column 1.
void clear_screen();
// 0 hides the cursor, anything else shows it.
void show_cursor(std::int16_t visible);
// Sets the start video mode again: blank screen, start text state, cursor
// visible in its start shape; the terminal is given back.
void restore_video_mode();

} // namespace screen
