// The key decoder's byte state machine: bytes in, keystrokes out, with
// unfinished sequences held until their time runs out.

#include "pc/posix/key_decoder.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <string>

#include "pc/code_page.hpp"
#include "pc/cp437.hpp"
#include "pc/keyboard.hpp"
#include "pc/posix/key_tables.hpp"

namespace pc::posix {

namespace {

constexpr char esc_byte = '\x1b';
constexpr unsigned char bel_byte = 0x07;

// A mouse report in the old form: CSI M and three raw bytes.
constexpr std::size_t x10_mouse_bytes = 6;

// Whether a sequence can be matched as one: it begins with ESC and is
// neither a lone ESC nor longer than what is held whole.
bool usable_sequence(const KeySequence& sequence) {
    return sequence.bytes.size() >= 2 && sequence.bytes.size() <= max_sequence_bytes &&
           sequence.bytes[0] == esc_byte;
}

enum class Action {
    key,    // a keystroke of `length` bytes
    drop,   // `length` bytes that make no keystroke
    more,   // the bytes so far are unfinished: wait for more
    report, // the awaited cursor report, `length` bytes naming column `word`
};

// What the bytes at the start of the input make.
struct Outcome {
    Action action;
    std::size_t length = 0;
    std::uint16_t word = 0;
};

// A known sequence of this length: its keystroke, or nothing.
Outcome known(std::size_t length, std::uint16_t word) {
    return word == no_keystroke ? Outcome{Action::drop, length}
                                : Outcome{Action::key, length, word};
}

// Bytes of this length that make no keystroke.
Outcome dropped(std::size_t length) {
    return {Action::drop, length};
}

// The rest of the bytes are unfinished: wait, or at the end drop them all.
Outcome unfinished(std::string_view input, bool at_end) {
    return at_end ? dropped(input.size()) : Outcome{Action::more};
}

// Whether the text begins with the prefix.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// How the start of the input meets the table of known sequences.
struct TableMatch {
    std::size_t length = 0;       // longest known sequence the input begins with; 0 for none
    std::uint16_t word = 0;       // its keystroke
    bool longer_possible = false; // the whole input begins a longer known sequence
};

// Looks the start of the input up in the sorted table.
TableMatch match_table(const std::vector<KeySequence>& table, std::string_view input) {
    TableMatch match;
    const std::size_t limit = std::min(input.size(), max_sequence_bytes);
    for (std::size_t length = 1; length <= limit; ++length) {
        const std::string_view prefix = input.substr(0, length);
        const auto it = std::lower_bound(
            table.begin(), table.end(), prefix,
            [](const KeySequence& s, std::string_view p) { return std::string_view(s.bytes) < p; });
        if (it == table.end() || !starts_with(it->bytes, prefix)) {
            return match;
        }
        // Sequences that begin with the prefix sort together, shortest first.
        if (it->bytes.size() == length) {
            match.length = length;
            match.word = it->word;
        }
        if (length == input.size()) {
            const auto next = std::next(it);
            match.longer_possible = it->bytes.size() > length ||
                                    (next != table.end() && starts_with(next->bytes, prefix));
        }
    }
    return match;
}

// One character in UTF-8 at the start of the input, mapped to its byte in
// the code page. Malformed bytes are dropped up to the first byte that
// cannot continue them, which is decoded afresh.
Outcome step_utf8(std::string_view input, bool at_end, const CodePage& page) {
    const Utf8Character character = utf8_decode(input);
    if (!character.valid) {
        return dropped(character.length);
    }
    if (!character.complete) {
        return unfinished(input, at_end);
    }
    const std::size_t length = character.length;
    const char32_t code_point = character.code_point;
    const auto byte = code_page_byte(page, code_point);
    if (!byte || *byte == 0) {
        return dropped(length);
    }
    // Typed as with Alt and the keypad: no scan code.
    return {Action::key, length, keystroke(0, *byte)};
}

// The bytes that may stand between a sequence's opening and its final byte.
struct MiddleBytes {
    unsigned char first; // lowest byte that may stand there
    unsigned char last;  // highest
};
// CSI: parameter and intermediate bytes. SS3: modifier digits and the like.
constexpr MiddleBytes csi_middle{0x20, 0x3F};
constexpr MiddleBytes ss3_middle{0x30, 0x3F};

// A sequence of an opening (ESC and one byte), middle bytes in a range,
// and a final byte; a byte that can belong to neither ends it before itself.
Outcome step_sequence(std::string_view input, bool at_end, MiddleBytes middle) {
    for (std::size_t i = 2; i < input.size(); ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        if (byte >= 0x40 && byte <= 0x7E) {
            return dropped(i + 1);
        }
        if (byte < middle.first || byte > middle.last) {
            // It cannot belong to the sequence: drop what came before it.
            return dropped(i);
        }
    }
    return unfinished(input, at_end);
}

// A control sequence: CSI, parameter and intermediate bytes, a final byte;
// or an old-form mouse report.
Outcome step_csi(std::string_view input, bool at_end) {
    if (input.size() > 2 && input[2] == 'M') {
        return input.size() >= x10_mouse_bytes ? dropped(x10_mouse_bytes)
                                               : unfinished(input, at_end);
    }
    return step_sequence(input, at_end, csi_middle);
}

// Whether ESC and this byte open a string (OSC, DCS, APC, PM, SOS).
bool opens_string(char byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// A string the terminal sends back, ended by BEL or ESC backslash.
Outcome step_string(std::string_view input, bool at_end) {
    for (std::size_t i = 2; i < input.size(); ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        if (byte == bel_byte) {
            return dropped(i + 1);
        }
        if (byte == esc_byte) {
            if (i + 1 == input.size()) {
                break;
            }
            // ESC backslash ends it; any other ESC starts a new sequence.
            return input[i + 1] == '\\' ? dropped(i + 2) : dropped(i);
        }
    }
    return unfinished(input, at_end);
}

// Input that begins with ESC and matches no known sequence.
Outcome step_escape_syntax(std::string_view input, bool at_end) {
    const char second = input[1];
    if (second == esc_byte) {
        return {Action::key, 1, escape_keystroke};
    }
    if (second == '[') {
        return step_csi(input, at_end);
    }
    if (second == 'O') {
        return step_sequence(input, at_end, ss3_middle);
    }
    if (opens_string(second)) {
        return step_string(input, at_end);
    }
    if (static_cast<unsigned char>(second) < 0x80) {
        return dropped(2); // Alt and a key
    }
    // Alt and a character beyond ASCII: dropped with all its bytes.
    const Outcome character =
        step_utf8(input.substr(1), at_end, code_page(default_code_page)); // only its length counts
    if (character.action == Action::more) {
        return character;
    }
    return dropped(1 + character.length);
}

// Input that begins with ESC.
Outcome step_escape(const KeyDecoder& decoder, std::string_view input, bool at_end) {
    if (input.size() == 1) {
        return at_end ? Outcome{Action::key, 1, escape_keystroke} : Outcome{Action::more};
    }
    // The awaited report is looked for before the keys: its form is the
    // question's, which no key of the table has.
    if (decoder.report.awaited) {
        const ReportMatch report = match_report(decoder.report, input);
        if (report.kind == ReportMatch::Kind::whole) {
            return {Action::report, report.length, static_cast<std::uint16_t>(report.column)};
        }
        if (report.kind == ReportMatch::Kind::partial && !at_end) {
            return {Action::more};
        }
    }
    const std::vector<KeySequence>& table = decoder.sequences;
    const TableMatch match = match_table(table, input);
    if (match.longer_possible && !at_end) {
        return {Action::more};
    }
    if (match.length != 0) {
        return known(match.length, match.word);
    }
    return step_escape_syntax(input, at_end);
}

// Decodes what starts the input. With at_end no more bytes will join it,
// so nothing is left waiting.
Outcome step(const KeyDecoder& decoder, std::string_view input, bool at_end, const CodePage& page) {
    const auto byte = static_cast<unsigned char>(input[0]);
    if (byte == esc_byte) {
        return step_escape(decoder, input, at_end);
    }
    if (byte < 0x80) {
        return {Action::key, 1, ascii_word(byte)};
    }
    return step_utf8(input, at_end, page);
}

// Decodes the input until it ends or an unfinished sequence remains;
// returns where that sequence begins (the input's size when none does).
// The awaited report, once taken, is awaited no more: a second one is a key
// sequence like any other.
std::size_t decode_run(KeyDecoder& decoder, std::string_view input, bool at_end,
                       std::vector<std::uint16_t>& out) {
    const CodePage& page = code_page(decoder.code_page);
    std::size_t position = 0;
    while (position < input.size()) {
        const Outcome outcome = step(decoder, input.substr(position), at_end, page);
        if (outcome.action == Action::more) {
            break;
        }
        if (outcome.action == Action::key) {
            out.push_back(outcome.word);
        }
        if (outcome.action == Action::report) {
            decoder.report.awaited = false;
            decoder.reported_column = outcome.word;
        }
        position += outcome.length;
    }
    return position;
}

// What is held of an unfinished sequence. A long one keeps its first bytes,
// as many as the longest known sequence, so that the table can match the
// held bytes no more than it could match the whole; a string keeps a last
// ESC too, which may begin its end. A shorter opening would let the bytes
// that follow form a known key with it that the whole never began with.
std::string held_form(std::string_view unfinished_bytes) {
    if (unfinished_bytes.size() <= max_sequence_bytes) {
        return std::string(unfinished_bytes);
    }
    std::string held(unfinished_bytes.substr(0, max_sequence_bytes));
    if (opens_string(unfinished_bytes[1]) && unfinished_bytes.back() == esc_byte) {
        held += esc_byte;
    }
    return held;
}

// How long what is pending may wait for its next bytes: the escape delay,
// or longer for the start of an awaited report past its ESC [.
int pending_delay_ms(const KeyDecoder& decoder) {
    constexpr std::size_t opening_bytes = 2;
    if (decoder.report.awaited && decoder.pending.size() > opening_bytes &&
        match_report(decoder.report, decoder.pending).kind == ReportMatch::Kind::partial) {
        return std::max(decoder.escape_delay_ms, report_piece_wait_ms);
    }
    return decoder.escape_delay_ms;
}

// Reads the decimal digits at position i into value, at most
// report_digits_max of them; false when there are more.
bool read_digits(std::string_view bytes, std::size_t& i, int& value) {
    const std::size_t start = i;
    value = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
        if (i - start == report_digits_max) {
            return false;
        }
        value = value * 10 + (bytes[i] - '0');
        ++i;
    }
    return true;
}

// Whether the digits of a number so far (value) can still grow into target.
bool begins_number(int value, int target) {
    for (int t = target; t > 0; t /= 10) {
        if (t == value) {
            return true;
        }
    }
    return false;
}

} // namespace

ReportMatch match_report(const AwaitedReport& report, std::string_view bytes) {
    ReportMatch none;
    ReportMatch partial{ReportMatch::Kind::partial};
    if (bytes.empty() || bytes[0] != esc_byte) {
        return bytes.empty() ? partial : none;
    }
    if (bytes.size() < 2 || bytes[1] != '[') {
        return bytes.size() < 2 ? partial : none;
    }
    std::size_t i = 2;
    int row = 0;
    if (!read_digits(bytes, i, row)) {
        return none;
    }
    if (i == bytes.size()) {
        return i == 2 || begins_number(row, report.row) ? partial : none;
    }
    if (i == 2 || bytes[i] != ';' || row != report.row) {
        return none;
    }
    const std::size_t column_start = ++i;
    int column = 0;
    if (!read_digits(bytes, i, column)) {
        return none;
    }
    if (i == bytes.size()) {
        return column <= report.last_column ? partial : none;
    }
    if (i == column_start || bytes[i] != 'R' || column < report.first_column ||
        column > report.last_column) {
        return none;
    }
    return {ReportMatch::Kind::whole, i + 1, column};
}

KeyDecoder make_key_decoder(std::vector<KeySequence> terminfo_keys) {
    KeyDecoder decoder;
    std::erase_if(terminfo_keys, [](const KeySequence& s) { return !usable_sequence(s); });
    // terminfo's few keys sorted; where two give the same bytes, the first
    // is kept.
    std::stable_sort(terminfo_keys.begin(), terminfo_keys.end(),
                     [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
    const auto last =
        std::unique(terminfo_keys.begin(), terminfo_keys.end(),
                    [](const KeySequence& a, const KeySequence& b) { return a.bytes == b.bytes; });
    terminfo_keys.erase(last, terminfo_keys.end());
    // Merged with the built-in forms, which come sorted; where terminfo and
    // a built-in form give the same bytes, terminfo's is kept.
    const std::span<const BuiltinSequence> builtin = builtin_sequences();
    std::vector<KeySequence>& table = decoder.sequences;
    table.reserve(terminfo_keys.size() + builtin.size());
    auto terminfo = terminfo_keys.begin();
    for (const BuiltinSequence& form : builtin) {
        const std::string_view bytes = form.view();
        while (terminfo != terminfo_keys.end() && std::string_view(terminfo->bytes) < bytes) {
            table.push_back(std::move(*terminfo++));
        }
        if (terminfo != terminfo_keys.end() && terminfo->bytes == bytes) {
            table.push_back(std::move(*terminfo++));
        } else {
            table.push_back({std::string(bytes), form.word});
        }
    }
    table.insert(table.end(), std::make_move_iterator(terminfo),
                 std::make_move_iterator(terminfo_keys.end()));
    return decoder;
}

void decode_keys(KeyDecoder& decoder, std::string_view bytes, std::int64_t now_ms,
                 std::vector<std::uint16_t>& out) {
    if (bytes.empty()) {
        return;
    }
    // Bytes that come before decode_expire has resolved what is pending join
    // it, however late: the host reads late only when it was busy, and the
    // bytes may well have come in time.
    const std::size_t held_before = decoder.pending.size();
    std::string input = std::move(decoder.pending);
    input.append(bytes);
    decoder.pending.clear();
    const std::size_t rest = decode_run(decoder, input, false, out);
    if (rest == input.size()) {
        return;
    }
    decoder.pending = held_form(std::string_view(input).substr(rest));
    if (rest >= held_before) {
        decoder.pending_since_ms = now_ms; // the first pending byte came just now
    }
}

int escape_delay_from(const char* value) {
    if (value == nullptr || *value == '\0') {
        return default_escape_delay_ms;
    }
    std::int64_t delay = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return default_escape_delay_ms;
        }
        // Held as soon as it passes the maximum, so that no number of
        // digits can overflow.
        delay = std::min<std::int64_t>(delay * 10 + (*c - '0'), max_escape_delay_ms + 1);
    }
    return static_cast<int>(std::min<std::int64_t>(delay, max_escape_delay_ms));
}

int decode_timeout(const KeyDecoder& decoder, std::int64_t now_ms) {
    if (decoder.pending.empty()) {
        return -1;
    }
    const std::int64_t left = decoder.pending_since_ms + pending_delay_ms(decoder) - now_ms;
    return left <= 0 ? 0 : static_cast<int>(left);
}

void decode_expire(KeyDecoder& decoder, std::int64_t now_ms, std::vector<std::uint16_t>& out) {
    if (decoder.pending.empty() || now_ms < decoder.pending_since_ms + pending_delay_ms(decoder)) {
        return;
    }
    decode_run(decoder, decoder.pending, true, out);
    decoder.pending.clear();
}

} // namespace pc::posix
