// The PC's screen in a console screen buffer. Each byte is written as its
// glyph in the display's code page with the wide call: the narrow call
// would take the bytes below 0x20, the two mark triangles among them, as
// control codes.

#include "pc/windows/screen.hpp"

#include "pc/windows/vt_screen.hpp"

#include <algorithm>
#include <array>

namespace pc::windows {

namespace {

// The VGA's sixteen colours in the PC's order, which is the console's
// (blue, green and red bits, then intensity), as 0x00BBGGRR.
constexpr std::array<COLORREF, 16> vga_colours = {
    0x000000, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x0055AA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// The bell as the console rings it: a BEL written with processed output,
// which the console (or the terminal around it) sounds its own way.
constexpr wchar_t bell_character = L'\a';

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

// Makes a screen buffer exactly columns x rows with its window on all of it.
// A window larger than its buffer cannot be, nor a buffer smaller than its
// window: the window is set before and after the buffer.
bool fit_buffer(HANDLE buffer, SHORT columns, SHORT rows) {
    const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(buffer, TRUE, &window);
    return SetConsoleScreenBufferSize(buffer, COORD{columns, rows}) &&
           SetConsoleWindowInfo(buffer, TRUE, &window);
}

} // namespace

bool set_colours(HANDLE buffer, const COLORREF* colours) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (!GetConsoleScreenBufferInfoEx(buffer, &info)) {
        return false; // the console's own colours stand
    }
    const SMALL_RECT window = info.srWindow;
    std::copy(colours, colours + 16, std::begin(info.ColorTable));
    // The rest is set again as it was read. Windows' console takes the
    // window's right and bottom one past the last cell, which the reading
    // call gives as the last cell itself; wine takes them as read.
    ++info.srWindow.Right;
    ++info.srWindow.Bottom;
    if (!SetConsoleScreenBufferInfoEx(buffer, &info)) {
        --info.srWindow.Right;
        --info.srWindow.Bottom;
        if (!SetConsoleScreenBufferInfoEx(buffer, &info)) {
            return false;
        }
    }
    // Should the console have taken the window one larger, it is put back.
    CONSOLE_SCREEN_BUFFER_INFO now{};
    if (GetConsoleScreenBufferInfo(buffer, &now) &&
        (now.srWindow.Right != window.Right || now.srWindow.Bottom != window.Bottom ||
         now.srWindow.Left != window.Left || now.srWindow.Top != window.Top)) {
        SetConsoleWindowInfo(buffer, TRUE, &window);
    }
    return true;
}

namespace {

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
        h.screen, h.shown.cells.data(),
        COORD{static_cast<SHORT>(h.shown.columns), static_cast<SHORT>(h.shown.rows)},
        COORD{0, static_cast<SHORT>(first)}, &region);
}

// Places the cursor where the video memory has it, shown only on a window
// row that shows the cursor's row and inside the columns the video memory
// covers.
void place_cursor(const HostState& h, const Video& video, const SMALL_RECT& window, int rows,
                  int columns) {
    int shown_row = -1;
    for (int row = 0; row < rows && video.cursor_visible; ++row) {
        if (shown_video_row(video, rows, row) == video.cursor_row) {
            shown_row = row;
        }
    }
    const bool shown = shown_row >= 0 && video.cursor_column < columns;
    CONSOLE_CURSOR_INFO cursor = h.found.cursor;
    cursor.bVisible = shown ? TRUE : FALSE;
    if (shown) {
        SetConsoleCursorPosition(h.screen,
                                 COORD{static_cast<SHORT>(window.Left + video.cursor_column),
                                       static_cast<SHORT>(window.Top + shown_row)});
    }
    SetConsoleCursorInfo(h.screen, &cursor);
}

} // namespace

bool current_window(HostState& h, SMALL_RECT& window) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(h.screen, &info)) {
        return false;
    }
    const auto columns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
    const auto rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    if (h.own_screen && (info.dwSize.X != columns || info.dwSize.Y != rows ||
                         info.srWindow.Left != 0 || info.srWindow.Top != 0)) {
        // Should the console refuse, the window as it stands is drawn.
        fit_buffer(h.screen, columns, rows);
        GetConsoleScreenBufferInfo(h.screen, &info);
        redraw_whole(h);
    }
    window = info.srWindow;
    return true;
}

void redraw_whole(HostState& h) {
    h.shown.valid = false;
    h.vt_shown.valid = false;
}

bool open_own_screen(HostState& h) {
    const HANDLE buffer =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (!valid(buffer)) {
        return false;
    }
    const SMALL_RECT& found = h.found.buffer.srWindow;
    CONSOLE_CURSOR_INFO hidden = h.found.cursor;
    hidden.bVisible = FALSE;
    // Where the buffer carries out the sequences, the presenter's colours
    // are exact and the console's palette, which every buffer of a console
    // may share, is never touched. Elsewhere the VGA's colours, where the
    // console keeps them, go first: the buffer's size is set after them,
    // whatever they did to it.
    h.vt = carries_vt(buffer);
    if (!h.vt) {
        set_colours(buffer, vga_colours.data());
    }
    // Output that wrapped would move the picture under the cells; processed
    // output rings a BEL rather than drawing it.
    if (!fit_buffer(buffer, static_cast<SHORT>(found.Right - found.Left + 1),
                    static_cast<SHORT>(found.Bottom - found.Top + 1)) ||
        !SetConsoleMode(buffer, h.vt ? vt_output_mode : ENABLE_PROCESSED_OUTPUT) ||
        !SetConsoleCursorInfo(buffer, &hidden) || !SetConsoleActiveScreenBuffer(buffer)) {
        CloseHandle(buffer);
        h.vt = false;
        return false;
    }
    h.screen = buffer;
    h.own_screen = true;
    return true;
}

bool redraw_pending(const HostState& h) {
    return !(h.vt ? h.vt_shown.valid : h.shown.valid);
}

bool window_resized(const HostState& h) {
    const int rows = h.vt ? h.vt_shown.rows : h.shown.rows;
    const int columns = h.vt ? h.vt_shown.columns : h.shown.columns;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (redraw_pending(h) || !GetConsoleScreenBufferInfo(h.screen, &info)) {
        return false; // drawn whole at the next showing anyway, or gone
    }
    const SMALL_RECT& window = info.srWindow;
    return window.Bottom - window.Top + 1 != rows || window.Right - window.Left + 1 != columns ||
           (h.own_screen && (info.dwSize.X != columns || info.dwSize.Y != rows ||
                             window.Left != 0 || window.Top != 0));
}

void render_now(HostState& h, const Video& video) {
    SMALL_RECT window{};
    if (!current_window(h, window)) {
        return; // the console is gone: there is nothing to draw on
    }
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
        const int source = shown_video_row(video, rows, row);
        CHAR_INFO* shown_row = &h.shown.cells[static_cast<std::size_t>(row * columns)];
        for (int column = 0; column < shown_columns; ++column) {
            const CHAR_INFO cell = console_cell(video.at(source, column), page);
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
    for (unsigned bell = 0; bell < video.pending_bells; ++bell) {
        DWORD written = 0;
        // A bell that fails to sound loses nothing.
        WriteConsoleW(h.screen, &bell_character, 1, &written, nullptr);
    }
}

} // namespace pc::windows
