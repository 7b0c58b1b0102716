// The host's system calls for the fault tests: linked in place of the
// host's own, they call the system except where the script says otherwise.

#include "faults/scripted_system.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "pc/posix/system.hpp"

namespace glancer_test {

ScriptedFaults& scripted_faults() {
    static ScriptedFaults faults;
    return faults;
}

} // namespace glancer_test

namespace pc::posix::sys {

int open(const char* path, int flags) {
    const int descriptor = ::open(path, flags);
    glancer_test::scripted_faults().last_opened = descriptor;
    return descriptor;
}

int close(int descriptor) {
    return ::close(descriptor);
}

ssize_t read(int descriptor, void* buffer, std::size_t bytes) {
    glancer_test::ScriptedFaults& faults = glancer_test::scripted_faults();
    if (descriptor != faults.read_descriptor) {
        return ::read(descriptor, buffer, bytes);
    }
    ++faults.reads_made;
    if (faults.reads.empty()) {
        return ::read(descriptor, buffer, bytes);
    }
    const glancer_test::ReadFault fault = faults.reads.front();
    faults.reads.pop_front();
    if (fault.error != 0) {
        errno = fault.error;
        return -1;
    }
    return ::read(descriptor, buffer, fault.at_most == 0 ? bytes : std::min(bytes, fault.at_most));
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
    const int result = ::tcsetattr(descriptor, TCSANOW, settings);
    int& signal_number = glancer_test::scripted_faults().signal_after_isig_off;
    if (signal_number != 0 && (settings->c_lflag & ISIG) == 0) {
        ::raise(std::exchange(signal_number, 0));
    }
    return result;
}

void* mmap(std::size_t bytes) {
    if (glancer_test::scripted_faults().map_fails) {
        return nullptr;
    }
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

int munmap(void* memory, std::size_t bytes) {
    return ::munmap(memory, bytes);
}

} // namespace pc::posix::sys
