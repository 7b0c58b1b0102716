// The record of what the console was like when the host found it, and the
// one way back to it.

#include "pc/windows/give_back.hpp"

namespace pc::windows {

bool record_found_console(HANDLE input, HANDLE output, FoundConsole& found) {
    if (!valid(input) || !valid(output) || !GetConsoleMode(input, &found.input_mode) ||
        !GetConsoleMode(output, &found.output_mode) ||
        !GetConsoleCursorInfo(output, &found.cursor) ||
        !GetConsoleScreenBufferInfo(output, &found.buffer)) {
        return false;
    }
    found.output_code_page = GetConsoleOutputCP();
    return true;
}

void restore_found_console(HostState& h) {
    ConsoleState taken = ConsoleState::taken;
    if (!h.state.compare_exchange_strong(taken, ConsoleState::given_back)) {
        return;
    }
    const FoundConsole& f = h.found;
    const COORD home{0, 0};
    // The whole buffer as it is now: the window may have been resized.
    CONSOLE_SCREEN_BUFFER_INFO now{};
    const COORD size = GetConsoleScreenBufferInfo(h.output, &now) ? now.dwSize : f.buffer.dwSize;
    const DWORD cells = static_cast<DWORD>(size.X) * static_cast<DWORD>(size.Y);
    // On the way out nothing more can be done about a call that fails: each
    // of the rest is still tried.
    DWORD done = 0;
    FillConsoleOutputCharacterW(h.output, L' ', cells, home, &done);
    FillConsoleOutputAttribute(h.output, f.buffer.wAttributes, cells, home, &done);
    SetConsoleTextAttribute(h.output, f.buffer.wAttributes);
    SetConsoleCursorPosition(h.output, home);
    SetConsoleCursorInfo(h.output, &f.cursor);
    SetConsoleOutputCP(f.output_code_page);
    SetConsoleMode(h.output, f.output_mode);
    SetConsoleMode(h.input, f.input_mode);
}

} // namespace pc::windows
