// The process's console: finding it, taking it, showing the video memory in
// it and giving it back; and the process's arguments and end.

#include <cstdlib>

#include <windows.h>

#include <shellapi.h>

#include "pc/host.hpp"
#include "pc/windows/control.hpp"
#include "pc/windows/give_back.hpp"
#include "pc/windows/host_state.hpp"
#include "pc/windows/screen.hpp"
#include "pc/windows/vt_screen.hpp"
#include "pc/windows/wide_text.hpp"

namespace pc::windows {

HostState& host_state() {
    static HostState state;
    return state;
}

} // namespace pc::windows

namespace pc::host {

namespace {

using windows::host_state;
using windows::HostState;
using windows::valid;

// Console input modes while the console is taken: records as they come, no
// echo, no line editing, no mouse; window size changes reported.
inline constexpr DWORD taken_input_mode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

// Opens a console device by its name; invalid when there is none.
HANDLE open_console_device(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// Closes a handle if it is one. Nothing was written through the handles
// this closes, so a failed close loses nothing.
void close_if_valid(HANDLE handle) {
    if (valid(handle)) {
        CloseHandle(handle);
    }
}

// Takes the console: raw input (processed input as the break check flag
// has it), and a screen buffer of our own made active, with no wrapping and
// the cursor hidden; the next rendering draws every cell. Where the
// console will not give a buffer of our own, the user's is drawn into, its
// wrapping off. Each change is one the record of what was found undoes.
void take_now(HostState& h) {
    h.vt = false;
    DWORD input_mode = taken_input_mode;
    DWORD current = 0;
    if (GetConsoleMode(h.input, &current) && (current & ENABLE_PROCESSED_INPUT) != 0) {
        input_mode |= ENABLE_PROCESSED_INPUT;
    }
    windows::install_control_handlers(h);
    h.changed.store(true);
    // Should a mode not take, the keys still come and the screen is still
    // drawn, only less exactly: nothing better can be done.
    SetConsoleMode(h.input, input_mode);
    if (!windows::open_own_screen(h)) {
        h.screen = h.output;
        h.own_screen = false;
        // Output that scrolls or wraps would move the picture under the
        // cells; processed output rings a BEL rather than drawing it.
        SetConsoleMode(h.output,
                       (h.found.output_mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT)) |
                           ENABLE_PROCESSED_OUTPUT);
        CONSOLE_CURSOR_INFO hidden = h.found.cursor;
        hidden.bVisible = FALSE;
        SetConsoleCursorInfo(h.output, &hidden);
    }
    windows::redraw_whole(h);
}

// Waits for a key pressed in the console. A console made for this process
// alone (started from the desktop) closes with it, and would take a message
// with it before it could be read.
void wait_before_closing(const HostState& h) {
    DWORD processes[2] = {};
    if (!h.wrote_to_console || !valid(h.input) || GetConsoleProcessList(processes, 2) != 1) {
        return;
    }
    INPUT_RECORD record{};
    DWORD count = 0;
    while (ReadConsoleInputW(h.input, &record, 1, &count) && count == 1) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            return;
        }
    }
}

} // namespace

ConsoleFound boot(std::uint16_t code_page, BreakEvents& breaks) {
    HostState& h = host_state();
    h.breaks = &breaks;
    windows::install_failure_handlers();
    const HANDLE stdout_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    h.stdout_console = valid(stdout_handle) && GetConsoleMode(stdout_handle, &mode);
    h.code_page = code_page;
    const HANDLE input = open_console_device(L"CONIN$");
    const HANDLE output = open_console_device(L"CONOUT$");
    ConsoleFound found;
    found.mode = colour_text_mode;
    if (!windows::record_found_console(input, output, h.found)) {
        // No console: the machine runs without one.
        close_if_valid(input);
        close_if_valid(output);
        return found;
    }
    h.input = input;
    h.output = output;
    // Without the event a Ctrl-C routine still runs, at the next key.
    if (h.wake == nullptr) {
        h.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    const SMALL_RECT& window = h.found.buffer.srWindow;
    found.rows = window.Bottom - window.Top + 1;
    found.columns = window.Right - window.Left + 1;
    return found;
}

void reset_headless() {
    HostState& h = host_state();
    if (h.own_screen) {
        close_if_valid(h.screen);
    }
    close_if_valid(h.input);
    close_if_valid(h.output);
    h.input = h.output = h.screen = INVALID_HANDLE_VALUE;
    h.own_screen = false;
    h.wrote_to_console = false;
    h.stdout_console = false;
    h.code_page = default_code_page;
    h.changed.store(false);
    h.shown = {};
    h.vt = false;
    h.vt_shown = {};
}

void exit_process(int exit_code) {
    HostState& h = host_state();
    // Whatever is still changed on the console goes back with the process.
    // The console was taken when a screen buffer was chosen to draw into.
    const bool never_taken = !valid(h.screen);
    windows::give_back_found_console(h);
    if (never_taken) {
        wait_before_closing(h);
    }
    std::exit(exit_code);
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> given;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr && count == argc) {
        for (int i = 1; i < count; ++i) {
            given.push_back(windows::utf8_from_wide(wide[i]));
        }
    } else {
        // The two splits disagree: the bytes the run-time gave.
        for (int i = 1; i < argc; ++i) {
            given.emplace_back(argv[i]);
        }
    }
    LocalFree(wide);
    return given;
}

bool has_console() {
    return valid(host_state().input);
}

void take_console(KeyQueue& /*typed: nothing is read while taking*/) {
    take_now(host_state());
}

void render(const Video& video) {
    HostState& h = host_state();
    // Given back meanwhile by another thread (the console is closing):
    // nothing more is drawn.
    if (h.changed.load()) {
        if (h.vt) {
            windows::render_vt(h, video);
        } else {
            windows::render_now(h, video);
        }
    }
}

bool render_due() {
    HostState& h = host_state();
    return h.changed.load() && (windows::redraw_pending(h) || windows::window_resized(h));
}

void give_back_console(const Video& video) {
    HostState& h = host_state();
    render(video);
    windows::give_back_found_console(h);
}

} // namespace pc::host
