// Feeds the key decoder any bytes, cut into reads at points and times taken
// from the input, and resolved by time-outs as the host resolves them. Every
// keystroke must be one the decoder can make, the bytes held back stay few,
// and where no time-out falls between the reads, how the bytes were cut
// makes no difference to the keys.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include <term.h>

#include "fuzz_input.hpp"
#include "pc/posix/key_decoder.hpp"
#include "pc/posix/terminfo.hpp"

namespace {

using Words = std::vector<std::uint16_t>;

// The terminals whose terminfo keys the decoder may be given; an entry this
// machine lacks gives no keys.
constexpr std::array<const char*, 7> terminal_names = {
    "xterm-256color", "linux", "rxvt", "screen", "tmux", "vt220", "dumb",
};

// Longest extra key sequence (after its ESC) an input may add.
constexpr std::size_t most_extra_sequence_bytes = 8;
// A read's header byte: its low four bits give its length (up to 15
// bytes), its top four bits the time since the read before it,
// around the Escape delay most of all.
constexpr std::uint8_t read_length_mask = 0x0F;
constexpr unsigned read_gap_shift = 4;
constexpr std::array<std::int64_t, 16> read_gaps_ms = {
    0, 0, 0, 1, 2, 5, 10, 20, 23, 24, 25, 26, 30, 50, 100, 1000,
};
// A time long after every read, when whatever is pending has run out.
constexpr std::int64_t long_after_ms = 1000000;

constexpr std::uint8_t flag_extra_sequence = 0x80;
constexpr char esc_byte = '\x1b';

// One read of the terminal: its bytes and how long after the last it came.
struct Read {
    std::int64_t gap_ms;
    std::string bytes;
};

// A decoder for each terminal, knowing its terminfo keys; made once.
const std::vector<pc::posix::KeyDecoder>& terminal_decoders() {
    static const std::vector<pc::posix::KeyDecoder> decoders = [] {
        std::vector<pc::posix::KeyDecoder> all;
        for (const char* name : terminal_names) {
            std::vector<pc::posix::KeySequence> keys;
            int status = 0;
            if (setupterm(name, 1, &status) == 0 && status == 1) {
                keys = pc::posix::terminfo_key_sequences();
                del_curterm(cur_term);
            }
            all.push_back(pc::posix::make_key_decoder(std::move(keys)));
        }
        return all;
    }();
    return decoders;
}

// The cursor report a decoder may await: the width question's form.
constexpr pc::posix::AwaitedReport awaited_report{true, 2, 3, 5};

// Puts a decoder back into its start state: nothing pending, the report
// awaited as it was at the start, none taken.
void clear_pending(pc::posix::KeyDecoder& decoder, bool awaits_report) {
    decoder.pending.clear();
    decoder.pending_since_ms = 0;
    decoder.report = awaits_report ? awaited_report : pc::posix::AwaitedReport{};
    decoder.reported_column = 0;
}

// The keystrokes the decoder can give whatever its table: those of single
// bytes, Escape, and a character alone with no scan code. Taken once.
const std::unordered_set<std::uint16_t>& tableless_words() {
    static const std::unordered_set<std::uint16_t> words = [] {
        Words made;
        for (unsigned byte = 0; byte < 0x80; ++byte) {
            // Single bytes, ESC among them, need no table of sequences.
            pc::posix::KeyDecoder decoder;
            pc::posix::decode_keys(decoder, std::string(1, static_cast<char>(byte)), 0, made);
            pc::posix::decode_expire(decoder, long_after_ms, made);
        }
        std::unordered_set<std::uint16_t> all(made.begin(), made.end());
        for (unsigned character = 1; character < 0x100; ++character) {
            all.insert(static_cast<std::uint16_t>(character));
        }
        return all;
    }();
    return words;
}

// Whether the decoder can give this keystroke: one of the table-free ones
// or that of one of its sequences. No keystroke word is 0.
bool possible_word(const pc::posix::KeyDecoder& decoder, std::uint16_t word) {
    if (word == 0) {
        return false;
    }
    if (tableless_words().contains(word)) {
        return true;
    }
    for (const pc::posix::KeySequence& sequence : decoder.sequences) {
        if (sequence.word == word) {
            return true;
        }
    }
    return false;
}

// The pending bytes stay few and their time-out within the Escape delay.
void check_pending(const pc::posix::KeyDecoder& decoder, std::int64_t now_ms) {
    fuzz::require(decoder.pending.size() <= pc::posix::max_pending_bytes,
                  "an unfinished sequence holds at most 33 bytes");
    const int timeout = pc::posix::decode_timeout(decoder, now_ms);
    // The start of an awaited report may wait longer for its rest.
    const int longest = decoder.report.awaited
                            ? std::max(decoder.escape_delay_ms, pc::posix::report_piece_wait_ms)
                            : decoder.escape_delay_ms;
    fuzz::require(decoder.pending.empty() ? timeout == -1 : timeout >= 0 && timeout <= longest,
                  "the time-out is -1 with nothing pending, else within the Escape delay "
                  "(or the wait for an awaited report's rest)");
}

// Runs the reads as the host does: a time-out that has run out is resolved
// before the next read. Tells whether a time-out resolved pending bytes
// between two reads.
Words run_timed(pc::posix::KeyDecoder& decoder, bool awaits_report, const std::vector<Read>& reads,
                bool& timed_out_between) {
    clear_pending(decoder, awaits_report);
    Words words;
    std::int64_t now = 0;
    timed_out_between = false;
    for (const Read& read : reads) {
        now += read.gap_ms;
        if (pc::posix::decode_timeout(decoder, now) == 0) {
            timed_out_between = true;
            pc::posix::decode_expire(decoder, now, words);
            check_pending(decoder, now);
        }
        pc::posix::decode_keys(decoder, read.bytes, now, words);
        check_pending(decoder, now);
    }
    pc::posix::decode_expire(decoder, now + long_after_ms, words);
    fuzz::require(decoder.pending.empty(), "once its time has run out nothing stays pending");
    return words;
}

// Runs the reads all at one moment, then lets whatever is pending run out.
Words run_at_once(pc::posix::KeyDecoder& decoder, bool awaits_report,
                  const std::vector<Read>& reads) {
    clear_pending(decoder, awaits_report);
    Words words;
    for (const Read& read : reads) {
        pc::posix::decode_keys(decoder, read.bytes, 0, words);
        check_pending(decoder, 0);
    }
    pc::posix::decode_expire(decoder, long_after_ms, words);
    fuzz::require(decoder.pending.empty(), "once its time has run out nothing stays pending");
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader input{data, size};
    const std::uint8_t flags = fuzz::take_byte(input);
    const std::size_t terminal = (flags & ~flag_extra_sequence) % terminal_names.size();
    // Whether the decoder awaits the width question's answer, from what is
    // left of the flags beside the terminal.
    const bool awaits_report = (flags & ~flag_extra_sequence) / terminal_names.size() % 2 == 1;
    pc::posix::KeyDecoder decoder = terminal_decoders()[terminal];
    if ((flags & flag_extra_sequence) != 0) {
        // A key the terminal names, which may clash with the built-in forms;
        // it comes first, as terminfo's keys do.
        const std::size_t length = fuzz::take_byte(input) % most_extra_sequence_bytes + 1;
        std::string bytes = esc_byte + fuzz::take_bytes(input, length);
        std::vector<pc::posix::KeySequence> keys = {{std::move(bytes), fuzz::take_word(input)}};
        keys.insert(keys.end(), decoder.sequences.begin(), decoder.sequences.end());
        decoder = pc::posix::make_key_decoder(std::move(keys));
    }

    std::vector<Read> reads;
    std::string all_bytes;
    while (!fuzz::input_ended(input)) {
        const std::uint8_t header = fuzz::take_byte(input);
        Read read{read_gaps_ms[header >> read_gap_shift],
                  fuzz::take_bytes(input, header & read_length_mask)};
        all_bytes += read.bytes;
        reads.push_back(std::move(read));
    }

    bool timed_out_between = false;
    const Words timed = run_timed(decoder, awaits_report, reads, timed_out_between);
    const Words one_read = run_at_once(decoder, awaits_report, {Read{0, all_bytes}});
    const int one_read_report = decoder.reported_column;
    const Words many_reads = run_at_once(decoder, awaits_report, reads);
    fuzz::require(one_read == many_reads, "cutting the bytes into reads changes no key");
    fuzz::require(one_read_report == decoder.reported_column,
                  "cutting the bytes into reads changes no report taken");
    fuzz::require(decoder.reported_column == 0 ||
                      (decoder.reported_column >= 3 && decoder.reported_column <= 5),
                  "a report is taken only in the awaited form");
    if (!timed_out_between) {
        fuzz::require(timed == one_read, "reads with no time-out between give the keys at once");
    }

    for (const Words* words : {&timed, &one_read}) {
        for (const std::uint16_t word : *words) {
            fuzz::require(possible_word(decoder, word),
                          "every keystroke is one the decoder can make");
        }
    }
    return 0;
}
