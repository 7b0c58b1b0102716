#pragma once
// One rendering in the making: what it works with, and the writes that
// every part of it makes (a glyph, a pen) with the record kept true to them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "pc/code_page.hpp"
#include "pc/video.hpp"
#include "pc/vt/display_types.hpp"
#include "pc/vt/glyph.hpp"
#include "pc/vt/pen.hpp"

namespace pc::vt {

// What a rendering works with: the video memory, the record of the
// terminal, the terminal's abilities and the bytes being made.
struct Rendering {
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
    // Whether a row of the video memory holds the very cells the record
    // holds for a terminal row, in one comparison of the two rows: at a
    // showing almost every row is as shown, and asking cell by cell would
    // cost each showing thousands of calls.
    bool row_same_cells(int row, int shown_row) const {
        static_assert(std::has_unique_object_representations_v<Cell>);
        if (columns_shown <= 0) {
            return true;
        }
        return std::memcmp(&video_cell(row, 0),
                           &shown.cells[static_cast<std::size_t>(shown_row * columns_shown)],
                           static_cast<std::size_t>(columns_shown) * sizeof(Cell)) == 0;
    }
    int key(const Cell& cell) const { return pen_key(cell.attribute, monochrome); }
};

// Whether the terminal shows two cells that differ alike (the same glyph in
// the same pen).
bool rendering_looks_alike(const Rendering& r, const Cell& a, const Cell& b);

// Whether the terminal shows two cells alike. Inline, since each showing
// asks it of every cell, and almost every cell is the one already shown.
inline bool rendering_looks_same(const Rendering& r, const Cell& a, const Cell& b) {
    return a == b || rendering_looks_alike(r, a, b);
}

// Whether a cell shows as an empty cell would.
bool rendering_blank(const Rendering& r, const Cell& cell);

// Appends the glyph of a byte, selecting the character set it is in.
void rendering_glyph(Rendering& r, std::uint8_t character);

// Sets the terminal's pen to an attribute key, if it is not set already.
void rendering_pen(Rendering& r, int key);

// Whether the rest of a terminal row may be erased in a pen: erasing fills
// with the background only (never reverse), and in colour only when the
// terminal erases in the current background and the video memory reaches
// the terminal's right edge, so no colour spills past it.
bool rendering_may_erase(const Rendering& r, int key);

} // namespace pc::vt
