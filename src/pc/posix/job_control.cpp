#include "pc/posix/job_control.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "pc/posix/change_record.hpp"
#include "pc/posix/system.hpp"
#include "pc/posix/width_question.hpp"

namespace pc::posix {

namespace {

// How far up the line of parents the group is followed; a group is almost
// always one process, or a shell and the one command it runs.
inline constexpr int ancestors_max = 16;
// Room for the start of /proc/PID/stat, up to and past the session field.
inline constexpr std::size_t stat_bytes_max = 512;

// The parent of a process other than this one, from /proc/PID/stat (the
// fourth field, after the name in parentheses, which may hold anything);
// -1 when it cannot be read.
pid_t parent_of(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int descriptor =
        sys::retry_interrupted([&] { return sys::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (descriptor < 0) {
        return -1;
    }
    char text[stat_bytes_max];
    const ssize_t n =
        sys::retry_interrupted([&] { return sys::read(descriptor, text, sizeof text - 1); });
    // Only read from: a failed close loses nothing.
    sys::close(descriptor);
    if (n <= 0) {
        return -1;
    }
    const std::string stat(text, static_cast<std::size_t>(n));
    const std::size_t name_end = stat.rfind(')');
    // ") S PPID ...": the state letter, then the parent.
    if (name_end == std::string::npos || name_end + 4 >= stat.size()) {
        return -1;
    }
    return static_cast<pid_t>(std::strtol(stat.c_str() + name_end + 4, nullptr, 10));
}

} // namespace

bool group_orphaned() {
    const pid_t group = ::getpgrp();
    const pid_t session = ::getsid(0);
    // Up the line of parents within the group: the first one outside it
    // decides. A parent that cannot be read counts as one that can
    // continue the group, so that a stop stops as it always has.
    pid_t parent = ::getppid();
    for (int depth = 0; depth < ancestors_max && parent > 0; ++depth) {
        const pid_t parent_group = ::getpgid(parent);
        if (parent_group < 0) {
            return false;
        }
        if (parent_group != group) {
            return ::getsid(parent) != session;
        }
        parent = parent_of(parent);
    }
    return parent == 0;
}

bool stop_as_asked(HostState& h) {
    if (group_orphaned()) {
        h.pending.stop = 0;
        return false;
    }
    // A stopped process leaves the terminal to the shell at once, also one
    // that takes no more output: an answer still due is read first (within
    // its short bound), then the settings come back, and the screen's undo
    // goes out as far as the terminal takes it within the ending bound.
    settle_width_answer(h);
    give_back_changes_at_once(h.changes, h.tty);
    // A continue that comes before the process has stopped drops the stop,
    // as it would drop a stop signal still pending, so that a burst of
    // stops and continues ends running. The stop is raised held, with its
    // own disposition back, and acts when it is let through; a SIGCONT that
    // comes between throws it away.
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, SIGTSTP);
    sigset_t before{};
    ::sigprocmask(SIG_BLOCK, &stop_signal, &before);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &h.found.stop, &ours);
    if (h.pending.stop != 0) {
        h.pending.stop = 0;
        ::raise(SIGTSTP);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    // Continued, or never stopped: the next stop comes to our handler
    // again. The continue is taken care of by the caller, which takes the
    // terminal again once.
    ::sigaction(SIGTSTP, &ours, nullptr);
    h.pending.continued = 0;
    return true;
}

} // namespace pc::posix
