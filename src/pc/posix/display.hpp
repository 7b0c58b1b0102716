#pragma once
// Turning the PC's video memory into bytes for a terminal: the code page 437
// glyphs as UTF-8, the PC palette in the terminal's colour depth, and only
// what changed since the last presentation.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/video.hpp"

namespace pc::posix {

enum class ColourDepth {
    ansi8,      // 8 ANSI colours; bright text shown bold
    ansi16,     // 16 ANSI colours (90-97 bright)
    indexed256, // the xterm 256-colour palette, nearest colour
    direct,     // 24-bit colour, the exact VGA palette
};

// What the presenter may rely on, read once from terminfo and the
// environment.
struct DisplayCaps {
    ColourDepth depth = ColourDepth::ansi16;
    bool back_colour_erase = false; // erasing fills with the current background (bce)
    bool scroll_region = false;     // the terminal has a settable scroll region (csr)
};

// What the terminal is known to show. Invalid after a resize or a resume:
// the next presentation then repaints everything.
struct Shown {
    int rows = 0; // the terminal's size now
    int columns = 0;
    std::vector<Cell> cells; // rows x columns as the terminal shows them
    bool valid = false;
    bool cursor_visible = true;
    int cursor_row = -1; // where the terminal's cursor stands, -1 unknown
    int cursor_column = -1;
    int attribute = -1;       // the attribute in force on the terminal, -1 unknown
    bool body_region = false; // the terminal's scroll region is set to the body rows
};

// Shown::attribute when SGR 0 is in force: the terminal's own colours.
inline constexpr int reset_attribute = 0x100;

// Appends to out the bytes that make the terminal show the video memory,
// cut to the terminal's size (shown.rows x shown.columns), and records in
// shown what it then shows. Monochrome mode (7) uses reverse and bold only.
void render(const Video& video, Shown& shown, const DisplayCaps& caps, std::string& out);

// Bytes that give the terminal back: colours reset, screen blank, cursor at
// row 1, column 1 and visible.
void append_give_back(std::string& out);

// Bytes sent when the terminal is taken: cursor hidden, colours reset.
void append_take(std::string& out);

} // namespace pc::posix
