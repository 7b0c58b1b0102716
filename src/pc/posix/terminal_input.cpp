/*
 * Bytes read from the terminal pass through the decoder in the host state, which keeps unfinished
 * sequences between calls; finished keystrokes join the caller's queue, and a reported cursor
 * column goes to the width question instead.
 */
#include "pc/posix/terminal_input.hpp"

#include <cerrno>
#include <ctime>
#include <vector>

#include "pc/posix/signals.hpp"
#include "pc/posix/system.hpp"
#include "pc/posix/width_question.hpp"

namespace pc::posix {

namespace {

// Bytes read from the terminal at once.
inline constexpr std::size_t input_chunk_bytes = 4096;

} // namespace

std::int64_t now_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void terminal_gone() {
    ending_give_back();
    die_by(SIGHUP);
}

void decode_input(HostState& h, KeyQueue& typed, std::string_view bytes) {
    std::vector<std::uint16_t> words;
    if (bytes.empty()) {
        decode_expire(h.decoder, now_ms(), words);
    } else {
        decode_keys(h.decoder, bytes, now_ms(), words);
    }
    typed.insert(typed.end(), words.begin(), words.end());
    // Zero means no report: the awaited columns run from 3 to 5. Clearing it keeps one answer from
    // being noted twice.
    if (h.decoder.reported_column != 0) {
        note_width_answer(h, h.decoder.reported_column);
        h.decoder.reported_column = 0;
    }
}

void read_input(HostState& h, KeyQueue& typed) {
    char bytes[input_chunk_bytes];
    const ssize_t n = sys::retry_interrupted([&] { return sys::read(h.tty, bytes, sizeof bytes); });
    // End of file or an error ends the run; EAGAIN only means no bytes now, and typed stays as it
    // was.
    if (n == 0 || (n < 0 && errno != EAGAIN)) {
        terminal_gone();
    }
    if (n > 0) {
        decode_input(h, typed, {bytes, static_cast<std::size_t>(n)});
    }
}

} // namespace pc::posix
