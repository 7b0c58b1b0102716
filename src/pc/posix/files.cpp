// Files read from the system, and the address space of far memory.

#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "pc/host.hpp"
#include "pc/posix/system.hpp"

namespace pc::host {

// A file past 2 GiB opens and is read only with 64-bit file sizes and
// offsets, which a 32-bit system gives when the build asks for them.
static_assert(sizeof(off_t) >= 8, "the build asks for 64-bit file offsets");

namespace {

// The size and boundary of the system's large pages (x86-64 and most others).
inline constexpr std::size_t huge_page_bytes = 2 * 1024 * 1024;

// Whether a descriptor is the process's controlling terminal, by whatever
// name it was opened (/dev/tty or the terminal's own path): that is the
// keyboard, which cannot be read as a file too. The session of a terminal
// is told only to a process whose controlling terminal it is.
bool is_controlling_terminal(int descriptor) {
    return ::isatty(descriptor) == 1 && ::tcgetsid(descriptor) == ::getsid(0);
}

} // namespace

void* map_memory(std::size_t bytes) {
    // Mapped a large page over and trimmed to a large page's boundary, so
    // that ranges of whole large pages within it can have them.
    const std::size_t padded = bytes + huge_page_bytes;
    void* memory = posix::sys::mmap(padded);
    if (memory == nullptr) {
        return nullptr;
    }
    char* const start = static_cast<char*>(memory);
    const std::size_t head =
        (huge_page_bytes - reinterpret_cast<std::uintptr_t>(start) % huge_page_bytes) %
        huge_page_bytes;
    // Trimming gives address space back; should it fail, the range is only
    // larger than asked.
    if (head > 0) {
        posix::sys::munmap(start, head);
    }
    posix::sys::munmap(start + head + bytes, padded - head - bytes);
    return start + head;
}

void unmap_memory(void* memory, std::size_t bytes) {
    // Only the end of the program unmaps; a failure there loses nothing.
    posix::sys::munmap(memory, bytes);
}

void prepare_memory([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) {
    // A range of whole large pages is given in large pages where the system
    // allows them. Older kernels lack the advice; the pages then come as
    // they are touched.
#if GLANCER_HAS_MADV_HUGEPAGE
    if (bytes % huge_page_bytes == 0 &&
        reinterpret_cast<std::uintptr_t>(memory) % huge_page_bytes == 0) {
        ::madvise(memory, bytes, MADV_HUGEPAGE);
    }
#endif
#if GLANCER_HAS_MADV_POPULATE_WRITE
    ::madvise(memory, bytes, MADV_POPULATE_WRITE);
#endif
}

int open_read_only(const char* name) {
    const int descriptor = posix::sys::retry_interrupted(
        [&] { return posix::sys::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC); });
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) < 0 || S_ISDIR(status.st_mode) ||
        is_controlling_terminal(descriptor)) {
        // Only read from: a failed close loses nothing.
        posix::sys::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool file_ready(int descriptor) {
    pollfd file{descriptor, POLLIN, 0};
    return posix::sys::poll(&file, 1, 0) != 0;
}

long read_file(int descriptor, void* buffer, std::size_t bytes) {
    return static_cast<long>(
        posix::sys::retry_interrupted([&] { return posix::sys::read(descriptor, buffer, bytes); }));
}

void close_file(int descriptor) {
    // Only read from: a failed close loses nothing, and it is never retried.
    posix::sys::close(descriptor);
}

} // namespace pc::host
