// The process's standard streams: output at once on a device and gathered
// for a file, error output at once, and the input's status; and the
// streams found closed at the start filled.

#include "pc/posix/streams.hpp"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "pc/host.hpp"
#include "pc/posix/host_state.hpp"
#include "pc/posix/signals.hpp"
#include "pc/posix/system.hpp"

namespace pc::host {

namespace {

// Writes to a standard stream so that a stream whose reader has gone
// (`glancer F | true`) fails the write with EPIPE and loses its bytes,
// rather than ending the process. While the host's handlers are in place
// their SIGPIPE handler tells that SIGPIPE from one sent from outside;
// otherwise SIGPIPE is ignored for the write and the disposition found put
// back after.
void write_stream(int descriptor, const char* bytes, std::size_t length) {
    if (length == 0) {
        return;
    }
    if (posix::host_state().handlers_installed) {
        posix::sys::write_all(descriptor, bytes, length);
        return;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction found {};
    // sigaction fails only for a signal that cannot be caught; SIGPIPE can.
    ::sigaction(SIGPIPE, &ignore, &found);
    posix::sys::write_all(descriptor, bytes, length);
    ::sigaction(SIGPIPE, &found, nullptr);
}

} // namespace

bool stdout_is_console() {
    return posix::host_state().stdout_console;
}

void write_stdout_bytes(const char* bytes, std::size_t length) {
    write_stream(STDOUT_FILENO, bytes, length);
}

void write_stderr(const char* bytes, std::size_t length) {
    write_stream(STDERR_FILENO, bytes, length);
}

bool stdin_ready(int wait_ms) {
    const posix::HostState& h = posix::host_state();
    // A signal wakes the wait through the self-pipe where there is one, and
    // by interrupting it in any case.
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {h.wake[0], POLLIN, 0}};
    const int ready = posix::sys::poll(watched, 2, wait_ms < 0 ? -1 : wait_ms);
    if ((watched[1].revents & POLLIN) != 0) {
        posix::drain_wake(h);
    }
    // A closed or broken standard input counts as ready: no key can come.
    // A wait ended by a signal counts as not ready: the caller acts on the
    // signal and asks again.
    return ready > 0 && watched[0].revents != 0;
}

} // namespace pc::host

namespace pc::posix {

void fill_closed_standard_streams() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
            const int null = sys::retry_interrupted([&] {
                return sys::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            });
            if (null >= 0 && null != descriptor) {
                ::dup2(null, descriptor);
                // The copy is what counts; a failed close of the original loses nothing.
                sys::close(null);
            }
        }
    }
}

} // namespace pc::posix
