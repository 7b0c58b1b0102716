#pragma once
// The system calls the host makes, each a thin call of its own. They are
// defined apart from the rest of the host (system.cpp), so that a test can
// link its own definitions instead and make a call fail, be interrupted or
// come back short.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include <poll.h>
#include <sys/types.h>
#include <termios.h>

namespace pc::posix::sys {

// Each is the call of the same name.
int open(const char* path, int flags);
int close(int descriptor);
ssize_t read(int descriptor, void* buffer, std::size_t bytes);
ssize_t write(int descriptor, const void* bytes, std::size_t length);
int poll(pollfd* descriptors, nfds_t count, int timeout_ms);
int tcgetattr(int descriptor, termios* settings);
// TCSANOW always: keys typed ahead stay queued.
int tcsetattr(int descriptor, const termios* settings);
void* mmap(std::size_t bytes);
int munmap(void* memory, std::size_t bytes);

// Makes a call again for as long as a signal interrupts it (it fails with
// EINTR), and gives its last result. Async-signal-safe when the call is.
// Not for close: a descriptor closed by an interrupted close is gone, and
// closing it again could close another file's new descriptor.
template <typename Call> auto retry_interrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) {
        result = call();
    }
    return result;
}

// The terminal's settings into settings, going on after interruptions;
// false when the descriptor refuses (it is no terminal, or it is gone).
// Async-signal-safe.
inline bool read_settings(int descriptor, termios& settings) {
    return retry_interrupted([&] { return sys::tcgetattr(descriptor, &settings); }) == 0;
}

// Sets the terminal's settings, going on after interruptions; a refusal is
// left to the caller's comment, since none can do more about it.
// Async-signal-safe.
inline void apply_settings(int descriptor, const termios& settings) {
    retry_interrupted([&] { return sys::tcsetattr(descriptor, &settings); });
}

// Writes every byte, going on after interruptions and short writes; gives
// up on an error, since nothing more can reach the descriptor then.
// Async-signal-safe.
inline void write_all(int descriptor, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t n = retry_interrupted([&] { return write(descriptor, bytes, length); });
        if (n <= 0) {
            return;
        }
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Writes what the descriptor takes within bound_ms, going on after
// interruptions and short writes; the bytes not written by then are given
// up, as they are on an error. On a non-blocking descriptor no write waits
// past the bound; on a blocking one a write that poll said would go out may
// still wait for room. Async-signal-safe.
inline void write_within(int descriptor, const char* bytes, std::size_t length, int bound_ms) {
    const auto now_ms = [] {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    };
    const std::int64_t deadline = now_ms() + bound_ms;
    while (length > 0) {
        const std::int64_t left = deadline - now_ms();
        pollfd room{descriptor, POLLOUT, 0};
        const int ready = left > 0 ? sys::poll(&room, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return; // the bound has passed, or the descriptor cannot be waited on
        }
        const ssize_t n = sys::write(descriptor, bytes, length);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

} // namespace pc::posix::sys
