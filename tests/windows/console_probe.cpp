// The console side of the end-to-end tests, in two uses.
//   console_probe IMAGE-PATH: finds the process of that image, attaches to
//     its console and prints what the console holds.
//   console_probe --hold STATE-FILE EXIT-FILE PROGRAM ARGUMENTS...: writes
//     what its console holds into STATE-FILE, runs the program in the same
//     console, writes its exit code into EXIT-FILE and then keeps the
//     console alive (until it is ended), so that it can be read afterwards.
//   console_probe --resize IMAGE-PATH COLUMNS ROWS: attaches to the console
//     of that image and gives it a buffer and window of this size.
// What a console holds: "modes INPUT OUTPUT CODE-PAGE ATTRIBUTE"
// (modes and attribute in hex), "cursor ROW
// COLUMN VISIBLE SIZE" (0-based, in the window), then one line per window
// row of four hex digits a cell: its byte in the code page that
// GLANCER_CODEPAGE names, 437 by default (?? for a glyph outside it), and
// its attribute. Exit 2: no such process or no console.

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

// The process whose image is this path, 0 for none.
DWORD find_process(const std::wstring& image) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
         more = Process32NextW(snapshot, &entry)) {
        const HANDLE process =
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr) {
            continue;
        }
        wchar_t path[MAX_PATH * 2];
        DWORD length = MAX_PATH * 2;
        if (QueryFullProcessImageNameW(process, 0, path, &length) &&
            _wcsicmp(path, image.c_str()) == 0) {
            found = entry.th32ProcessID;
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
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
            char line[80];
            std::snprintf(line, sizeof line, "modes %lX %lX %u %02X\ncursor %d %d %d %lu\n",
                          static_cast<unsigned long>(input_mode),
                          static_cast<unsigned long>(output_mode), GetConsoleOutputCP(),
                          info.wAttributes & 0xFF, info.dwCursorPosition.Y - info.srWindow.Top,
                          info.dwCursorPosition.X - info.srWindow.Left, cursor.bVisible ? 1 : 0,
                          static_cast<unsigned long>(cursor.dwSize));
            text = line;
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
        }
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

// Runs the program in this console, records its exit code, holds on.
int hold(const char* state_file, const char* exit_file) {
    write_file(state_file, describe_console());
    // Ctrl-C and Ctrl-Break reach every process of the console: they must
    // not end the holder. A handler, unlike ignoring them, is not inherited.
    SetConsoleCtrlHandler(ignore_break, TRUE);
    // The program's command line: this one's from its fourth word on.
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring command;
    for (int i = 4; i < count; ++i) {
        command += (i > 4 ? L" \"" : L"\"") + std::wstring(words[i]) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    DWORD code = 255;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &child)) {
        WaitForSingleObject(child.hProcess, INFINITE);
        GetExitCodeProcess(child.hProcess, &code);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }
    write_file(exit_file, std::to_string(code) + "\n");
    Sleep(INFINITE);
    return 0;
}

} // namespace

// Attaches to the console of the process of this image.
bool attach(const char* image) {
    const DWORD process = find_process(windows_path(image));
    FreeConsole();
    return process != 0 && AttachConsole(process);
}

// Gives the attached console a buffer and window of this size.
int resize(SHORT columns, SHORT rows) {
    const HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    // A window larger than its buffer cannot be, nor a buffer smaller than
    // its window: a smaller window goes first, a larger one after.
    SetConsoleWindowInfo(output, TRUE, &window);
    // The buffer is set once more at the end, as a console window that a
    // user resizes does, so that the size event comes after both changes.
    const bool done = SetConsoleScreenBufferSize(output, COORD{columns, rows}) &&
                      SetConsoleWindowInfo(output, TRUE, &window) &&
                      SetConsoleScreenBufferSize(output, COORD{columns, rows});
    CloseHandle(output);
    return done ? 0 : 2;
}

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--hold") {
        return hold(argv[2], argv[3]);
    }
    if (argc == 5 && std::string(argv[1]) == "--resize") {
        if (!attach(argv[2])) {
            return 2;
        }
        return resize(static_cast<SHORT>(std::atoi(argv[3])),
                      static_cast<SHORT>(std::atoi(argv[4])));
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
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
