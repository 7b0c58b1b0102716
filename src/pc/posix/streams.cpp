// The process's standard streams: output at once on a device and gathered
// for a file, error output at once, and the input's status; and the
// streams found closed at the start filled.

#include "pc/posix/streams.hpp"

#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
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
    // Text reaches a terminal with its line ends as CR LF already; a
    // terminal that turns each LF into CR LF itself (OPOST with ONLCR, as
    // terminals are set by default) gets the LF alone, so that it shows
    // one CR, not two.
    termios settings{};
    if (!posix::host_state().stdout_console ||
        !posix::sys::read_settings(STDOUT_FILENO, settings) ||
        (settings.c_oflag & (OPOST | ONLCR)) != (OPOST | ONLCR)) {
        write_stream(STDOUT_FILENO, bytes, length);
        return;
    }
    std::string text(bytes, length);
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
        ++at;
    }
    write_stream(STDOUT_FILENO, text.data(), text.size());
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
