#pragma once
// What the presenter knows of the terminal: what it may be sent, read once
// at start, and what it shows now, kept up to date by each rendering.

#include <vector>

#include "pc/video.hpp"
#include "pc/vt/glyph_form.hpp"
#include "pc/vt/seven_bit.hpp"

namespace pc::vt {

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
    bool scroll_region = false;     // a settable scroll region (csr) that IND and RI move (ind, ri)
    bool scroll_many = false;       // SU and SD move the region by n rows at once (indn, rin)
    bool absolute_column = true;    // CHA sets the column alone (hpa)
    bool eager_wrap = false;        // writing the last column wraps at once (am without xenl)
    bool utf8 = true;               // glyphs go as UTF-8; otherwise no byte of 0x80 or above
    // The terminal draws glyphs of ambiguous East Asian width two cells
    // wide: those go as their nearest ASCII character (its line-drawing
    // set is drawn wide there too), every other glyph as UTF-8.
    bool ambiguous_wide = false;
    LineDrawing line_drawing{}; // what the line-drawing set offers a 7-bit terminal
};

// What the terminal is known to show. Only the part of the terminal that
// shows the video memory is kept cell by cell; the rest is known to be blank
// in the terminal's own colours. Invalid after a resize or a resume: the next
// rendering then repaints everything. The glyph table is kept with it so
// that a rendering makes it only when the code page or the abilities change.
struct Shown {
    int rows = 0; // the terminal's size now
    int columns = 0;
    int height = 0;          // terminal rows that show a row of the video memory
    int width = 0;           // terminal columns that show a column of the video memory
    std::vector<Cell> cells; // height x width as the terminal shows them
    bool valid = false;
    bool cursor_visible = true;
    int cursor_row = -1; // where the terminal's cursor stands, -1 unknown
    int cursor_column = -1;
    int attribute = -1;        // the attribute in force on the terminal, -1 unknown
    int region_top = -1;       // the scroll region's first row (0-based), -1 the whole screen
    int region_bottom = -1;    // its last row, -1 the whole screen
    bool line_drawing = false; // the line-drawing set is selected (ESC ( 0)
    GlyphCache glyphs;         // how the last rendering sent each byte's glyph
};

} // namespace pc::vt
