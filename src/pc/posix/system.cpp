// The host's system calls as the system makes them. Nothing else belongs in
// this file: a test that links its own definitions of these replaces it.

#include "pc/posix/system.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pc::posix::sys {

int open(const char* path, int flags) {
    return ::open(path, flags);
}

int close(int descriptor) {
    return ::close(descriptor);
}

ssize_t read(int descriptor, void* buffer, std::size_t bytes) {
    return ::read(descriptor, buffer, bytes);
}

ssize_t write(int descriptor, const void* bytes, std::size_t length) {
    return ::write(descriptor, bytes, length);
}

int poll(pollfd* descriptors, nfds_t count, int timeout_ms) {
    return ::poll(descriptors, count, timeout_ms);
}

int tcgetattr(int descriptor, termios* settings) {
    return ::tcgetattr(descriptor, settings);
}

int tcsetattr(int descriptor, const termios* settings) {
    return ::tcsetattr(descriptor, TCSANOW, settings);
}

void* mmap(std::size_t bytes) {
#if GLANCER_HAS_MAP_NORESERVE
    constexpr int reserve = MAP_NORESERVE;
#else
    constexpr int reserve = 0;
#endif
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | reserve, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

int munmap(void* memory, std::size_t bytes) {
    return ::munmap(memory, bytes);
}

} // namespace pc::posix::sys
