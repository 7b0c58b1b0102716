// The console side of the end-to-end tests.
//   console_probe IMAGE-PATH: finds the process of that image, attaches to
//     its console and prints what the console holds.
//   console_probe --hold [--buffer ROWS] [--window COLUMNS ROWS] [--lines N]
//     STATE-FILE EXIT-FILE PROGRAM ARGUMENTS...: makes its console's buffer
//     ROWS tall and its window this size, writes N numbered lines of its
//     own into it (the user's earlier output), writes what its console
//     holds into STATE-FILE, runs the program in the same console, writes
//     its exit code into EXIT-FILE (255 and the error when it could not
//     be started, the try and error when it started late) and then keeps
//     the console alive (until it is ended), so that it can be read
//     afterwards. With no console of its own it writes "no console" into
//     STATE-FILE and exits 3.
//   console_probe --resize IMAGE-PATH COLUMNS ROWS: attaches to the console
//     of that image and gives it a buffer and window of this size.
//   console_probe --scroll IMAGE-PATH ROWS: attaches to the console of that
//     image and moves its window that many rows down its buffer, as the
//     mouse wheel does (nothing where the buffer is no taller).
//   console_probe --shorten IMAGE-PATH ROWS: attaches to the console of
//     that image and makes its window ROWS tall, its buffer as it is.
//   console_probe --event IMAGE-PATH c|break: attaches to the console of
//     that image and sends its processes the Ctrl-C or Ctrl-Break event.
//   console_probe --alt-keypad IMAGE-PATH DIGITS CHARACTER: attaches to the
//     console of that image and puts into its input the records of Alt held
//     while the keypad's DIGITS are typed, the release of Alt carrying
//     CHARACTER (hex), as the console composes it.
//   console_probe --key IMAGE-PATH VIRTUAL-KEY CHARACTER: attaches to the
//     console of that image and puts into its input the press and release
//     of one key (both in hex; a key with no character is a grey key).
//   console_probe --running IMAGE-PATH: whether a process of that image
//     runs (exit 0), without attaching to its console.
//   console_probe --write-open FILE: holds FILE open for writing, as a
//     program that writes a log does, until it is ended.
// What a console holds: "modes INPUT OUTPUT CODE-PAGE ATTRIBUTE"
// (modes and attribute in hex), "cursor ROW
// COLUMN VISIBLE SIZE" (0-based, in the window), "buffer COLUMNS ROWS
// WINDOW-TOP" (the buffer's size, the window's first row), "palette" and
// the sixteen colours as 0xBBGGRR (none when the console does not say),
// then one line per window
// row of four hex digits a cell: its byte in the code page that
// GLANCER_CODEPAGE names, 437 by default (?? for a glyph outside it), and
// its attribute, and last a line "end". Exit 2: no such process or no
// console, and why on the standard error.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include "pc/code_page.hpp"

namespace {

// The process whose image is this path, 0 for none; when there is none,
// says on the standard error how many processes it saw and how many of them
// it could not ask for their image.
DWORD find_process(const std::wstring& image) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "no process list: error %lu\n",
                     static_cast<unsigned long>(GetLastError()));
        return 0;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    int seen = 0;
    int closed = 0;
    int unnamed = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
         more = Process32NextW(snapshot, &entry)) {
        ++seen;
        const HANDLE process =
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr) {
            ++closed;
            continue;
        }
        wchar_t path[MAX_PATH * 2];
        DWORD length = MAX_PATH * 2;
        if (!QueryFullProcessImageNameW(process, 0, path, &length)) {
            ++unnamed;
        } else if (_wcsicmp(path, image.c_str()) == 0) {
            found = entry.th32ProcessID;
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    if (found == 0) {
        std::fprintf(stderr, "no process of the image among %d (%d not opened, %d unnamed)\n", seen,
                     closed, unnamed);
    }
    return found;
}

// A path of this system as wine shows it: drive Z: is the root.
std::wstring windows_path(const char* path) {
    std::wstring wide = L"Z:";
    for (const char* p = path; *p != '\0'; ++p) {
        wide.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    }
    return wide;
}

// The code page the cells are read back in: the one the viewer was given.
const pc::CodePage& page_from_environment() {
    const char* name = std::getenv("GLANCER_CODEPAGE");
    const pc::CodePage* page = pc::find_code_page(name == nullptr ? "" : name);
    return page != nullptr ? *page : pc::code_page(pc::default_code_page);
}

// What the console holds, or "" when it cannot be read.
std::string describe_console() {
    const pc::CodePage& page = page_from_environment();
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO cursor{};
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    std::string text;
    if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
        GetConsoleMode(input, &input_mode) && GetConsoleMode(output, &output_mode) &&
        GetConsoleScreenBufferInfo(output, &info) && GetConsoleCursorInfo(output, &cursor)) {
        const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
        const SHORT columns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
        std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows * columns));
        SMALL_RECT region = info.srWindow;
        if (ReadConsoleOutputW(output, cells.data(), COORD{columns, rows}, COORD{0, 0}, &region)) {
            char line[128];
            std::snprintf(line, sizeof line,
                          "modes %lX %lX %u %02X\ncursor %d %d %d %lu\nbuffer %d %d %d\n",
                          static_cast<unsigned long>(input_mode),
                          static_cast<unsigned long>(output_mode), GetConsoleOutputCP(),
                          info.wAttributes & 0xFF, info.dwCursorPosition.Y - info.srWindow.Top,
                          info.dwCursorPosition.X - info.srWindow.Left, cursor.bVisible ? 1 : 0,
                          static_cast<unsigned long>(cursor.dwSize), info.dwSize.X, info.dwSize.Y,
                          info.srWindow.Top);
            text = line;
            CONSOLE_SCREEN_BUFFER_INFOEX colours{};
            colours.cbSize = sizeof colours;
            text += "palette";
            if (GetConsoleScreenBufferInfoEx(output, &colours)) {
                for (const COLORREF colour : colours.ColorTable) {
                    std::snprintf(line, sizeof line, " %06lX", static_cast<unsigned long>(colour));
                    text += line;
                }
            }
            text += "\n";
            for (SHORT row = 0; row < rows; ++row) {
                for (SHORT column = 0; column < columns; ++column) {
                    const CHAR_INFO& cell = cells[static_cast<std::size_t>(row * columns + column)];
                    const char32_t glyph = cell.Char.UnicodeChar;
                    const std::optional<std::uint8_t> byte = pc::code_page_character(page, glyph);
                    char hex[8];
                    if (byte) {
                        std::snprintf(hex, sizeof hex, "%02X%02X", *byte, cell.Attributes & 0xFF);
                    } else {
                        std::snprintf(hex, sizeof hex, "??%02X", cell.Attributes & 0xFF);
                    }
                    text += hex;
                }
                text += "\n";
            }
            // The last line, by which a reader knows that it has it all.
            text += "end\n";
        }
    }
    if (text.empty()) {
        std::fprintf(stderr, "the console could not be read: error %lu\n",
                     static_cast<unsigned long>(GetLastError()));
    }
    CloseHandle(input);
    CloseHandle(output);
    return text;
}

void write_file(const char* path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

BOOL WINAPI ignore_break(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// Opens the console's active screen buffer.
HANDLE open_console_output() {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// Makes the console's buffer rows tall (0: as it is) and its window columns
// x window_rows (0: as it is), then writes lines numbered lines into it.
void prepare_console(SHORT buffer_rows, SHORT columns, SHORT window_rows, int lines) {
    const HANDLE output = open_console_output();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info)) {
        const SHORT width = columns > 0 ? columns : info.dwSize.X;
        const SHORT height = window_rows > 0
                                 ? window_rows
                                 : static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
        const SHORT tall = buffer_rows > 0 ? buffer_rows : info.dwSize.Y;
        const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1),
                                static_cast<SHORT>(height - 1)};
        SetConsoleWindowInfo(output, TRUE, &window);
        SetConsoleScreenBufferSize(output, COORD{width, std::max(tall, height)});
        SetConsoleWindowInfo(output, TRUE, &window);
    }
    for (int line = 1; line <= lines; ++line) {
        const std::wstring text = L"user line " + std::to_wstring(line) + L"\r\n";
        DWORD written = 0;
        WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    CloseHandle(output);
}

// How many times the holder tries to start the program, and the pause
// between two tries.
constexpr int start_attempts = 5;
constexpr DWORD start_pause_ms = 200;

// Runs the program in this console, records its exit code, holds on.
int hold(int argc, char** argv) {
    int first = 2; // the first word after the options
    SHORT buffer_rows = 0;
    SHORT columns = 0;
    SHORT window_rows = 0;
    int lines = 0;
    for (;;) {
        const std::string option = first < argc ? argv[first] : "";
        if (option == "--buffer" && first + 1 < argc) {
            buffer_rows = static_cast<SHORT>(std::atoi(argv[first + 1]));
            first += 2;
        } else if (option == "--window" && first + 2 < argc) {
            columns = static_cast<SHORT>(std::atoi(argv[first + 1]));
            window_rows = static_cast<SHORT>(std::atoi(argv[first + 2]));
            first += 3;
        } else if (option == "--lines" && first + 1 < argc) {
            lines = std::atoi(argv[first + 1]);
            first += 2;
        } else {
            break;
        }
    }
    if (argc < first + 3) {
        return 2;
    }
    // Wine at times starts a process on a terminal without the console it
    // makes there: then the program, started from here, would get a console
    // window of its own. The holder says so and ends instead, to be started
    // again.
    if (describe_console().empty()) {
        write_file(argv[first], "no console: error " + std::to_string(GetLastError()) + "\n");
        return 3;
    }
    prepare_console(buffer_rows, columns, window_rows, lines);
    write_file(argv[first], describe_console());
    // Ctrl-C and Ctrl-Break reach every process of the console: they must
    // not end the holder. A handler, unlike ignoring them, is not inherited.
    SetConsoleCtrlHandler(ignore_break, TRUE);
    // The program's command line: this one's from the word after the files.
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring command;
    for (int i = first + 2; i < count; ++i) {
        command += (i > first + 2 ? L" \"" : L"\"") + std::wstring(words[i]) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    DWORD code = 255;
    std::string record;
    // Under load wine has at times refused to start a process: tried again a
    // few times, a moment apart.
    bool started = false;
    int attempt = 0;
    DWORD error = 0;
    for (; attempt < start_attempts && !started; ++attempt) {
        if (attempt > 0) {
            Sleep(start_pause_ms);
        }
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &child) != FALSE;
        if (!started) {
            error = GetLastError();
        }
    }
    if (started) {
        WaitForSingleObject(child.hProcess, INFINITE);
        GetExitCodeProcess(child.hProcess, &code);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
        record = std::to_string(code);
        if (attempt > 1) {
            record += " started at try " + std::to_string(attempt) + " (error " +
                      std::to_string(error) + ")";
        }
        record += "\n";
    } else {
        // The exit code of a program that did not start, and why not.
        record = std::to_string(code) + " not started: error " + std::to_string(error) + "\n";
    }
    write_file(argv[first + 1], record);
    Sleep(INFINITE);
    return 0;
}

// Moves the window of the attached console rows down its buffer.
int scroll(SHORT rows) {
    const HANDLE output = open_console_output();
    const SMALL_RECT by{0, rows, 0, rows};
    // Refused where the buffer is no taller than the window: nothing moves.
    SetConsoleWindowInfo(output, FALSE, &by);
    CloseHandle(output);
    return 0;
}

// Makes the window of the attached console this many rows tall, its buffer
// kept, as a user who drags a console window's lower edge up does.
int shorten(SHORT rows) {
    const HANDLE output = open_console_output();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    bool done = GetConsoleScreenBufferInfo(output, &info);
    if (done) {
        SMALL_RECT window = info.srWindow;
        window.Bottom = static_cast<SHORT>(window.Top + rows - 1);
        done = SetConsoleWindowInfo(output, TRUE, &window);
    }
    CloseHandle(output);
    return done ? 0 : 2;
}

// One key record of the keypad.
INPUT_RECORD key_record(WORD virtual_key, WORD scan_code, wchar_t character, DWORD state,
                        bool down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = down ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtual_key;
    key.wVirtualScanCode = scan_code;
    key.uChar.UnicodeChar = character;
    key.dwControlKeyState = state | NUMLOCK_ON;
    return record;
}

// Alt held, the keypad's digits typed, Alt released with the character.
int alt_keypad(const char* digits, wchar_t character) {
    // The keypad's scan codes of the digits 0 to 9.
    constexpr WORD keypad_scan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<INPUT_RECORD> records;
    records.push_back(key_record(VK_MENU, 0x38, 0, LEFT_ALT_PRESSED, true));
    for (const char* d = digits; *d >= '0' && *d <= '9'; ++d) {
        const int digit = *d - '0';
        for (const bool down : {true, false}) {
            records.push_back(key_record(static_cast<WORD>(VK_NUMPAD0 + digit), keypad_scan[digit],
                                         0, LEFT_ALT_PRESSED, down));
        }
    }
    records.push_back(key_record(VK_MENU, 0x38, character, 0, false));
    DWORD written = 0;
    const bool done =
        WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) &&
        written == records.size();
    CloseHandle(input);
    return done ? 0 : 2;
}

// A key pressed and released: its virtual key and character, a grey key
// (marked enhanced) where it has no character.
int press_key(WORD virtual_key, wchar_t character) {
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const WORD scan = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    const DWORD state = character == 0 ? ENHANCED_KEY : 0;
    const INPUT_RECORD records[2] = {key_record(virtual_key, scan, character, state, true),
                                     key_record(virtual_key, scan, character, state, false)};
    DWORD written = 0;
    const bool done = WriteConsoleInputW(input, records, 2, &written) && written == 2;
    CloseHandle(input);
    return done ? 0 : 2;
}

// Holds a file open for writing until the process is ended.
int write_open(const char* path) {
    const std::wstring name = windows_path(path);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 2;
    }
    std::puts("open");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

} // namespace

// Attaches to the console of the process of this image.
bool attach(const char* image) {
    const DWORD process = find_process(windows_path(image));
    if (process == 0) {
        return false;
    }
    FreeConsole();
    if (!AttachConsole(process)) {
        std::fprintf(stderr, "no console of process %lu: error %lu\n",
                     static_cast<unsigned long>(process),
                     static_cast<unsigned long>(GetLastError()));
        return false;
    }
    return true;
}

// Gives the attached console a buffer and window of this size.
// Whether the buffer and its window are columns x rows, the window on all
// of the buffer.
bool sized(HANDLE output, SHORT columns, SHORT rows) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return GetConsoleScreenBufferInfo(output, &info) && info.dwSize.X == columns &&
           info.dwSize.Y == rows && info.srWindow.Left == 0 && info.srWindow.Top == 0 &&
           info.srWindow.Right == columns - 1 && info.srWindow.Bottom == rows - 1;
}

int resize(SHORT columns, SHORT rows) {
    const HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // The buffer and the window in one call, as a console window that a user
    // resizes changes both: the viewer, which fits its own buffer to the
    // window, never sees the one changed without the other.
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    bool done = false;
    if (GetConsoleScreenBufferInfoEx(output, &info)) {
        info.dwSize = COORD{columns, rows};
        info.srWindow =
            SMALL_RECT{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
        done = SetConsoleScreenBufferInfoEx(output, &info) && sized(output, columns, rows);
    }
    if (!done) {
        // A console without the one call: the window and the buffer in
        // turn. A window larger than its buffer cannot be, nor a buffer
        // smaller than its window: a smaller window goes first, a larger one
        // after; the buffer is set once more at the end, so that the size
        // event comes after both changes.
        const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1),
                                static_cast<SHORT>(rows - 1)};
        SetConsoleWindowInfo(output, TRUE, &window);
        done = SetConsoleScreenBufferSize(output, COORD{columns, rows}) &&
               SetConsoleWindowInfo(output, TRUE, &window) &&
               SetConsoleScreenBufferSize(output, COORD{columns, rows});
    }
    CloseHandle(output);
    return done ? 0 : 2;
}

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "--hold") {
        return hold(argc, argv);
    }
    if (mode == "--running" && argc == 3) {
        return find_process(windows_path(argv[2])) != 0 ? 0 : 2;
    }
    if (mode == "--write-open" && argc == 3) {
        return write_open(argv[2]);
    }
    if (mode == "--resize" && argc == 5) {
        if (!attach(argv[2])) {
            return 2;
        }
        return resize(static_cast<SHORT>(std::atoi(argv[3])),
                      static_cast<SHORT>(std::atoi(argv[4])));
    }
    if (mode == "--scroll" && argc == 4) {
        return attach(argv[2]) ? scroll(static_cast<SHORT>(std::atoi(argv[3]))) : 2;
    }
    if (mode == "--shorten" && argc == 4) {
        return attach(argv[2]) ? shorten(static_cast<SHORT>(std::atoi(argv[3]))) : 2;
    }
    if (mode == "--event" && argc == 4) {
        if (!attach(argv[2])) {
            return 2;
        }
        SetConsoleCtrlHandler(ignore_break, TRUE);
        const DWORD event = std::string(argv[3]) == "break" ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
        return GenerateConsoleCtrlEvent(event, 0) ? 0 : 2;
    }
    if (mode == "--alt-keypad" && argc == 5) {
        if (!attach(argv[2])) {
            return 2;
        }
        return alt_keypad(argv[3], static_cast<wchar_t>(std::strtoul(argv[4], nullptr, 16)));
    }
    if (mode == "--key" && argc == 5) {
        if (!attach(argv[2])) {
            return 2;
        }
        return press_key(static_cast<WORD>(std::strtoul(argv[3], nullptr, 16)),
                         static_cast<wchar_t>(std::strtoul(argv[4], nullptr, 16)));
    }
    if (argc != 2) {
        std::fputs("usage: console_probe IMAGE-PATH\n", stderr);
        return 2;
    }
    if (!attach(argv[1])) {
        return 2;
    }
    const std::string text = describe_console();
    if (text.empty()) {
        return 2;
    }
    // Written to the standard output as it was given, never to the console.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        std::fputs("the console's picture could not be written\n", stderr);
        return 3;
    }
    return 0;
}
