// The host's system calls that the fault tests script. The linker sends the
// host's calls of these four to the definitions here (--wrap, set with the
// symbols' names in the tests' build); each gives the script's fault where
// there is one and calls the host's own call otherwise. Every other call is
// the host's, untouched.

#include "faults/scripted_system.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <type_traits>
#include <utility>

#include "pc/posix/system.hpp"

namespace glancer_test {

ScriptedFaults& scripted_faults() {
    static ScriptedFaults faults;
    return faults;
}

} // namespace glancer_test

namespace glancer_test::linked {

// The build names the size type's letter in the mangled names (GLANCER_SIZE_CODE).
static_assert(std::is_same_v<std::size_t, unsigned int> == (GLANCER_SIZE_CODE[0] == 'j'),
              "the mangled names below spell std::size_t as the build says");

// The host's own calls, by the names the linker gives them beside the
// scripted ones.
int host_open(const char* path, int flags) asm("__real__ZN2pc5posix3sys4openEPKci");
ssize_t host_read(int descriptor, void* buffer,
                  std::size_t bytes) asm("__real__ZN2pc5posix3sys4readEiPv" GLANCER_SIZE_CODE);
void* host_mmap(std::size_t bytes) asm("__real__ZN2pc5posix3sys4mmapE" GLANCER_SIZE_CODE);
int host_tcsetattr(int descriptor,
                   const termios* settings) asm("__real__ZN2pc5posix3sys9tcsetattrEiPK7termios");

// The scripted calls, by the names the host's calls of them are sent to.
int scripted_open(const char* path, int flags) asm("__wrap__ZN2pc5posix3sys4openEPKci");
ssize_t scripted_read(int descriptor, void* buffer,
                      std::size_t bytes) asm("__wrap__ZN2pc5posix3sys4readEiPv" GLANCER_SIZE_CODE);
void* scripted_mmap(std::size_t bytes) asm("__wrap__ZN2pc5posix3sys4mmapE" GLANCER_SIZE_CODE);
int scripted_tcsetattr(int descriptor, const termios* settings) asm(
    "__wrap__ZN2pc5posix3sys9tcsetattrEiPK7termios");

int scripted_open(const char* path, int flags) {
    const int descriptor = host_open(path, flags);
    glancer_test::scripted_faults().last_opened = descriptor;
    return descriptor;
}

ssize_t scripted_read(int descriptor, void* buffer, std::size_t bytes) {
    glancer_test::ScriptedFaults& faults = glancer_test::scripted_faults();
    if (descriptor != faults.read_descriptor) {
        return host_read(descriptor, buffer, bytes);
    }
    ++faults.reads_made;
    if (faults.reads.empty()) {
        return host_read(descriptor, buffer, bytes);
    }
    const glancer_test::ReadFault fault = faults.reads.front();
    faults.reads.pop_front();
    if (fault.error != 0) {
        errno = fault.error;
        return -1;
    }
    return host_read(descriptor, buffer,
                     fault.at_most == 0 ? bytes : std::min(bytes, fault.at_most));
}

void* scripted_mmap(std::size_t bytes) {
    return glancer_test::scripted_faults().map_fails ? nullptr : host_mmap(bytes);
}

// A signal sent from outside the moment Ctrl-C is turned off, when the
// script asks for one.
int scripted_tcsetattr(int descriptor, const termios* settings) {
    const int result = host_tcsetattr(descriptor, settings);
    int& signal_number = glancer_test::scripted_faults().signal_after_isig_off;
    if (signal_number != 0 && (settings->c_lflag & ISIG) == 0) {
        ::raise(std::exchange(signal_number, 0));
    }
    return result;
}

} // namespace glancer_test::linked
