// The console's screen buffer as the PC's screen. Each byte is written as
// its glyph in the display's code page with the wide call: the narrow call
// would take the bytes below 0x20, the two mark triangles among them, as
// control codes.

#include "pc/windows/screen.hpp"

#include <algorithm>

namespace pc::windows {

namespace {

// The console cell of a video cell: its glyph in the page, its attribute.
CHAR_INFO console_cell(const Cell& cell, const CodePage& page) {
    CHAR_INFO info{};
    info.Char.UnicodeChar = static_cast<WCHAR>(page.glyphs[cell.character]);
    info.Attributes = cell.attribute;
    return info;
}

// Whether two console cells show the same.
bool same_cell(const CHAR_INFO& a, const CHAR_INFO& b) {
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

// Notes the whole window as blank in the attributes found: the parts of
// the window the video memory does not reach stay so.
void blank_cells(HostState& h) {
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = h.found.buffer.wAttributes;
    h.shown.cells.assign(
        static_cast<std::size_t>(h.shown.rows) * static_cast<std::size_t>(h.shown.columns), blank);
}

// Writes rows first..last, columns 0..columns - 1, of what is noted as
// shown into the window, in one call.
void write_cells(const HostState& h, const SMALL_RECT& window, int first, int last, int columns) {
    SMALL_RECT region{window.Left, static_cast<SHORT>(window.Top + first),
                      static_cast<SHORT>(window.Left + columns - 1),
                      static_cast<SHORT>(window.Top + last)};
    // A write that failed is not retried: the console is going, and a
    // resize draws everything again.
    WriteConsoleOutputW(
        h.output, h.shown.cells.data(),
        COORD{static_cast<SHORT>(h.shown.columns), static_cast<SHORT>(h.shown.rows)},
        COORD{0, static_cast<SHORT>(first)}, &region);
}

// Places the cursor where the video memory has it, shown only inside the
// window and the part of it that the video memory covers.
void place_cursor(const HostState& h, const Video& video, const SMALL_RECT& window, int rows,
                  int columns) {
    const bool shown =
        video.cursor_visible && video.cursor_row < rows && video.cursor_column < columns;
    CONSOLE_CURSOR_INFO cursor = h.found.cursor;
    cursor.bVisible = shown ? TRUE : FALSE;
    if (shown) {
        SetConsoleCursorPosition(h.output,
                                 COORD{static_cast<SHORT>(window.Left + video.cursor_column),
                                       static_cast<SHORT>(window.Top + video.cursor_row)});
    }
    SetConsoleCursorInfo(h.output, &cursor);
}

} // namespace

void present_now(HostState& h, const Video& video) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(h.output, &info)) {
        return; // the console is gone: there is nothing to draw on
    }
    const SMALL_RECT& window = info.srWindow;
    const int rows = window.Bottom - window.Top + 1;
    const int columns = window.Right - window.Left + 1;
    if (rows != h.shown.rows || columns != h.shown.columns) {
        h.shown.rows = rows;
        h.shown.columns = columns;
        h.shown.valid = false;
    }
    const bool whole = !h.shown.valid;
    if (whole) {
        blank_cells(h);
    }
    const CodePage& page = code_page(video.code_page);
    const int shown_rows = std::min<int>(rows, video.rows);
    const int shown_columns = std::min<int>(columns, video.columns);
    // The rows that changed, written in one call from first to last.
    int first = -1;
    int last = -1;
    for (int row = 0; row < shown_rows; ++row) {
        CHAR_INFO* shown_row = &h.shown.cells[static_cast<std::size_t>(row * columns)];
        for (int column = 0; column < shown_columns; ++column) {
            const CHAR_INFO cell = console_cell(video.at(row, column), page);
            if (!same_cell(cell, shown_row[column])) {
                shown_row[column] = cell;
                first = first < 0 ? row : first;
                last = row;
            }
        }
    }
    if (whole) {
        write_cells(h, window, 0, rows - 1, columns);
    } else if (first >= 0) {
        write_cells(h, window, first, last, shown_columns);
    }
    h.shown.valid = true;
    place_cursor(h, video, window, shown_rows, shown_columns);
    // The system's own bell for each bell rung; a bell that fails to sound
    // loses nothing.
    for (unsigned bell = 0; bell < video.pending_bells; ++bell) {
        MessageBeep(MB_OK);
    }
}

} // namespace pc::windows
