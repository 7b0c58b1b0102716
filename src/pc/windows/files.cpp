// Files read from the system, opened by their wide names, and the address
// space of far memory.

#include <algorithm>
#include <string>

#include "pc/host.hpp"
#include "pc/windows/host_state.hpp"
#include "pc/windows/input.hpp"
#include "pc/windows/wide_text.hpp"

namespace pc::host {

namespace {

using windows::valid;

// The most one read call is given: its count is a DWORD.
inline constexpr std::size_t read_chunk_bytes = std::size_t{1} << 30;
// How long one wait for a silent pipe lasts: a pipe's handle cannot be
// waited on together with the console's input, so the wait looks again at
// this pace while the pipe is silent, and never while a file has data.
inline constexpr DWORD file_wait_ms = 50;

// The handle of a descriptor from open_read_only; invalid for any other.
HANDLE file_handle(int descriptor) {
    const std::vector<HANDLE>& files = windows::host_state().files;
    if (descriptor < 0 || static_cast<std::size_t>(descriptor) >= files.size()) {
        return INVALID_HANDLE_VALUE;
    }
    return files[static_cast<std::size_t>(descriptor)];
}

} // namespace

void* map_memory(std::size_t bytes) {
    // Reserved and committed at once; the system gives each page as it is
    // first touched.
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmap_memory(void* memory, std::size_t /*bytes: the whole reservation goes*/) {
    // Only the end of the program unmaps; a failure there loses nothing.
    VirtualFree(memory, 0, MEM_RELEASE);
}

void prepare_memory(void* /*memory*/, std::size_t /*bytes*/) {
    // The pages come as they are touched; only speed depends on this.
}

int open_read_only(const char* name) {
    windows::HostState& h = windows::host_state();
    const std::wstring wide = windows::long_path(windows::wide_from_utf8(name));
    // Shared for reading, writing and deleting: a file another program
    // writes (a live log) or removes can still be read. A directory cannot
    // be opened this way: it needs backup semantics.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!valid(handle)) {
        return -1;
    }
    // The console (CON, CONIN$, CONOUT$ or any other name of it) is the
    // keyboard and the screen, not a file.
    DWORD mode = 0;
    if (GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
        CloseHandle(handle); // only opened: a failed close loses nothing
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
    return !valid(handle) || windows::handle_ready(handle, 0);
}

void wait_for_input(KeyQueue& typed, bool console, int file, bool wait) {
    windows::HostState& h = windows::host_state();
    DWORD wait_ms = wait ? INFINITE : 0;
    if (file >= 0) {
        const HANDLE handle = file_handle(file);
        if (!valid(handle) || windows::handle_ready(handle, 0)) {
            return;
        }
        wait_ms = wait ? file_wait_ms : 0;
        if (!console || !valid(h.input)) {
            windows::handle_ready(handle, wait_ms);
            return;
        }
    }
    if (console && valid(h.input)) {
        windows::wait_for_console(h, typed, wait_ms);
    }
}

long read_file(int descriptor, void* buffer, std::size_t bytes) {
    const HANDLE handle = file_handle(descriptor);
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(bytes, read_chunk_bytes));
    if (!valid(handle) || !ReadFile(handle, buffer, wanted, &got, nullptr)) {
        // The writer of a pipe closing is its end, not an error.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<long>(got);
}

void close_file(int descriptor) {
    const HANDLE handle = file_handle(descriptor);
    if (valid(handle)) {
        // Only read from: a failed close loses nothing.
        CloseHandle(handle);
        windows::host_state().files[static_cast<std::size_t>(descriptor)] = nullptr;
    }
}

} // namespace pc::host
