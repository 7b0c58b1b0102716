#pragma once
// One presentation in the making: what it works with, and the writes that
// every part of it makes (a glyph, a pen) with the record kept true to them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/code_page.hpp"
#include "pc/video.hpp"
#include "pc/vt/display_types.hpp"
#include "pc/vt/glyph.hpp"
#include "pc/vt/pen.hpp"

namespace pc::vt {

// What a presentation works with: the video memory, the record of the
// terminal, the terminal's abilities and the bytes being made.
struct Presentation {
    const Video& video;
    const CodePage& page;     // the display's code page: the glyph each byte shows as
    const GlyphTable& glyphs; // how each byte goes to the terminal
    Shown& shown;
    const DisplayCaps& caps;
    std::string& out;
    bool monochrome;
    int rows_shown;    // terminal rows that show a row of the video memory
    int columns_shown; // terminal columns that show a column of it
    // Per terminal row that shows the video memory: the row of the video
    // memory it shows.
    std::vector<int> source_row;
    // Per shown row: its cells hold the terminal's own colours after an
    // erase, which no colour attribute matches, so every cell is written.
    std::vector<bool> repaint;

    int height() const { return rows_shown; }
    int width() const { return columns_shown; }
    const Cell& video_cell(int row, int column) const {
        return video.at(source_row[static_cast<std::size_t>(row)], column);
    }
    Cell& shown_cell(int row, int column) {
        return shown.cells[static_cast<std::size_t>(row * columns_shown + column)];
    }
    int key(const Cell& cell) const { return pen_key(cell.attribute, monochrome); }
};

// Whether the terminal shows two cells alike.
bool presentation_looks_same(const Presentation& p, const Cell& a, const Cell& b);

// Whether a cell shows as an empty cell would.
bool presentation_blank(const Presentation& p, const Cell& cell);

// Appends the glyph of a byte, selecting the character set it is in.
void presentation_glyph(Presentation& p, std::uint8_t character);

// Sets the terminal's pen to an attribute key, if it is not set already.
void presentation_pen(Presentation& p, int key);

// Whether the rest of a terminal row may be erased in a pen: erasing fills
// with the background only (never reverse), and in colour only when the
// terminal erases in the current background and the video memory reaches
// the terminal's right edge, so no colour spills past it.
bool presentation_may_erase(const Presentation& p, int key);

} // namespace pc::vt
