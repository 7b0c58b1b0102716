#pragma once
// The children the harness starts and its waits on them: posix_spawn's
// settings, set up and given back in one place, a child reaped with or
// without waiting, and poll() bounded by a deadline.

#include <chrono>
#include <optional>

#include <poll.h>
#include <spawn.h>
#include <sys/types.h>

namespace glancer_test {

// Throws a posix_spawn call's error, if it gave one.
void check_spawn(int error, const char* what);

// What posix_spawn is given, set up and given back with it.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup();
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Ends the set-up of a child that starts clean, after the actions that give
// it its standard three descriptors: every descriptor above them closed,
// every signal at its default and none blocked (ignored signals and the
// mask survive exec), in a session of its own.
void start_clean(SpawnSetup& setup);

// The exit code of a wait status: the status itself, or 128 + the signal.
int exit_code_of(int status);
// Waits for a child without a time-out and gives its exit code.
int reap_blocking(pid_t pid);
// Reaps a child if it has ended; the exit code when it had, else nothing.
std::optional<int> reap_if_ended(pid_t pid);
// Kills a child that has not been reaped, with its whole process group, and
// reaps it. Its process group id cannot have been reused while it is unreaped.
void kill_and_reap(pid_t pid);

// Time left until a deadline, never negative.
std::chrono::milliseconds remaining(std::chrono::steady_clock::time_point deadline);
// poll() on descriptors for at most `wait`, retrying on EINTR; the number
// ready, or 0 on time-out.
int poll_for(pollfd* fds, nfds_t count, std::chrono::milliseconds wait);

} // namespace glancer_test
