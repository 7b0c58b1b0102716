/*
 * Starts, waits for and ends child processes for the tests, on top of posix_spawn, waitpid and
 * poll. A SpawnSetup owns the two spawn objects, and start_clean fills them so that the child
 * inherits little and leads its own session. The pid then goes to one of the reaping functions,
 * which turn the wait status into one exit code. A child can be reaped only once.
 */
#include "support/child_process.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <system_error>

#include <sys/wait.h>
#include <unistd.h>

namespace glancer_test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Exit code given for a child that a signal ended: this plus the signal.
constexpr int signal_exit_base = 128;

} // namespace

void check_spawn(int error, const char* what) {
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), what);
    }
}

SpawnSetup::SpawnSetup() {
    check_spawn(::posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    // A constructor that throws gets no destructor call, so the file actions already made are
    // released here by hand.
    if (const int error = ::posix_spawnattr_init(&attributes); error != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        check_spawn(error, "posix_spawnattr_init");
    }
}

SpawnSetup::~SpawnSetup() {
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
}

void start_clean(SpawnSetup& setup) {
    check_spawn(::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1),
                "posix_spawn: closing descriptors");
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    // Ignored signals would otherwise stay ignored in the child.
    check_spawn(::posix_spawnattr_setsigdefault(&setup.attributes, &all), "posix_spawn: signals");
    check_spawn(::posix_spawnattr_setsigmask(&setup.attributes, &none), "posix_spawn: mask");
    // Without these flags the two signal sets have no effect. The new session also makes the
    // child's pid its process group's id, which kill_and_reap relies on.
    check_spawn(::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID |
                                                                  POSIX_SPAWN_SETSIGDEF |
                                                                  POSIX_SPAWN_SETSIGMASK),
                "posix_spawn: flags");
}

int exit_code_of(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        // A child ended by SIGKILL, 9, gives 137.
        return signal_exit_base + WTERMSIG(status);
    }
    return -1;
}

int reap_blocking(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return exit_code_of(status);
}

std::optional<int> reap_if_ended(pid_t pid) {
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid) {
        return exit_code_of(status);
    }
    // Returned both while the child still runs and when waitpid fails.
    return std::nullopt;
}

void kill_and_reap(pid_t pid) {
    // Either may find nothing left to kill; the wait below still reaps.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    reap_blocking(pid);
}

milliseconds remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    // A passed deadline gives 0, as poll would take a negative timeout as no limit.
    return std::max(left, milliseconds(0));
}

int poll_for(pollfd* fds, nfds_t count, milliseconds wait) {
    // The deadline is set once, so a 500 ms wait interrupted after 200 goes on for 300, not 500.
    const auto deadline = Clock::now() + wait;
    for (;;) {
        const auto timeout =
            static_cast<int>(std::min<long long>(remaining(deadline).count(), INT_MAX));
        const int ready = ::poll(fds, count, timeout);
        if (ready >= 0) {
            return ready;
        }
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "poll");
        }
    }
}

} // namespace glancer_test
