#pragma once
// The Windows host's state: the console's handles, what was found on it and
// is given back, the control events waiting to be acted on, the picture the
// console shows and the keystrokes decoded from it. One per process; the
// host's files share it, and the control handler's thread reaches it.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "pc/code_page.hpp"
#include "pc/dos_state.hpp"
#include "pc/keyboard.hpp"

namespace pc::windows {

// Whether the console is taken. Any thread may change it (the control
// handler's and a crashing one give the console back), so it is atomic.
enum class ConsoleState { free, taken, given_back };

// What the console was like when the host found it; given back exactly.
struct FoundConsole {
    DWORD input_mode = 0;                   // the input handle's mode
    DWORD output_mode = 0;                  // the screen buffer's mode
    UINT output_code_page = 0;              // the console's output code page
    CONSOLE_CURSOR_INFO cursor{};           // cursor size and visibility
    CONSOLE_SCREEN_BUFFER_INFO buffer{};    // buffer size, window, attributes
    CONSOLE_SCREEN_BUFFER_INFOEX colours{}; // the sixteen colours, when palette_known
    bool palette_known = false;             // the console said what its colours are
};

// Control events that came and wait to be acted on: the handler sets its
// flag, wakes the wait, and does nothing more.
struct PendingEvents {
    std::atomic<bool> interrupt = false; // CTRL_C_EVENT
    std::atomic<bool> quit = false;      // CTRL_BREAK_EVENT
};

// What the console is known to show in its window.
struct Shown {
    int rows = 0;                 // the window's rows when it was last drawn
    int columns = 0;              // and its columns
    std::vector<CHAR_INFO> cells; // rows x columns, row by row
    bool valid = false;           // false: the next presentation draws every cell
};

struct HostState {
    HANDLE input = INVALID_HANDLE_VALUE;  // CONIN$, or invalid without a console
    HANDLE output = INVALID_HANDLE_VALUE; // CONOUT$: the user's screen buffer, active at start
    // The screen buffer drawn into while the console is taken: one of the
    // host's own (own_screen), or the user's when none could be made.
    HANDLE screen = INVALID_HANDLE_VALUE;
    bool own_screen = false; // screen is the host's own buffer
    HANDLE wake = nullptr;   // set by the control handler to end the wait; kept for the process
    std::uint16_t code_page = default_code_page; // the display's: typed keys and console text
    FoundConsole found;                          // what is given back
    std::atomic<ConsoleState> state = ConsoleState::free; // read by every thread
    PendingEvents pending;                                // events not yet acted on
    bool stdout_console = false;                          // standard output is this console
    bool wrote_to_console = false; // a message went into the console before it was taken
    Shown shown;                   // the console's picture
    KeyQueue decoded;              // keystrokes that found the buffer full
    // The routines run for the two events; the handler's thread asks
    // whether they are set.
    std::atomic<dos::InterruptRoutine> interrupt_routine = nullptr; // for Ctrl-C, when set
    std::atomic<dos::InterruptRoutine> quit_routine = nullptr;      // for Ctrl-Break, when set
    bool handler_installed = false;                      // the control handler is in place
    LPTOP_LEVEL_EXCEPTION_FILTER found_filter = nullptr; // the filter found before ours
    std::vector<HANDLE> files; // open files by descriptor; null for a free slot
};

// The one host state of the process.
HostState& host_state();

// The console's state now.
inline ConsoleState console_state(const HostState& h) {
    return h.state.load();
}

// Whether a handle is one (the calls give either of two values for none).
inline bool valid(HANDLE handle) {
    return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}

} // namespace pc::windows
