// The host that runs the machine in the Windows console: the console's
// screen buffer shows the video memory and its input gives the keystrokes,
// the console's control events stand for the Ctrl-C and Ctrl-Break
// interrupts, and files and standard streams are the process's own.

#include "pc/host.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include <windows.h>

#include <shellapi.h>

#include "pc/cp437.hpp"
#include "pc/machine.hpp"
#include "pc/windows/key_decoder.hpp"

namespace pc::host {

namespace {

enum class ConsoleState : LONG { free, taken, given_back };

// Input records read from the console at once.
inline constexpr DWORD input_records_max = 128;
// Output to a file is gathered up to this size before it is written.
inline constexpr std::size_t stdout_buffer_bytes = 64 * 1024;
// Console input modes while the console is taken: records as they come, no
// echo, no line editing, no mouse; window size changes reported.
inline constexpr DWORD taken_input_mode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

// What the console was like when the machine started; given back exactly.
struct FoundConsole {
    DWORD input_mode = 0;                // the input handle's mode
    DWORD output_mode = 0;               // the screen buffer's mode
    UINT output_code_page = 0;           // the console's output code page
    CONSOLE_CURSOR_INFO cursor{};        // cursor size and visibility
    CONSOLE_SCREEN_BUFFER_INFO buffer{}; // buffer size, window, attributes
};

struct HostState {
    HANDLE input = INVALID_HANDLE_VALUE;  // CONIN$, or invalid without a console
    HANDLE output = INVALID_HANDLE_VALUE; // CONOUT$
    FoundConsole found;
    volatile LONG state = static_cast<LONG>(ConsoleState::free);
    bool stdout_console = false; // standard output is this console
    int window_rows = 0;         // the console window's size as last shown
    int window_columns = 0;
    std::vector<CHAR_INFO> shown; // window_rows x window_columns as the console shows them
    bool shown_valid = false;
    std::deque<std::uint16_t> decoded; // keystrokes that found the buffer full
    std::string stdout_buffer;
    std::string* stdout_capture = nullptr; // tests: where standard output goes instead
    dos::InterruptRoutine volatile interrupt_routine = nullptr;
    dos::InterruptRoutine volatile quit_routine = nullptr;
    bool handler_installed = false;
    LPTOP_LEVEL_EXCEPTION_FILTER found_filter = nullptr;
    std::vector<HANDLE> files; // open files by descriptor; null for a free slot
};

HostState& host_state() {
    static HostState state;
    return state;
}

ConsoleState console_state() {
    return static_cast<ConsoleState>(host_state().state);
}

bool valid(HANDLE handle) {
    return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}

// Writes every byte to a handle; gives up on an error.
void write_all(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) {
            return; // nothing more can reach it
        }
        bytes += written;
        length -= written;
    }
}

// Text for the console from bytes of the PC's character set: the control
// bytes the console acts on stay as they are, every other byte is its glyph.
std::wstring console_text(const char* bytes, std::size_t length) {
    std::wstring text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        const bool control =
            byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a' || byte == '\t';
        text.push_back(control ? static_cast<wchar_t>(byte)
                               : static_cast<wchar_t>(cp437_glyph(byte)));
    }
    return text;
}

// Writes text into the console at its cursor.
void write_console(HANDLE handle, const std::wstring& text) {
    const wchar_t* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 14));
        if (!WriteConsoleW(handle, p, chunk, &written, nullptr) || written == 0) {
            return;
        }
        p += written;
        left -= written;
    }
}

// The size of the console's window now.
void window_size(HANDLE output, int& rows, int& columns) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    rows = default_rows;
    columns = default_columns;
    if (GetConsoleScreenBufferInfo(output, &info)) {
        rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        columns = info.srWindow.Right - info.srWindow.Left + 1;
    }
}

// Puts the console back as it was found: modes, code page, cursor, and the
// whole buffer blank in the attributes found with the cursor at its top
// left. Safe from any thread, once: the first caller does it.
void restore_found_console() {
    HostState& h = host_state();
    if (InterlockedCompareExchange(&h.state, static_cast<LONG>(ConsoleState::given_back),
                                   static_cast<LONG>(ConsoleState::taken)) !=
        static_cast<LONG>(ConsoleState::taken)) {
        return;
    }
    const FoundConsole& f = h.found;
    const COORD home{0, 0};
    // The whole buffer as it is now: the window may have been resized.
    CONSOLE_SCREEN_BUFFER_INFO now{};
    const COORD size = GetConsoleScreenBufferInfo(h.output, &now) ? now.dwSize : f.buffer.dwSize;
    const DWORD cells = static_cast<DWORD>(size.X) * static_cast<DWORD>(size.Y);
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

// The console's control events: Ctrl-C and Ctrl-Break go to the program's
// routines; closing the console, logging off and shutting down give the
// console back before the process ends. Runs on a thread of its own.
BOOL WINAPI on_control_event(DWORD event) {
    HostState& h = host_state();
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: {
        const dos::InterruptRoutine routine =
            event == CTRL_C_EVENT ? h.interrupt_routine : h.quit_routine;
        if (routine != nullptr) {
            routine();
            return TRUE;
        }
        // No routine: the ending as found, after the console is given back.
        restore_found_console();
        return FALSE;
    }
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        restore_found_console();
        return FALSE;
    default:
        return FALSE;
    }
}

// An exception nothing handled: the console is given back before the
// process ends as it would have.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
    restore_found_console();
    const LPTOP_LEVEL_EXCEPTION_FILTER found = host_state().found_filter;
    return found != nullptr ? found(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void install_control_handler() {
    HostState& h = host_state();
    if (!h.handler_installed) {
        SetConsoleCtrlHandler(on_control_event, TRUE);
        h.handler_installed = true;
    }
}

// Takes the console: raw input (processed input as the break check flag
// has it), cursor hidden, the next presentation drawing every row.
void take_console() {
    HostState& h = host_state();
    DWORD input_mode = taken_input_mode;
    DWORD current = 0;
    if (GetConsoleMode(h.input, &current) && (current & ENABLE_PROCESSED_INPUT) != 0) {
        input_mode |= ENABLE_PROCESSED_INPUT;
    }
    install_control_handler();
    h.found_filter = SetUnhandledExceptionFilter(on_unhandled_exception);
    InterlockedExchange(&h.state, static_cast<LONG>(ConsoleState::taken));
    SetConsoleMode(h.input, input_mode);
    // Output that scrolls or wraps would move the picture under the cells.
    SetConsoleMode(h.output, h.found.output_mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
    CONSOLE_CURSOR_INFO hidden = h.found.cursor;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(h.output, &hidden);
    h.shown_valid = false;
}

// Moves decoded keystrokes into the BIOS buffer while it has room.
void deliver_keys() {
    HostState& h = host_state();
    while (!h.decoded.empty() && keyboard_push(machine().keyboard, h.decoded.front())) {
        h.decoded.pop_front();
    }
}

// Reads what waits on the console input: keys into the decoded queue, a
// size change as a full redraw.
void read_input() {
    HostState& h = host_state();
    INPUT_RECORD records[input_records_max];
    DWORD count = 0;
    if (!ReadConsoleInputW(h.input, records, input_records_max, &count)) {
        return;
    }
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            h.shown_valid = false;
            continue;
        }
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
            continue;
        }
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        const windows::KeyEvent event{key.wVirtualKeyCode, key.wVirtualScanCode,
                                      static_cast<char16_t>(key.uChar.UnicodeChar),
                                      key.dwControlKeyState};
        const std::uint16_t word = windows::decode_key(event);
        if (word != windows::no_keystroke) {
            h.decoded.insert(h.decoded.end(), std::max<WORD>(key.wRepeatCount, 1), word);
        }
    }
}

// The console cell of a video cell.
CHAR_INFO console_cell(const Cell& cell) {
    CHAR_INFO info{};
    info.Char.UnicodeChar = static_cast<WCHAR>(cp437_glyph(cell.character));
    info.Attributes = cell.attribute;
    return info;
}

bool same_cell(const CHAR_INFO& a, const CHAR_INFO& b) {
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

// Wide text from UTF-8 bytes.
std::wstring wide_from_utf8(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// UTF-8 bytes from wide text.
std::string utf8_from_wide(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
    bytes.pop_back(); // the terminating zero
    return bytes;
}

HANDLE file_handle(int descriptor) {
    const std::vector<HANDLE>& files = host_state().files;
    if (descriptor < 0 || static_cast<std::size_t>(descriptor) >= files.size()) {
        return INVALID_HANDLE_VALUE;
    }
    return files[static_cast<std::size_t>(descriptor)];
}

// Whether a key waits in the console input, waiting up to wait_ms for one.
// Records that are no key press (releases, focus, size) are taken out:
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

// Whether a read from this handle would return at once.
bool handle_ready(HANDLE handle, DWORD wait_ms) {
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        DWORD available = 0;
        // A broken pipe counts as ready: the read returns its end.
        if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) {
            return true;
        }
        if (available == 0 && wait_ms > 0) {
            Sleep(wait_ms);
            return !PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) ||
                   available > 0;
        }
        return available > 0;
    }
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

} // namespace

void boot(const char* /*terminal: the console is the process's own*/) {
    HostState& h = host_state();
    const HANDLE stdout_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    h.stdout_console = valid(stdout_handle) && GetConsoleMode(stdout_handle, &mode);
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    FoundConsole& f = h.found;
    const bool usable = valid(input) && valid(output) && GetConsoleMode(input, &f.input_mode) &&
                        GetConsoleMode(output, &f.output_mode) &&
                        GetConsoleCursorInfo(output, &f.cursor) &&
                        GetConsoleScreenBufferInfo(output, &f.buffer);
    if (usable) {
        h.input = input;
        h.output = output;
        f.output_code_page = GetConsoleOutputCP();
    } else {
        if (valid(input)) {
            CloseHandle(input);
        }
        if (valid(output)) {
            CloseHandle(output);
        }
    }
    int rows = default_rows;
    int columns = default_columns;
    if (usable) {
        window_size(h.output, rows, columns);
    }
    machine().video =
        make_video(static_cast<std::int16_t>(std::clamp<int>(rows, min_rows, max_rows)),
                   static_cast<std::int16_t>(std::clamp<int>(columns, min_columns, max_columns)),
                   colour_text_mode);
}

void reset_headless() {
    HostState& h = host_state();
    if (valid(h.input)) {
        CloseHandle(h.input);
    }
    if (valid(h.output)) {
        CloseHandle(h.output);
    }
    h.input = h.output = INVALID_HANDLE_VALUE;
    h.stdout_console = false;
    h.state = static_cast<LONG>(ConsoleState::free);
    h.decoded.clear();
    h.stdout_buffer.clear();
    h.stdout_capture = nullptr;
    h.shown.clear();
    h.shown_valid = false;
}

void exit_process(int exit_code) {
    std::exit(exit_code);
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> given;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr && count == argc) {
        for (int i = 1; i < count; ++i) {
            given.push_back(utf8_from_wide(wide[i]));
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

bool console_present() {
    return valid(host_state().input);
}

bool console_taken() {
    return console_state() == ConsoleState::taken;
}

void touch_console() {
    if (console_state() == ConsoleState::free && console_present()) {
        take_console();
    }
}

void present() {
    HostState& h = host_state();
    if (console_state() != ConsoleState::taken) {
        return;
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(h.output, &info)) {
        return;
    }
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (rows != h.window_rows || columns != h.window_columns) {
        h.window_rows = rows;
        h.window_columns = columns;
        h.shown_valid = false;
    }
    const std::size_t window_cells =
        static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (!h.shown_valid) {
        // The parts of the window the video memory does not reach are blank.
        CHAR_INFO blank{};
        blank.Char.UnicodeChar = L' ';
        blank.Attributes = h.found.buffer.wAttributes;
        h.shown.assign(window_cells, blank);
        SMALL_RECT all = info.srWindow;
        WriteConsoleOutputW(h.output, h.shown.data(),
                            COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                            COORD{0, 0}, &all);
    }
    Video& video = machine().video;
    const int shown_rows = std::min<int>(rows, video.rows);
    const int shown_columns = std::min<int>(columns, video.columns);
    std::vector<CHAR_INFO> row_cells(static_cast<std::size_t>(shown_columns));
    for (int row = 0; row < shown_rows; ++row) {
        bool changed = !h.shown_valid;
        CHAR_INFO* shown_row = &h.shown[static_cast<std::size_t>(row * columns)];
        for (int column = 0; column < shown_columns; ++column) {
            const CHAR_INFO cell = console_cell(video.at(row, column));
            row_cells[static_cast<std::size_t>(column)] = cell;
            changed = changed || !same_cell(cell, shown_row[column]);
        }
        if (!changed) {
            continue;
        }
        std::copy(row_cells.begin(), row_cells.end(), shown_row);
        SMALL_RECT region{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + row),
                          static_cast<SHORT>(info.srWindow.Left + shown_columns - 1),
                          static_cast<SHORT>(info.srWindow.Top + row)};
        WriteConsoleOutputW(h.output, row_cells.data(), COORD{static_cast<SHORT>(shown_columns), 1},
                            COORD{0, 0}, &region);
    }
    h.shown_valid = true;
    // The cursor where the video memory has it, shown only inside the window.
    const bool cursor_shown = video.cursor_visible && video.cursor_row < shown_rows &&
                              video.cursor_column < shown_columns;
    CONSOLE_CURSOR_INFO cursor = h.found.cursor;
    cursor.bVisible = cursor_shown ? TRUE : FALSE;
    if (cursor_shown) {
        SetConsoleCursorPosition(h.output,
                                 COORD{static_cast<SHORT>(info.srWindow.Left + video.cursor_column),
                                       static_cast<SHORT>(info.srWindow.Top + video.cursor_row)});
    }
    SetConsoleCursorInfo(h.output, &cursor);
    // The console's own bell for each bell rung.
    for (; video.pending_bells > 0; --video.pending_bells) {
        MessageBeep(MB_OK);
    }
}

void give_back_console() {
    if (console_state() != ConsoleState::taken) {
        return;
    }
    present();
    restore_found_console();
}

void idle() {
    HostState& h = host_state();
    deliver_keys();
    if (console_state() != ConsoleState::taken || machine().keyboard.count != 0) {
        return;
    }
    present();
    if (WaitForSingleObject(h.input, INFINITE) == WAIT_OBJECT_0) {
        read_input();
    }
    deliver_keys();
}

bool stdout_is_console() {
    return host_state().stdout_console;
}

void write_stdout_bytes(const char* bytes, std::size_t length) {
    HostState& h = host_state();
    if (h.stdout_capture != nullptr) {
        h.stdout_capture->append(bytes, length);
        return;
    }
    if (h.stdout_console) {
        write_console(GetStdHandle(STD_OUTPUT_HANDLE), console_text(bytes, length));
        return;
    }
    h.stdout_buffer.append(bytes, length);
    if (h.stdout_buffer.size() >= stdout_buffer_bytes) {
        flush_stdout();
    }
}

void flush_stdout() {
    HostState& h = host_state();
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (valid(handle)) {
        write_all(handle, h.stdout_buffer.data(), h.stdout_buffer.size());
    }
    h.stdout_buffer.clear();
}

void capture_stdout(std::string* sink) {
    host_state().stdout_capture = sink;
}

void write_stderr(const char* bytes, std::size_t length) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!valid(handle)) {
        return;
    }
    if (GetConsoleMode(handle, &mode)) {
        write_console(handle, console_text(bytes, length));
    } else {
        write_all(handle, bytes, length);
    }
}

bool stdin_ready(int wait_ms) {
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    // No standard input counts as ready: no key can come.
    return !valid(handle) || handle_ready(handle, static_cast<DWORD>(std::max(wait_ms, 0)));
}

void set_break_disposition(std::uint8_t vector, dos::InterruptRoutine routine) {
    HostState& h = host_state();
    (vector == dos::ctrl_c_vector ? h.interrupt_routine : h.quit_routine) = routine;
    if (routine != nullptr) {
        install_control_handler();
    }
}

bool break_check() {
    const HostState& h = host_state();
    DWORD mode = 0;
    if (!console_present() || !GetConsoleMode(h.input, &mode)) {
        return machine().dos.break_check;
    }
    return (mode & ENABLE_PROCESSED_INPUT) != 0;
}

void set_break_check(bool on) {
    const HostState& h = host_state();
    machine().dos.break_check = on;
    DWORD mode = 0;
    if (!console_present() || !GetConsoleMode(h.input, &mode)) {
        return;
    }
    mode =
        on ? (mode | ENABLE_PROCESSED_INPUT) : (mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
    SetConsoleMode(h.input, mode);
}

void* map_memory(std::size_t bytes) {
    // Reserved and committed at once; the system gives each page as it is
    // first touched.
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmap_memory(void* memory, std::size_t /*bytes: the whole reservation goes*/) {
    VirtualFree(memory, 0, MEM_RELEASE);
}

void prepare_memory(void* /*memory*/, std::size_t /*bytes*/) {
    // The pages come as they are touched; only speed depends on this.
}

int open_read_only(const char* name) {
    HostState& h = host_state();
    const std::wstring wide = wide_from_utf8(name);
    // A directory cannot be opened this way: it needs backup semantics.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!valid(handle)) {
        return -1;
    }
    const auto slot = std::find(h.files.begin(), h.files.end(), nullptr);
    if (slot != h.files.end()) {
        *slot = handle;
        return static_cast<int>(slot - h.files.begin());
    }
    h.files.push_back(handle);
    return static_cast<int>(h.files.size() - 1);
}

bool file_ready(int descriptor) {
    const HANDLE handle = file_handle(descriptor);
    return !valid(handle) || handle_ready(handle, 0);
}

long read_file(int descriptor, void* buffer, std::size_t bytes) {
    const HANDLE handle = file_handle(descriptor);
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes, 1u << 30));
    if (!valid(handle) || !ReadFile(handle, buffer, wanted, &got, nullptr)) {
        // The writer of a pipe closing is its end, not an error.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<long>(got);
}

void close_file(int descriptor) {
    const HANDLE handle = file_handle(descriptor);
    if (valid(handle)) {
        CloseHandle(handle);
        host_state().files[static_cast<std::size_t>(descriptor)] = nullptr;
    }
}

} // namespace pc::host
