// The record of what the console was like when the host found it, and the
// one way back to it.

#include "pc/windows/give_back.hpp"

#include "pc/windows/screen.hpp"

#include <algorithm>

namespace pc::windows {

namespace {

// Makes the user's screen buffer show the colours found again, where the
// console keeps one palette for every buffer and ours changed it. Only the
// colours are put back: size and window stay as the user has them now.
void give_back_palette(const HostState& h) {
    const FoundConsole& f = h.found;
    CONSOLE_SCREEN_BUFFER_INFOEX now{};
    now.cbSize = sizeof now;
    if (!f.palette_known || !GetConsoleScreenBufferInfoEx(h.output, &now) ||
        std::equal(std::begin(now.ColorTable), std::end(now.ColorTable),
                   std::begin(f.colours.ColorTable))) {
        return;
    }
    set_colours(h.output, f.colours.ColorTable);
}

// Blanks the user's buffer, when it was drawn into for want of a buffer of
// our own: the whole buffer as it is now, since the window may have been
// resized.
void blank_found_buffer(const HostState& h) {
    const FoundConsole& f = h.found;
    const COORD home{0, 0};
    CONSOLE_SCREEN_BUFFER_INFO now{};
    const COORD size = GetConsoleScreenBufferInfo(h.output, &now) ? now.dwSize : f.buffer.dwSize;
    const DWORD cells = static_cast<DWORD>(size.X) * static_cast<DWORD>(size.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(h.output, L' ', cells, home, &done);
    FillConsoleOutputAttribute(h.output, f.buffer.wAttributes, cells, home, &done);
    SetConsoleTextAttribute(h.output, f.buffer.wAttributes);
    SetConsoleCursorPosition(h.output, home);
    SetConsoleCursorInfo(h.output, &f.cursor);
    SetConsoleMode(h.output, f.output_mode);
}

} // namespace

bool record_found_console(HANDLE input, HANDLE output, FoundConsole& found) {
    if (!valid(input) || !valid(output) || !GetConsoleMode(input, &found.input_mode) ||
        !GetConsoleMode(output, &found.output_mode) ||
        !GetConsoleCursorInfo(output, &found.cursor) ||
        !GetConsoleScreenBufferInfo(output, &found.buffer)) {
        return false;
    }
    found.output_code_page = GetConsoleOutputCP();
    found.colours.cbSize = sizeof found.colours;
    found.palette_known = GetConsoleScreenBufferInfoEx(output, &found.colours) != FALSE;
    return true;
}

void give_back_found_console(HostState& h) {
    if (!h.changed.exchange(false)) {
        return;
    }
    // On the way out nothing more can be done about a call that fails: each
    // of the rest is still tried.
    if (h.own_screen) {
        // The user's buffer was never written: showing it again gives back
        // everything on it, scroll-back and cursor included. Our buffer is
        // left to the end of the process, which closes it: another thread
        // may be drawing into it still.
        SetConsoleActiveScreenBuffer(h.output);
        give_back_palette(h);
    } else {
        blank_found_buffer(h);
    }
    SetConsoleOutputCP(h.found.output_code_page);
    SetConsoleMode(h.input, h.found.input_mode);
}

} // namespace pc::windows
