#pragma once
// The Windows host's state: the console's handles, what was found on it and
// is given back, which control events are caught and where they are
// recorded, and the picture the console shows. One per process; the host's
// files share it, and the control handler's thread reaches it.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "pc/code_page.hpp"
#include "pc/con_state.hpp"
#include "pc/vt/display_types.hpp"

namespace pc::windows {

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

// What the console is known to show in its window.
struct Shown {
    int rows = 0;                 // the window's rows when it was last drawn
    int columns = 0;              // and its columns
    std::vector<CHAR_INFO> cells; // rows x columns, row by row
    bool valid = false;           // false: the next rendering draws every cell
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
    // The console is changed (taken) and not yet given back. Any thread may
    // give it back (the control handler's, a crashing one): the first to
    // clear the flag does.
    std::atomic<bool> changed = false;
    bool stdout_console = false;   // standard output is this console
    bool wrote_to_console = false; // a message went into the console before it was taken
    Shown shown;                   // the console's picture
    // The own screen buffer carries out virtual-terminal sequences: the
    // video memory goes to it through the presenter, in the VGA's exact
    // colours, and vt_shown is the console's picture.
    bool vt = false;
    vt::Shown vt_shown;
    std::string rendering;         // one rendering's bytes, kept for their room
    BreakEvents* breaks = nullptr; // where Ctrl-C and Ctrl-Break are recorded, from boot on
    // Whether the two events are caught and recorded, rather than ending
    // the process as they did at start; the handler's thread asks.
    std::atomic<bool> interrupt_caught = false;          // Ctrl-C
    std::atomic<bool> quit_caught = false;               // Ctrl-Break
    bool handler_installed = false;                      // the control handler is in place
    LPTOP_LEVEL_EXCEPTION_FILTER found_filter = nullptr; // the filter found before ours
    std::vector<HANDLE> files; // open files by descriptor; null for a free slot
};

// The one host state of the process.
HostState& host_state();

// Whether a handle is one (the calls give either of two values for none).
inline bool valid(HANDLE handle) {
    return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}

} // namespace pc::windows
