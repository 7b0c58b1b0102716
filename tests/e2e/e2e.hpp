#pragma once
// What every end-to-end test of the viewer uses: the binary under test, the
// harness and the checks of how the terminal is left.

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include "support/pty_session.hpp"
#include "support/sample_files.hpp"
#include "support/terminal_checks.hpp"

namespace glancer_e2e {

using glancer_test::expect_given_back;
using glancer_test::expect_same_settings;
using glancer_test::process_state;
using glancer_test::PtyOptions;
using glancer_test::PtySession;
using glancer_test::run_piped;
using glancer_test::TempDir;
using glancer_test::wait_at_rest;
using glancer_test::wait_for_state;

// The viewer as built.
inline constexpr const char* binary = GLANCER_BINARY;

// Keys as an xterm sends them.
inline constexpr std::string_view escape = "\x1b";
inline constexpr std::string_view page_down = "\x1b[6~";
inline constexpr std::string_view page_up = "\x1b[5~";
inline constexpr std::string_view up = "\x1b[A";
inline constexpr std::string_view down = "\x1b[B";
inline constexpr std::string_view right = "\x1b[C";
inline constexpr std::string_view left = "\x1b[D";
inline constexpr std::string_view end = "\x1b[F";
inline constexpr std::string_view home = "\x1b[H";

// Waits for the viewer's first whole screen: the status row, then the rest
// of that presentation, until the viewer waits for a key. False when
// either never came.
inline bool wait_ready(PtySession& session) {
    return session.wait_for_text("GLANCER Utility") && session.wait_idle();
}

// The number in the header's Line field.
inline std::string line_field(PtySession& session) {
    const std::string field = session.screen().row_text(0).substr(8, 9);
    return field.substr(0, field.find(' '));
}

// Whether the terminal is in the viewer's raw state: no echo, no line
// editing.
inline bool taken(const PtySession& session) {
    return (session.terminal_settings().c_lflag & (ECHO | ICANON)) == 0;
}

// A file's whole contents; "" when it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The fields of /proc/PID/stat after the process's name, from the state on
// (state, ppid, pgrp, session, tty_nr, tpgid, ...); empty when there is no
// such process. The name in parentheses may hold anything; its end is the
// last ')'.
inline std::vector<std::string> process_fields(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::vector<std::string> fields;
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) {
        return fields;
    }
    std::istringstream rest(line.substr(name_end + 1));
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

// Peak resident memory of a running process, in kilobytes; -1 when it
// cannot be read.
inline long peak_resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// How many times a running process has gone to sleep of its own accord
// (each wait that ended and began again counts); -1 when it cannot be read.
inline long voluntary_switches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string field = "voluntary_ctxt_switches:";
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(field.size()));
        }
    }
    return -1;
}

// The foreground process group of the terminal a process has; -1 when it
// cannot be read.
inline pid_t foreground_group(pid_t pid) {
    constexpr std::size_t tpgid_field = 5;
    const std::vector<std::string> fields = process_fields(pid);
    return fields.size() > tpgid_field ? static_cast<pid_t>(std::stol(fields[tpgid_field])) : -1;
}

// The one child of a process, by /proc; -1 when there is none.
inline pid_t only_child(pid_t parent) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                           "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

} // namespace glancer_e2e
