// Runs GLANCER and less side by side, each in an 80 x 25 pseudo-terminal
// with a real terminal emulator behind it, on the same generated files, and
// prints the medians of what each costs and the ratio GLANCER / less. The
// files hold lines of varied words, so that writing only what changed on the
// screen gains GLANCER no more than it would on a real text.
//
//     glancer_compare [--runs N] [--idle-runs N] [--packaged PROGRAM]
//
// The runs go in rounds: each round starts GLANCER, less and the harness's
// floor once each, and the packaged build of GLANCER when one is given, in
// an order turned from round to round. For every file a run measures
// the time to the first complete screen, the bytes written for Down, Page
// Down and Right, the time and bytes for End and the peak resident memory,
// and, in programs started afresh, the time to the screen that answers keys
// typed at once after the start: Page Down, End, thirty Downs and the digit
// 5 (on the files that GLANCER holds whole, where both programs answer it
// with the same line);
// the first --idle-runs runs also leave the program idle for five seconds and
// count the CPU time and context switches it spends meanwhile. The floor is
// a small program (cat) that writes the bytes of GLANCER's first screen and
// ends, started and read in the same way. A start is timed from the moment
// before the child is started to the read that takes the last byte of the
// screen; the output is fed to the emulator only once it pauses, so that the
// emulator's pace delays no read.

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "bench_text.hpp"
#include "support/pty_session.hpp"
#include "viewer/line_store.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int terminal_rows = 25;
constexpr int terminal_columns = 80;
// Silence after which a response counts as complete.
constexpr milliseconds quiet_time{100};
// The longest one response may take before the run is given up.
constexpr milliseconds response_timeout{60'000};
constexpr milliseconds exit_timeout{10'000};
// How long a program is left alone in an idle phase.
constexpr milliseconds idle_time{5'000};
constexpr int default_runs = 5;
constexpr int default_idle_runs = 2;
// Bytes taken from the terminal in one read.
constexpr std::size_t read_chunk_bytes = 64 * 1024;
// Characters of a line looked for on the screen to tell that it is shown.
constexpr std::size_t line_probe_chars = 12;
constexpr double bytes_per_mib = 1024.0 * 1024.0;
constexpr double kib_per_mib = 1024.0;

// A key as the terminal sends it: bytes as they stand, or a cursor key
// whose bytes depend on the terminal's cursor-key mode.
struct Key {
    std::string_view bytes; // sent as they stand when cursor_final is 0
    char cursor_final = 0;  // ESC [ this, or ESC O this in application mode
};

constexpr Key key_down{"", 'B'};
constexpr Key key_right{"", 'C'};
constexpr Key key_left{"", 'D'};
constexpr Key key_end{"", 'F'};
constexpr Key key_page_down{"\x1b[6~"};
constexpr Key key_escape{"\x1b"};
constexpr Key key_less_end{"G"};
constexpr Key key_less_quit{"q"};
// Half of the file: GLANCER's digit 5, less's "50 percent into the file".
constexpr Key key_half{"5"};
constexpr Key key_less_half{"50p"};
// less takes the arrows only in the form of application cursor keys, which
// it has not yet set when keys are typed at its start; GLANCER takes both.
constexpr Key key_less_down_at_start{"\x1bOB"};
// How many Downs are typed at start, and the digit's tenths.
constexpr int downs_at_start = 30;
constexpr int half_tenths = 5;
// Rows of file text each program shows below its top line (GLANCER has 23
// body rows, less 24 rows of text): both show the lines from the top line to
// this many below it.
constexpr int shown_below_top = 22;

// The sequences that switch application cursor keys (DECCKM) on and off.
constexpr std::string_view application_cursor_on = "\x1b[?1h";
constexpr std::string_view application_cursor_off = "\x1b[?1l";

// ---- The files ----

// What the peak resident memory of GLANCER may be for a file.
enum class MemoryRule {
    flat,           // at most memory_flat_mib
    file_plus_some, // at most the file's size and memory_over_file_mib
    near_less,      // at most memory_over_less times less's
};
constexpr double memory_flat_mib = 4.0;
constexpr double memory_over_file_mib = 3.0;
constexpr double memory_over_less = 1.05;
// End must take less than this on every file.
constexpr double end_target_ms = 1.0;

// A file to generate and compare on.
struct FilePlan {
    const char* label;
    int lines;
    int width; // characters of each line, CR LF not counted
    MemoryRule memory;
};

// As many lines as GLANCER's line table holds.
constexpr int full_table_lines = 16249;
// 100 MB and 1 GB in lines of 80 characters and CR LF.
constexpr int hundred_mb_lines = 100'000'000 / (80 + 2);
constexpr int gigabyte_lines = 1'000'000'000 / (80 + 2);

constexpr std::array<FilePlan, 5> file_plans = {{
    {"100 lines of 80", 100, 80, MemoryRule::near_less},
    {"16,249 lines of 80", full_table_lines, 80, MemoryRule::flat},
    {"16,249 lines of 499", full_table_lines, 499, MemoryRule::file_plus_some},
    {"100 MB, lines of 80", hundred_mb_lines, 80, MemoryRule::flat},
    {"1 GB, lines of 80", gigabyte_lines, 80, MemoryRule::flat},
}};

// A generated file and what the checks need to know of it.
struct TestFile {
    FilePlan plan;
    std::string path;
    std::uintmax_t bytes = 0;
    long lines = 0;                     // lines the file holds
    std::map<long, std::string> probes; // by line number (from 1): how its start looks
};

// The start of a line as a screen shows it when the view has not moved
// sideways: its first line_probe_chars characters.
std::string probe_of(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line.substr(0, line_probe_chars);
}

// Counts the file's lines and takes the probes of the wanted lines and of
// the last one.
void read_probes(TestFile& file, const std::vector<long>& wanted) {
    std::ifstream in(file.path, std::ios::binary);
    std::string line;
    std::string last;
    file.lines = 0;
    file.probes.clear();
    while (std::getline(in, line)) {
        ++file.lines;
        if (std::find(wanted.begin(), wanted.end(), file.lines) != wanted.end()) {
            file.probes[file.lines] = probe_of(line);
        }
        last.swap(line);
    }
    file.probes[file.lines] = probe_of(last);
}

// ---- The programs ----

struct Program {
    std::string name;
    std::vector<std::string> command; // the file's path is added after these
    std::vector<std::string> environment;
    Key end_key;
    Key quit_key;
    Key down_at_start_key;  // Down as the program takes it before it has shown anything
    Key half_key;           // the keys that go to the line half-way through the file
    long line_limit;        // most lines it holds; 0 for no limit
    std::string end_prompt; // what it shows once it stands at the end, if anything
};

// ---- The terminal ----

// A program running in its pseudo-terminal, and whether it has put the
// cursor keys into application mode: a terminal then sends ESC O for ESC [,
// and a program that asked for it may take only that form.
struct Child {
    glancer_test::PtySession pty;
    bool application_cursor = false;
    std::string tail; // the last bytes of the output, for a sequence split between reads
    std::string* record = nullptr; // when set, every byte of the output is added to it
    std::string unseen;            // read from the terminal, not yet given to the screen

    Child(std::vector<std::string> argv, glancer_test::PtyOptions options)
        : pty(std::move(argv), std::move(options)) {}

    // Follows the cursor-key mode through the program's output.
    void watch(std::string_view output) {
        std::string window = tail + std::string(output);
        const std::size_t on = window.rfind(application_cursor_on);
        const std::size_t off = window.rfind(application_cursor_off);
        if (on != std::string::npos || off != std::string::npos) {
            application_cursor = off == std::string::npos || (on != std::string::npos && on > off);
        }
        const std::size_t keep = application_cursor_on.size() - 1;
        tail = window.substr(window.size() > keep ? window.size() - keep : 0);
    }
    // Gives the screen what was read since it was last brought up to date.
    // While a response comes, the output is only read and timed; the
    // emulator's work waits for a pause, so that its pace delays no read.
    void catch_up() {
        if (!unseen.empty()) {
            pty.screen().feed(unseen);
            watch(unseen);
            unseen.clear();
        }
    }
    // Types a key as the terminal would send it now, `times` times in one
    // write, as keys typed ahead of the program reach it.
    void send(const Key& key, int times = 1) {
        catch_up(); // the cursor-key mode as the program last set it
        std::string bytes;
        for (int i = 0; i < times; ++i) {
            if (key.cursor_final == 0) {
                bytes += key.bytes;
            } else {
                bytes += {'\x1b', application_cursor ? 'O' : '[', key.cursor_final};
            }
        }
        pty.send(bytes);
    }
};

// ---- Reading the terminal ----

// Output of the child since a moment: how much and when the last of it came.
struct Burst {
    std::size_t bytes = 0;
    Clock::time_point since; // the moment counting began
    Clock::time_point last;  // when the last byte came; `since` while none has
    // Counts from now.
    static Burst from_now() {
        const auto now = Clock::now();
        return {0, now, now};
    }
    // Counts from the moment the session's program was started.
    static Burst from_start(const Child& session) {
        const auto start = session.pty.started();
        return {0, start, start};
    }
    // The time from `since` to the last byte.
    double ms() const { return std::chrono::duration<double, std::milli>(last - since).count(); }
};

// Waits up to `wait` for output and reads all that is there, timing each
// read; the screen is given it later (Child::catch_up). False when none came.
bool take_output(Child& session, Burst& burst, milliseconds wait) {
    pollfd master{session.pty.master_fd(), POLLIN, 0};
    const int ready = ::poll(&master, 1, static_cast<int>(wait.count()));
    if (ready <= 0) {
        return false;
    }
    std::array<char, read_chunk_bytes> buffer;
    bool got_any = false;
    for (;;) {
        const ssize_t got = ::read(session.pty.master_fd(), buffer.data(), buffer.size());
        if (got > 0) {
            // The moment the bytes were read, the emulator not yet involved.
            burst.last = Clock::now();
            burst.bytes += static_cast<std::size_t>(got);
            const std::string_view output(buffer.data(), static_cast<std::size_t>(got));
            session.unseen.append(output);
            if (session.record != nullptr) {
                session.record->append(output);
            }
            got_any = true;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got_any; // EAGAIN: all taken; 0 or EIO: the terminal is gone
    }
}

// Takes output until none has come for quiet_time; false if the deadline
// passed first.
bool drain(Child& session, Burst& burst, Clock::time_point deadline) {
    for (;;) {
        const auto now = Clock::now();
        const auto silent = now - burst.last;
        if (silent >= quiet_time) {
            return true;
        }
        if (now >= deadline) {
            return false;
        }
        const auto wait = std::chrono::ceil<milliseconds>(
            std::min<Clock::duration>(quiet_time - silent, deadline - now));
        take_output(session, burst, std::max(wait, milliseconds(1)));
    }
}

// Whether the screen shows the text, and not as the end of a longer number
// (line 1's start must not be found in line 21's).
bool shows(Child& session, const std::string& text) {
    session.catch_up();
    const std::string screen = session.pty.screen().dump();
    for (std::size_t at = screen.find(text); at != std::string::npos;
         at = screen.find(text, at + 1)) {
        if (at == 0 || std::isdigit(static_cast<unsigned char>(screen[at - 1])) == 0) {
            return true;
        }
    }
    return false;
}

// Whether the screen shows every one of the texts.
bool shows_all(Child& session, const std::vector<std::string>& texts) {
    return std::all_of(texts.begin(), texts.end(),
                       [&session](const std::string& text) { return shows(session, text); });
}

// Takes output until it has gone quiet with all the texts on the screen;
// false when the deadline passed first. A program may pause in the middle of
// a response (less shows the last page at once and its prompt only once it
// has read the file to its end), so silence alone does not end it.
bool settle_on(Child& session, Burst& burst, const std::vector<std::string>& texts,
               Clock::time_point deadline) {
    for (;;) {
        if (!drain(session, burst, deadline)) {
            return false;
        }
        if (shows_all(session, texts)) {
            return true;
        }
        // Not there yet: more output has to come.
        while (!take_output(session, burst, milliseconds(quiet_time))) {
            if (Clock::now() >= deadline) {
                return false;
            }
        }
    }
}

// ---- The process ----

// A number after "name:" in /proc/PID/status, or -1.
long status_field(pid_t pid, std::string_view name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == ':') {
            return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

// The CPU time the process has spent, user and system, in clock ticks; -1
// when it cannot be read.
long cpu_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The name in parentheses may hold blanks; fields count on after it.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(name_end + 1));
    // After the name: state (field 3) and ten more before utime (14), stime (15).
    constexpr int fields_before_utime = 11;
    std::string skipped;
    for (int i = 0; i < fields_before_utime; ++i) {
        fields >> skipped;
    }
    long user = 0;
    long system = 0;
    if (!(fields >> user >> system)) {
        return -1;
    }
    return user + system;
}

// Voluntary and involuntary context switches so far.
long context_switches(pid_t pid) {
    return status_field(pid, "voluntary_ctxt_switches") +
           status_field(pid, "nonvoluntary_ctxt_switches");
}

// ---- Measures ----

enum Measure {
    first_screen_ms,
    first_screen_bytes,
    down_bytes,
    page_down_bytes,
    right_bytes,
    end_ms,
    end_bytes,
    page_down_at_start_ms,
    end_at_start_ms,
    downs_at_start_ms,
    downs_at_start_bytes,
    half_at_start_ms,
    packaged_first_screen_ms,
    idle_ticks,
    idle_switches,
    peak_rss_mib,
    measure_count,
};

struct MeasureInfo {
    const char* label;
    int decimals;
};

constexpr std::array<MeasureInfo, measure_count> measure_info = {{
    {"first complete screen, ms", 2},
    {"bytes of the first screen", 0},
    {"bytes per Down", 0},
    {"bytes per Page Down", 0},
    {"bytes per Right", 0},
    {"End: time, ms", 2},
    {"End: bytes", 0},
    {"Page Down typed at start, ms", 2},
    {"End typed at start, ms", 2},
    {"30 Downs typed at start, ms", 2},
    {"30 Downs typed at start, bytes", 0},
    {"digit 5 typed at start, ms", 2},
    {"first screen, packaged, ms", 2},
    {"idle 5 s: CPU, clock ticks", 0},
    {"idle 5 s: context switches", 0},
    {"peak resident memory, MiB", 2},
}};

using Samples = std::array<std::vector<double>, measure_count>;

// What went wrong in the runs, said once each.
struct Problems {
    std::vector<std::string> lines;
    void add(const std::string& line) {
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
            lines.push_back(line);
        }
    }
};

// Sends a key and takes the response until it goes quiet with the expected
// texts on the screen; checks that it then no longer shows `gone` (when
// given).
Burst press(Child& session, const Key& key, const std::vector<std::string>& expected,
            const std::string& gone, const std::string& what, Problems& problems) {
    Burst burst = Burst::from_now();
    session.send(key);
    if (!settle_on(session, burst, expected, burst.since + response_timeout)) {
        problems.add(what + ": the screen did not show all of what it should in time");
    }
    if (!gone.empty() && shows(session, gone)) {
        problems.add(what + ": the screen still shows \"" + gone + "\"");
    }
    return burst;
}

// The terminal a program runs in: the comparison's size, the program's
// environment, and a home of its own with nothing in it.
glancer_test::PtyOptions run_options(const Program& program, const std::string& empty_home) {
    glancer_test::PtyOptions options;
    options.rows = terminal_rows;
    options.columns = terminal_columns;
    options.environment = program.environment;
    options.environment.push_back("HOME=" + empty_home);
    return options;
}

// One run of a program on a file; adds its figures to samples.
void run_once(const Program& program, const TestFile& file, bool with_idle,
              const std::string& empty_home, Samples& samples, Problems& problems) {
    std::vector<std::string> argv = program.command;
    argv.push_back(file.path);
    const glancer_test::PtyOptions options = run_options(program, empty_home);
    const std::string where = program.name + " on " + file.plan.label;
    const std::string& line_1 = file.probes.at(1);
    const std::string& line_2 = file.probes.at(2);
    const std::string& line_25 = file.probes.at(25);
    const std::string& line_26 = file.probes.at(26);
    const long last_held =
        program.line_limit > 0 ? std::min(file.lines, program.line_limit) : file.lines;
    const std::string& last_line = file.probes.at(last_held);

    Child session(argv, options);
    Burst first = Burst::from_start(session);
    if (!settle_on(session, first, {line_1}, first.since + response_timeout)) {
        problems.add(where + ": the first screen did not show line 1");
    }
    samples[first_screen_ms].push_back(first.ms());
    samples[first_screen_bytes].push_back(static_cast<double>(first.bytes));

    const Burst down = press(session, key_down, {line_2}, line_1, where + ", Down", problems);
    samples[down_bytes].push_back(static_cast<double>(down.bytes));
    const Burst page =
        press(session, key_page_down, {line_26}, line_25, where + ", Page Down", problems);
    samples[page_down_bytes].push_back(static_cast<double>(page.bytes));
    const Burst right = press(session, key_right, {}, line_26, where + ", Right", problems);
    samples[right_bytes].push_back(static_cast<double>(right.bytes));
    // Back to the first column, so that End shows the starts of lines.
    press(session, key_left, {line_26}, "", where + ", Left", problems);
    std::vector<std::string> end_screen = {last_line};
    if (!program.end_prompt.empty()) {
        end_screen.push_back(program.end_prompt);
    }
    const Burst end = press(session, program.end_key, end_screen, "", where + ", End", problems);
    samples[end_ms].push_back(end.ms());
    samples[end_bytes].push_back(static_cast<double>(end.bytes));

    if (with_idle) {
        const pid_t pid = session.pty.pid();
        const long ticks_before = cpu_ticks(pid);
        const long switches_before = context_switches(pid);
        Burst idle = Burst::from_now();
        const auto idle_end = idle.since + idle_time;
        for (auto now = Clock::now(); now < idle_end; now = Clock::now()) {
            take_output(session, idle, std::chrono::ceil<milliseconds>(idle_end - now));
        }
        samples[idle_ticks].push_back(static_cast<double>(cpu_ticks(pid) - ticks_before));
        samples[idle_switches].push_back(
            static_cast<double>(context_switches(pid) - switches_before));
        if (idle.bytes > 0) {
            problems.add(where + ": wrote " + std::to_string(idle.bytes) + " bytes while idle");
        }
    }
    samples[peak_rss_mib].push_back(static_cast<double>(status_field(session.pty.pid(), "VmHWM")) /
                                    kib_per_mib);

    session.send(program.quit_key);
    const int exit_code = session.pty.wait_exit(exit_timeout);
    if (exit_code != 0) {
        problems.add(where + ": ended with " + std::to_string(exit_code));
    }
}

// A start of the program that is not counted: it brings the file into the
// page cache before the rounds and gives the bytes of its first screen, which
// the spawn floor writes.
std::string first_screen_bytes_of(const Program& program, const TestFile& file,
                                  const std::string& empty_home, Problems& problems) {
    std::vector<std::string> argv = program.command;
    argv.push_back(file.path);
    Child session(argv, run_options(program, empty_home));
    std::string frame;
    session.record = &frame;
    Burst first = Burst::from_start(session);
    if (!settle_on(session, first, {file.probes.at(1)}, first.since + response_timeout)) {
        problems.add(program.name + " on " + file.plan.label +
                     ": the first screen did not show line 1");
    }
    session.record = nullptr;
    session.send(program.quit_key);
    session.pty.wait_exit(exit_timeout);
    return frame;
}

// A key typed `times` times at once after the program is started, before it
// has shown anything: the time from the start to the last byte of the
// screen that answers it, which shows all of expected and not gone, and the
// bytes written until then.
Burst typed_at_start_once(const Program& program, const TestFile& file, const Key& key,
                          const std::vector<std::string>& expected, const std::string& gone,
                          const std::string& empty_home, const std::string& what,
                          Problems& problems, int times = 1) {
    std::vector<std::string> argv = program.command;
    argv.push_back(file.path);
    const glancer_test::PtyOptions options = run_options(program, empty_home);
    const std::string where = program.name + " on " + file.plan.label + ", " + what;
    Child session(argv, options);
    Burst burst = Burst::from_start(session);
    session.send(key, times);
    if (!settle_on(session, burst, expected, burst.since + response_timeout)) {
        problems.add(where + ": the screen did not show all of what it should in time");
    }
    if (!gone.empty() && shows(session, gone)) {
        problems.add(where + ": the screen still shows \"" + gone + "\"");
    }
    session.send(program.quit_key);
    if (session.pty.wait_exit(exit_timeout) != 0) {
        problems.add(where + ": did not end well");
    }
    return burst;
}

// The line (from 1) at the top once the view has moved to half of the file
// from its start; both programs go there on a file GLANCER holds whole whose
// lines are all as long (GLANCER by lines, less by bytes, to the start of
// the line that holds the byte).
long half_top_line(const TestFile& file) {
    return file.lines * half_tenths / 10 + 1;
}
bool half_is_compared(const TestFile& file) {
    return file.lines <= viewer::line_limit();
}

// The lines looked for in a file besides the first ones: those that the
// keys typed at start bring to the top and to the last row of text, and the
// ones just above.
std::vector<long> typed_at_start_probes(const TestFile& file) {
    const long half = half_top_line(file);
    const long downs_top = downs_at_start + 1;
    return {downs_top - 1, downs_top, downs_top + shown_below_top,
            half - 1,      half,      half + shown_below_top};
}

// The keys typed at start, for one program on one file: Page Down, End,
// thirty Downs and (where both programs answer it alike) the digit 5.
void typed_at_start(const Program& program, const TestFile& file, const std::string& empty_home,
                    Samples& samples, Problems& problems) {
    samples[page_down_at_start_ms].push_back(
        typed_at_start_once(program, file, key_page_down, {file.probes.at(25)}, file.probes.at(1),
                            empty_home, "Page Down typed at start", problems)
            .ms());
    // The top line and the last row of text both as they should be, and the
    // line above the top gone: the view stands exactly where it should.
    const long downs_top = downs_at_start + 1;
    const Burst downs = typed_at_start_once(
        program, file, program.down_at_start_key,
        {file.probes.at(downs_top), file.probes.at(downs_top + shown_below_top)},
        file.probes.at(downs_top - 1), empty_home, "30 Downs typed at start", problems,
        downs_at_start);
    samples[downs_at_start_ms].push_back(downs.ms());
    samples[downs_at_start_bytes].push_back(static_cast<double>(downs.bytes));
    if (half_is_compared(file)) {
        const long half = half_top_line(file);
        samples[half_at_start_ms].push_back(
            typed_at_start_once(program, file, program.half_key,
                                {file.probes.at(half), file.probes.at(half + shown_below_top)},
                                file.probes.at(half - 1), empty_home, "digit 5 typed at start",
                                problems)
                .ms());
    }
    const long last_held =
        program.line_limit > 0 ? std::min(file.lines, program.line_limit) : file.lines;
    std::vector<std::string> end_screen = {file.probes.at(last_held)};
    if (!program.end_prompt.empty()) {
        end_screen.push_back(program.end_prompt);
    }
    samples[end_at_start_ms].push_back(typed_at_start_once(program, file, program.end_key,
                                                           end_screen, "", empty_home,
                                                           "End typed at start", problems)
                                           .ms());
}

// The first screen of another build of GLANCER (the packaged one): started
// and read as in a run, then ended.
double first_screen_once(const std::string& binary, const TestFile& file,
                         const std::string& empty_home, Problems& problems) {
    Child session({binary, file.path}, run_options(Program{}, empty_home));
    Burst first = Burst::from_start(session);
    if (!settle_on(session, first, {file.probes.at(1)}, first.since + response_timeout)) {
        problems.add("the packaged build on " + std::string(file.plan.label) +
                     ": the first screen did not show line 1");
    }
    session.send(key_escape);
    if (session.pty.wait_exit(exit_timeout) != 0) {
        problems.add("the packaged build on " + std::string(file.plan.label) +
                     ": did not end well");
    }
    return first.ms();
}

// The harness's floor: the time from the start of a small program (cat)
// that writes the bytes of the first screen to the last of them, started in
// a terminal and read exactly as the programs compared are.
double floor_once(const std::string& frame_path, const std::string& line_1,
                  const std::string& empty_home, Problems& problems) {
    glancer_test::PtyOptions options;
    options.rows = terminal_rows;
    options.columns = terminal_columns;
    options.environment.push_back("HOME=" + empty_home);
    Child session({"cat", frame_path}, options);
    Burst first = Burst::from_start(session);
    if (!settle_on(session, first, {line_1}, first.since + response_timeout)) {
        problems.add("spawn floor: the first screen did not show line 1");
    }
    session.pty.wait_exit(exit_timeout);
    return first.ms();
}

// ---- The report ----

// The median of some figures; none when there are none.
std::optional<double> median(std::vector<double> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A figure with this many decimals, or "-" when there is none.
std::string number_text(std::optional<double> value, int decimals) {
    if (!value) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, *value);
    return text;
}

// The ratio GLANCER / less: "-" when either is missing or both are zero,
// "inf" when only less is zero.
std::optional<double> ratio(std::optional<double> glancer, std::optional<double> less) {
    if (!glancer || !less || *less == 0) {
        return std::nullopt;
    }
    return *glancer / *less;
}

std::string ratio_text(std::optional<double> glancer, std::optional<double> less) {
    if (glancer && less && *less == 0 && *glancer != 0) {
        return "inf";
    }
    return number_text(ratio(glancer, less), 2);
}

// Everything measured on one file.
struct FileResult {
    TestFile file;
    Samples glancer;
    Samples less;
    std::vector<double> floor_ms; // the harness's spawn floor, one per run
    std::optional<double> glancer_median(Measure m) const { return median(glancer[m]); }
    std::optional<double> less_median(Measure m) const { return median(less[m]); }
};

// A whole number with a comma between thousands.
std::string grouped(std::uintmax_t value) {
    constexpr std::size_t group_digits = 3;
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % group_digits == 0) {
            text.push_back(',');
        }
        text.push_back(digits[i]);
    }
    return text;
}

constexpr int label_width = 31;
constexpr int figure_width = 8;

// The smallest or the largest of some figures; none when there are none.
std::optional<double> extreme(const std::vector<double>& values, bool largest) {
    if (values.empty()) {
        return std::nullopt;
    }
    return largest ? *std::max_element(values.begin(), values.end())
                   : *std::min_element(values.begin(), values.end());
}

// "min median max" of some figures, each in figure_width.
std::string spread_text(const std::vector<double>& values, int decimals) {
    char text[96];
    std::snprintf(text, sizeof text, "%*s %*s %*s", figure_width,
                  number_text(extreme(values, false), decimals).c_str(), figure_width,
                  number_text(median(values), decimals).c_str(), figure_width,
                  number_text(extreme(values, true), decimals).c_str());
    return text;
}

// Writes one file's table: min, median and max of each program, and the
// ratio of the medians.
void print_file(std::ostream& out, const FileResult& result) {
    char line[200];
    out << "\n"
        << result.file.plan.label << " (" << grouped(result.file.bytes) << " bytes, "
        << grouped(static_cast<std::uintmax_t>(result.file.lines)) << " lines)\n";
    const int spread_width = 3 * figure_width + 2;
    std::snprintf(line, sizeof line, "  %-*s %*s   %*s %*s\n", label_width, "", spread_width,
                  "GLANCER min / median / max", spread_width, "less min / median / max",
                  figure_width, "ratio");
    out << line;
    for (int m = 0; m < measure_count; ++m) {
        const auto measure = static_cast<Measure>(m);
        const auto index = static_cast<std::size_t>(m);
        const int decimals = measure_info[index].decimals;
        std::snprintf(
            line, sizeof line, "  %-*s %s   %s %*s\n", label_width, measure_info[index].label,
            spread_text(result.glancer[index], decimals).c_str(),
            spread_text(result.less[index], decimals).c_str(), figure_width,
            ratio_text(result.glancer_median(measure), result.less_median(measure)).c_str());
        out << line;
    }
    std::snprintf(line, sizeof line, "  %-*s %s\n", label_width, "spawn floor, ms",
                  spread_text(result.floor_ms, 2).c_str());
    out << line;
    const std::optional<double> floor = median(result.floor_ms);
    const std::optional<double> g = result.glancer_median(first_screen_ms);
    const std::optional<double> l = result.less_median(first_screen_ms);
    if (floor && g && l) {
        std::snprintf(line, sizeof line,
                      "  first screen above the floor: GLANCER %.2f ms, less %.2f ms\n",
                      *g - *floor, *l - *floor);
        out << line;
    }
}

// One target the viewer is held to, and whether a run met it.
struct TargetCheck {
    std::string text;
    bool met;
    bool level = false; // not met by the medians, but not borne out round by round
};

// The chance that a fair coin tossed `tosses` times comes up heads at
// least `heads` times.
double upper_tail(int heads, int tosses) {
    double chance = std::pow(0.5, tosses); // of no heads at all
    double tail = 0.0;
    for (int i = 0; i <= tosses; ++i) {
        if (i >= heads) {
            tail += chance;
        }
        chance = chance * (tosses - i) / (i + 1);
    }
    return tail;
}

// A time measure missed by the medians counts as missed only when GLANCER
// took longer in so many of the rounds that chance would give it less often
// than this (a one-sided sign test over the rounds, which pairs the two
// programs' figures taken in the same spell of the machine).
constexpr double miss_significance = 0.05;

// Marks a time target that the medians miss as level when the rounds do not
// bear the miss out, and says in how many rounds GLANCER took longer than
// `limit` times what it is held against (less, or another build), figures
// taken in the same round paired.
void weigh_rounds(TargetCheck& check, const std::vector<double>& glancer,
                  const std::vector<double>& less, double limit) {
    const std::size_t rounds = std::min(glancer.size(), less.size());
    int slower = 0;
    for (std::size_t i = 0; i < rounds; ++i) {
        slower += glancer[i] > limit * less[i] ? 1 : 0;
    }
    check.text += "; over " + number_text(limit, 1) + " x in " + std::to_string(slower) + " of " +
                  std::to_string(rounds) + " rounds";
    if (!check.met && upper_tail(slower, static_cast<int>(rounds)) >= miss_significance) {
        check.level = true;
    }
}

// The same for a measure of GLANCER against the same measure of less.
void weigh_by_rounds(TargetCheck& check, const FileResult& result, Measure measure,
                     double limit = 1.0) {
    weigh_rounds(check, result.glancer[measure], result.less[measure], limit);
}

// A ratio target: GLANCER at most `limit` times as much as less.
TargetCheck at_most_less(const FileResult& result, Measure measure, const char* what,
                         double limit = 1.0) {
    const std::optional<double> r =
        ratio(result.glancer_median(measure), result.less_median(measure));
    const bool both_zero =
        result.glancer_median(measure) == 0.0 && result.less_median(measure) == 0.0;
    return {
        std::string(what) + " <= " + number_text(limit, 1) + " x less (" +
            (both_zero
                 ? "both 0"
                 : ratio_text(result.glancer_median(measure), result.less_median(measure)) + " x") +
            ")",
        both_zero || (r && *r <= limit)};
}

// The time targets against less, and against the spawn floor.
constexpr double typed_at_start_over_less = 0.8;
constexpr double packaged_over_less = 0.8;
constexpr double first_screen_over_floor = 1.3;
// Thirty Downs typed at start: the first screen and one update, in bytes.
constexpr double downs_at_start_bytes_target = 4500;

// The targets for one file.
std::vector<TargetCheck> targets_of(const FileResult& result) {
    std::vector<TargetCheck> checks;
    checks.push_back(at_most_less(result, first_screen_ms, "first complete screen"));
    weigh_by_rounds(checks.back(), result, first_screen_ms);
    const std::optional<double> first = result.glancer_median(first_screen_ms);
    const std::optional<double> floor = median(result.floor_ms);
    const std::optional<double> over_floor = ratio(first, floor);
    checks.push_back({"first complete screen <= " + number_text(first_screen_over_floor, 1) +
                          " x the spawn floor (" + number_text(over_floor, 2) + " x)",
                      over_floor && *over_floor <= first_screen_over_floor});
    if (!result.glancer[packaged_first_screen_ms].empty()) {
        checks.push_back(at_most_less(result, packaged_first_screen_ms,
                                      "first screen of the packaged build", packaged_over_less));
        weigh_by_rounds(checks.back(), result, packaged_first_screen_ms, packaged_over_less);
        // The packaged build against the Release build, round by round.
        const std::optional<double> r =
            ratio(result.glancer_median(packaged_first_screen_ms), first);
        checks.push_back({"first screen of the packaged build <= 1.0 x the Release build's (" +
                              number_text(r, 2) + " x)",
                          r && *r <= 1.0});
        weigh_rounds(checks.back(), result.glancer[packaged_first_screen_ms],
                     result.glancer[first_screen_ms], 1.0);
    }
    checks.push_back(at_most_less(result, page_down_bytes, "bytes per Page Down"));
    checks.push_back(at_most_less(result, page_down_at_start_ms, "Page Down typed at start",
                                  typed_at_start_over_less));
    weigh_by_rounds(checks.back(), result, page_down_at_start_ms, typed_at_start_over_less);
    checks.push_back(at_most_less(result, downs_at_start_ms, "30 Downs typed at start",
                                  typed_at_start_over_less));
    weigh_by_rounds(checks.back(), result, downs_at_start_ms, typed_at_start_over_less);
    const std::optional<double> downs_bytes = result.glancer_median(downs_at_start_bytes);
    checks.push_back({"30 Downs typed at start: at most " +
                          number_text(downs_at_start_bytes_target, 0) + " bytes (" +
                          number_text(downs_bytes, 0) + ")",
                      downs_bytes && *downs_bytes <= downs_at_start_bytes_target});
    checks.push_back(at_most_less(result, down_bytes, "bytes per Down"));
    const std::optional<double> end = result.glancer_median(end_ms);
    checks.push_back(
        {"End under " + number_text(end_target_ms, 0) + " ms (" + number_text(end, 2) + " ms)",
         end && *end < end_target_ms});
    const std::optional<double> ticks = result.glancer_median(idle_ticks);
    const std::optional<double> switches = result.glancer_median(idle_switches);
    if (ticks && switches) {
        checks.push_back({"idle: 0 CPU ticks and 0 context switches in 5 s (" +
                              number_text(ticks, 0) + " ticks, " + number_text(switches, 0) +
                              " switches)",
                          *ticks == 0 && *switches == 0});
    }
    const std::optional<double> rss = result.glancer_median(peak_rss_mib);
    const double file_mib = static_cast<double>(result.file.bytes) / bytes_per_mib;
    double limit = memory_flat_mib;
    std::string limit_text = number_text(memory_flat_mib, 0) + " MiB";
    if (result.file.plan.memory == MemoryRule::file_plus_some) {
        limit = file_mib + memory_over_file_mib;
        limit_text = "file size + " + number_text(memory_over_file_mib, 0) +
                     " MiB = " + number_text(limit, 2) + " MiB";
    } else if (result.file.plan.memory == MemoryRule::near_less) {
        limit = memory_over_less * result.less_median(peak_rss_mib).value_or(0.0);
        limit_text =
            number_text(memory_over_less, 2) + " x less = " + number_text(limit, 2) + " MiB";
    }
    checks.push_back(
        {"peak resident memory <= " + limit_text + " (" + number_text(rss, 2) + " MiB)",
         rss && *rss <= limit});
    return checks;
}

// The first line of a file that starts with `key`, after its colon.
std::string cpuinfo_field(std::string_view key) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                return line.substr(line.find_first_not_of(" \t", colon + 1));
            }
        }
    }
    return "unknown";
}

// "sysname release machine", as uname -srm says it.
std::string system_name() {
    utsname names{};
    if (::uname(&names) < 0) {
        return "unknown";
    }
    return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

// The local date and time now.
std::string date_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local);
    return text;
}

// The first line less gives for --version.
std::string less_version() {
    const glancer_test::PipedResult result = glancer_test::run_piped({"less", "--version"});
    const std::string first = result.out.substr(0, result.out.find('\n'));
    return first.empty() ? "less (version unknown)" : first;
}

// Writes the whole report.
void print_report(std::ostream& out, const std::vector<FileResult>& results, int runs,
                  int idle_runs, bool packaged, const Problems& problems) {
    out << "GLANCER against less, each in an 80 x 25 pseudo-terminal with libvterm behind it\n";
    out << "machine: " << system_name() << "; CPU: " << cpuinfo_field("model name") << " ("
        << ::sysconf(_SC_NPROCESSORS_ONLN) << " online); date: " << date_now() << "\n";
    out << "less: " << less_version()
        << ", run as \"less -S FILE\" with LESS= LESSOPEN= LESSHISTFILE=- and an empty HOME.\n"
        << "  -S chops long lines so that Right shifts the view in both programs; less shifts\n"
        << "  by half the screen (40 columns) per Right, GLANCER by 10 columns.\n";
    out << "keys: Down ESC [ B, Page Down ESC [ 6 ~, Right ESC [ C, then Left ESC [ D (not\n"
        << "  counted); End: GLANCER ESC [ F, less G; quit: GLANCER Escape, less q. While a\n"
        << "  program has set application cursor keys (less does, and takes no other form),\n"
        << "  the arrows and End are sent as a terminal then sends them: ESC O B, C, D, F.\n"
        << "typed at once after the start, in one write: Page Down; End; 30 Downs (less\n"
        << "  takes them only as ESC O B, which it is sent); GLANCER's digit 5 and less's 50p,\n"
        << "  on the files GLANCER holds whole, where both go to the same line.\n";
    out << "files: numbered lines of varied words ending CR LF, made afresh in a temporary\n"
        << "  folder and removed after use.\n";
    out << "runs: " << runs
        << " rounds per file, each starting GLANCER, less and the spawn floor once"
        << (packaged ? " (and the\n  packaged build: its first screen beside less's)" : "")
        << ", in an\n  order turned each round, then the keys typed at start for both; idle phases "
           "in\n"
        << "  the first " << idle_runs
        << ". Figures are min / median / max; the ratio is of the medians.\n"
        << "spawn floor: cat writing GLANCER's first screen, started and read as the programs "
           "are.\n"
        << "A response is complete after " << quiet_time.count()
        << " ms with no output once the screen shows what it\n"
        << "  should (the line looked for, and less's (END) prompt after End); its time is\n"
        << "  that of the read that took its last byte, from the key sent or, for a start,\n"
        << "  from the moment before the child is started. The emulator is given the output\n"
        << "  only once it pauses, so its pace delays no read.\n";
    for (const FileResult& result : results) {
        print_file(out, result);
    }
    out << "\ntargets (GLANCER); a time target the medians miss is \"level\" unless GLANCER\n"
        << "  went over the limit in so many rounds that chance would give it under "
        << number_text(miss_significance * 100, 0) << " % of the time\n";
    for (const FileResult& result : results) {
        for (const TargetCheck& check : targets_of(result)) {
            out << "  "
                << (check.met     ? "met     "
                    : check.level ? "level   "
                                  : "MISSED  ")
                << result.file.plan.label << ": " << check.text << "\n";
        }
    }
    if (!problems.lines.empty()) {
        out << "\nwhat the checks noticed (figures of those runs may be off):\n";
        for (const std::string& line : problems.lines) {
            out << "  " << line << "\n";
        }
    }
}

// Reads a count option's value; exits on a bad one.
int count_argument(const char* text, const char* option) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000) {
        std::cerr << option << " needs a count from 0 to 1000\n";
        std::exit(2);
    }
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char** argv) {
    int runs = default_runs;
    int idle_runs = default_idle_runs;
    std::string packaged; // the packaged build's program; none when empty
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = count_argument(argv[++i], "--runs");
        } else if (arg == "--idle-runs" && i + 1 < argc) {
            idle_runs = count_argument(argv[++i], "--idle-runs");
        } else if (arg == "--packaged" && i + 1 < argc) {
            packaged = argv[++i];
        } else {
            std::cerr << "usage: glancer_compare [--runs N] [--idle-runs N] [--packaged PROGRAM]\n";
            return 2;
        }
    }
    runs = std::max(runs, 1);
    idle_runs = std::min(idle_runs, runs);

    const std::vector<Program> programs = {
        {"GLANCER",
         {GLANCER_BINARY},
         {},
         key_end,
         key_escape,
         key_down,
         key_half,
         viewer::line_limit(),
         ""},
        {"less",
         {"less", "-S"},
         {"LESS=", "LESSOPEN=", "LESSHISTFILE=-"},
         key_less_end,
         key_less_quit,
         key_less_down_at_start,
         key_less_half,
         0,
         "(END)"},
    };

    const glancer_test::TempDir work;
    const std::string empty_home = work.path() + "/home";
    std::filesystem::create_directory(empty_home);
    std::vector<FileResult> results;
    Problems problems;
    for (const FilePlan& plan : file_plans) {
        FileResult result;
        result.file.plan = plan;
        result.file.path = work.path() + "/file.txt";
        std::cerr << "== " << plan.label << ": generating\n";
        glancer_bench::write_text_file(result.file.path, plan.lines, plan.width);
        result.file.bytes = std::filesystem::file_size(result.file.path);
        // The lines looked for: the first two, the two around the first Page
        // Down, the last one GLANCER holds (the last of the file is always
        // taken), and those of the keys typed at start.
        result.file.lines = plan.lines;
        std::vector<long> wanted = typed_at_start_probes(result.file);
        wanted.insert(wanted.end(), {1, 2, 25, 26, viewer::line_limit()});
        read_probes(result.file, wanted);
        if (result.file.lines != plan.lines ||
            result.file.lines < downs_at_start + 1 + shown_below_top) {
            std::cerr << "the generated file is not as planned or too short to compare on\n";
            return 1;
        }
        const std::string frame_path = work.path() + "/first-screen";
        std::ofstream(frame_path, std::ios::binary)
            << first_screen_bytes_of(programs[0], result.file, empty_home, problems);
        // Each round starts GLANCER, less, the floor and the packaged
        // GLANCER once, each round in a turned order (the one that went
        // first goes last next time), so that a slow spell of the machine
        // falls on all alike.
        const std::size_t floor_turn = programs.size();
        const std::size_t packaged_turn = floor_turn + 1;
        const int round_turns = packaged.empty() ? 3 : 4;
        for (int run = 0; run < runs; ++run) {
            std::cerr << "   run " << run + 1 << " of " << runs << "\n";
            for (int turn = 0; turn < round_turns; ++turn) {
                const auto which = static_cast<std::size_t>((run + turn) % round_turns);
                if (which == floor_turn) {
                    result.floor_ms.push_back(
                        floor_once(frame_path, result.file.probes.at(1), empty_home, problems));
                    continue;
                }
                if (which == packaged_turn) {
                    result.glancer[packaged_first_screen_ms].push_back(
                        first_screen_once(packaged, result.file, empty_home, problems));
                    continue;
                }
                Samples& samples = which == 0 ? result.glancer : result.less;
                run_once(programs[which], result.file, run < idle_runs, empty_home, samples,
                         problems);
            }
            for (int turn = 0; turn < 2; ++turn) {
                const std::size_t which = static_cast<std::size_t>((run + turn) % 2);
                typed_at_start(programs[which], result.file, empty_home,
                               which == 0 ? result.glancer : result.less, problems);
            }
        }
        // The packaged build's first screen is set beside less's first
        // screen, taken in the same rounds.
        if (!packaged.empty()) {
            result.less[packaged_first_screen_ms] = result.less[first_screen_ms];
        }
        std::filesystem::remove(result.file.path);
        std::filesystem::remove(frame_path);
        results.push_back(std::move(result));
    }
    print_report(std::cout, results, runs, idle_runs, !packaged.empty(), problems);
    return 0;
}
