#include "pc/posix/width_question.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <poll.h>

#include "pc/posix/system.hpp"
#include "pc/posix/terminal_input.hpp"
#include "pc/posix/width_probe.hpp"

namespace pc::posix {

namespace {

// Reads the answer to the question off the terminal within bound_ms, one
// byte at a time and no further than its last byte, so that whatever was
// typed after it stays queued for the program run next; held is the start
// of it read before. Bytes before it that cannot begin it are read and let
// go: there is no way to put them back. Gives the column the answer names,
// 0 when none came. Async-signal-safe.
int read_answer_within(int tty, std::string_view held, int bound_ms) {
    const AwaitedReport report = width_answer();
    char bytes[report_bytes_max];
    std::size_t length = std::min(held.size(), sizeof bytes - 1);
    if (length > 0) {
        std::memcpy(bytes, held.data(), length); // an empty view may hold no pointer
    }
    const std::int64_t deadline = now_ms() + bound_ms;
    for (;;) {
        const std::int64_t left = deadline - now_ms();
        pollfd watched{tty, POLLIN, 0};
        const int ready = left > 0 ? sys::poll(&watched, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return 0; // the bound has passed, or the terminal cannot be waited on
        }
        const ssize_t n = sys::read(tty, bytes + length, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return 0; // the terminal is gone
        }
        ++length;
        // What cannot begin the answer is let go from the front, until what
        // is left may (an empty rest may).
        for (;;) {
            const ReportMatch match = match_report(report, {bytes, length});
            if (match.kind == ReportMatch::Kind::whole) {
                return match.column;
            }
            if (match.kind == ReportMatch::Kind::partial) {
                break;
            }
            --length;
            std::memmove(bytes, bytes + 1, length);
        }
    }
}

// How long the end may still wait for the answer.
int end_wait_ms(const HostState& h) {
    const std::int64_t latest = h.width_asked_ms + width_answer_latest_ms - now_ms();
    return static_cast<int>(std::clamp<std::int64_t>(latest, 0, width_answer_end_wait_ms));
}

} // namespace

void ask_width(HostState& h, KeyQueue& typed) {
    if (h.ask_cursor.empty() || h.shown.rows < width_probe_row) {
        return;
    }
    const std::string probe = width_probe(h.ask_cursor);
    h.ask_cursor.clear();
    // Outstanding from before the question is written: an ending signal
    // that comes after it waits for the answer.
    h.decoder.report = width_answer();
    h.width_asked_ms = now_ms();
    h.width_answer_due = 1;
    sys::write_all(h.tty, probe.data(), probe.size());
    const std::int64_t deadline = now_ms() + width_probe_wait_ms;
    for (std::int64_t left = width_probe_wait_ms; h.width_answer_due != 0 && left > 0;
         left = deadline - now_ms()) {
        pollfd watched = {h.tty, POLLIN, 0};
        // A signal cuts one poll short: the wait goes on to its end, and the
        // signal is acted on at the next rendering.
        if (sys::poll(&watched, 1, static_cast<int>(left)) > 0) {
            read_input(h, typed);
        }
    }
}

void note_width_answer(HostState& h, int column) {
    h.width_answer_due = 0;
    h.decoder.report.awaited = false;
    if (drawn_wide(column) && !h.caps.ambiguous_wide) {
        h.caps.ambiguous_wide = true;
        h.shown.valid = false;
    }
}

void settle_width_answer(HostState& h) {
    if (h.width_answer_due == 0 || h.tty < 0) {
        return;
    }
    // The decoder may hold the answer's first bytes, waiting for the rest.
    const bool started =
        !h.decoder.pending.empty() &&
        match_report(h.decoder.report, h.decoder.pending).kind == ReportMatch::Kind::partial;
    const int column = read_answer_within(
        h.tty, started ? std::string_view(h.decoder.pending) : std::string_view(), end_wait_ms(h));
    if (column == 0) {
        return; // still outstanding: it may yet come while the viewer runs
    }
    if (started) {
        h.decoder.pending.clear();
    }
    note_width_answer(h, column);
}

void drop_width_answer(HostState& h) {
    if (h.width_answer_due == 0 || h.tty < 0) {
        return;
    }
    read_answer_within(h.tty, {}, end_wait_ms(h));
    h.width_answer_due = 0;
}

} // namespace pc::posix
