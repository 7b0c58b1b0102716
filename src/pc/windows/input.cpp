// The console's input: key records to keystrokes for the BIOS buffer, the
// idle wait on the input handle, and the readiness of input handles.

#include "pc/windows/input.hpp"

#include <algorithm>

#include "pc/windows/key_decoder.hpp"
#include "pc/windows/screen.hpp"

namespace pc::windows {

namespace {

// Input records read from the console at once.
inline constexpr DWORD input_records_max = 128;
// How often a long wait looks at the size of a console window a user can
// resize: soon enough to follow a drag, rare enough to cost nothing.
inline constexpr DWORD window_look_ms = 250;

// Whether the console has a window of its own on the desktop, which a
// user can resize (a console behind a terminal has none, or a hidden one).
bool console_window_shown() {
    const HWND window = GetConsoleWindow();
    return window != nullptr && IsWindowVisible(window);
}

// Whether a key press waits in the console input, waiting up to wait_ms for
// one. Records that are no key press (releases, focus, size) are taken out:
// only a key counts, as a character waiting on a DOS console does.
bool console_key_ready(HANDLE handle, DWORD wait_ms) {
    const ULONGLONG deadline = GetTickCount64() + wait_ms;
    for (;;) {
        INPUT_RECORD record{};
        DWORD count = 0;
        while (PeekConsoleInputW(handle, &record, 1, &count) && count == 1) {
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
                return true;
            }
            ReadConsoleInputW(handle, &record, 1, &count);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline ||
            WaitForSingleObject(handle, static_cast<DWORD>(deadline - now)) != WAIT_OBJECT_0) {
            return false;
        }
    }
}

// Whether bytes wait in a pipe, waiting up to wait_ms once for them. A
// broken pipe counts as ready: the read returns its end.
bool pipe_ready(HANDLE handle, DWORD wait_ms) {
    DWORD available = 0;
    if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) {
        return true;
    }
    if (available == 0 && wait_ms > 0) {
        Sleep(wait_ms);
        return !PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0;
    }
    return available > 0;
}

} // namespace

void read_console_input(HostState& h, KeyQueue& typed) {
    INPUT_RECORD records[input_records_max];
    DWORD count = 0;
    if (!ReadConsoleInputW(h.input, records, input_records_max, &count)) {
        return; // nothing read: the next wait asks again
    }
    const CodePage& page = code_page(h.code_page);
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            redraw_whole(h);
            continue;
        }
        if (record.EventType != KEY_EVENT) {
            continue;
        }
        // Releases too: the release of Alt brings a character composed on
        // the keypad.
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        const KeyEvent event{key.wVirtualKeyCode, key.wVirtualScanCode,
                             static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState,
                             key.bKeyDown != FALSE};
        const std::uint16_t word = decode_key(event, page);
        if (word != no_keystroke) {
            typed.insert(typed.end(), std::max<WORD>(key.wRepeatCount, 1), word);
        }
    }
}

void wait_for_console(HostState& h, KeyQueue& typed, DWORD wait_ms) {
    const HANDLE watched[2] = {h.input, h.wake};
    // A console window made only shorter keeps its buffer and tells no
    // one: while a user can resize such a window, a long wait looks at the
    // window's size now and then, and every wake looks at it too.
    const bool look = wait_ms == INFINITE && console_window_shown();
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(h.wake != nullptr ? 2 : 1, watched, FALSE,
                                                   look ? window_look_ms : wait_ms);
        if (woken == WAIT_OBJECT_0) {
            read_console_input(h, typed);
        }
        if (window_resized(h)) {
            redraw_whole(h);
            return;
        }
        if (woken != WAIT_TIMEOUT || !look) {
            return;
        }
    }
}

bool handle_ready(HANDLE handle, DWORD wait_ms) {
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
        return pipe_ready(handle, wait_ms);
    case FILE_TYPE_CHAR: {
        DWORD mode = 0;
        if (GetConsoleMode(handle, &mode)) {
            return console_key_ready(handle, wait_ms);
        }
        return WaitForSingleObject(handle, wait_ms) == WAIT_OBJECT_0;
    }
    default:
        return true; // a disk file always answers at once
    }
}

} // namespace pc::windows
