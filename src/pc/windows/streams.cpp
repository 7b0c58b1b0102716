// The process's standard streams: output at once into the console (as the
// display's glyphs) or gathered for a file, error output at once, and the
// input's status.

#include <algorithm>
#include <string>

#include "pc/host.hpp"
#include "pc/windows/host_state.hpp"
#include "pc/windows/input.hpp"

namespace pc::host {

namespace {

using windows::valid;

// The most one write call is given: its count is a DWORD.
inline constexpr std::size_t write_chunk_bytes = std::size_t{1} << 30;
// The most wide characters one console write is given.
inline constexpr std::size_t console_chunk_characters = std::size_t{1} << 14;
// How long a wait for standard input without bound looks at a pipe before
// it looks again.
inline constexpr DWORD pipe_look_ms = 50;

// Writes every byte to a handle; gives up on an error, since nothing more
// can reach it.
void write_all(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        const auto chunk = static_cast<DWORD>(std::min(length, write_chunk_bytes));
        DWORD written = 0;
        if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) {
            return;
        }
        bytes += written;
        length -= written;
    }
}

// Text for the console from bytes in the display's code page: the control
// bytes the console acts on stay as they are, every other byte is its glyph.
std::wstring console_text(const char* bytes, std::size_t length, std::uint16_t code_page) {
    const CodePage& page = pc::code_page(code_page);
    std::wstring text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        const bool control =
            byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a' || byte == '\t';
        text.push_back(static_cast<wchar_t>(control ? byte : page.glyphs[byte]));
    }
    return text;
}

// Writes text into the console at its cursor; gives up on an error, since
// nothing more can reach it.
void write_console(HANDLE handle, const std::wstring& text) {
    const wchar_t* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min(left, console_chunk_characters));
        if (!WriteConsoleW(handle, p, chunk, &written, nullptr) || written == 0) {
            return;
        }
        p += written;
        left -= written;
    }
}

} // namespace

bool stdout_is_console() {
    return windows::host_state().stdout_console;
}

void write_stdout_bytes(const char* bytes, std::size_t length) {
    windows::HostState& h = windows::host_state();
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (h.stdout_console) {
        write_console(handle, console_text(bytes, length, h.code_page));
        h.wrote_to_console = true;
    } else if (valid(handle)) {
        write_all(handle, bytes, length);
    }
}

void write_stderr(const char* bytes, std::size_t length) {
    windows::HostState& h = windows::host_state();
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (!valid(handle)) {
        return;
    }
    // Each line ends in CR LF, as those on standard output do.
    std::string text;
    text.reserve(length + 2);
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
            text += '\r';
        }
        text += bytes[i];
    }
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        write_console(handle, console_text(text.data(), text.size(), h.code_page));
        h.wrote_to_console = true;
    } else {
        write_all(handle, text.data(), text.size());
    }
}

bool stdin_ready(int wait_ms, bool take_ctrl_c) {
    windows::HostState& h = windows::host_state();
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    // No standard input counts as ready: no key can come.
    if (!valid(handle)) {
        return true;
    }
    auto wait = static_cast<DWORD>(std::max(wait_ms, 0));
    if (wait_ms < 0) {
        // A console or a device is waited on until it has input; a pipe
        // cannot be, so it is looked at again after a while.
        wait = GetFileType(handle) == FILE_TYPE_PIPE ? pipe_look_ms : INFINITE;
    }
    return windows::handle_ready(handle, wait, take_ctrl_c ? h.breaks : nullptr);
}

} // namespace pc::host
