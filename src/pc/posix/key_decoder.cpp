#include "pc/posix/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "pc/code_page.hpp"
#include "pc/cp437.hpp"
#include "pc/keyboard.hpp"

namespace pc::posix {

namespace {

// ---- Bytes and words ----

constexpr char esc_byte = '\x1b';
constexpr unsigned char bel_byte = 0x07;
constexpr unsigned char del_byte = 0x7F;

constexpr std::uint16_t enter_word = 0x1C0D;
constexpr std::uint16_t backspace_word = 0x0E08;
constexpr std::uint16_t tab_word = 0x0F09;
constexpr std::uint16_t back_tab_word = 0x0F00;   // Shift+Tab
constexpr std::uint16_t ctrl_space_word = 0x0300; // Ctrl-2, the NUL character

// A mouse report in the old form: CSI M and three raw bytes.
constexpr std::size_t x10_mouse_bytes = 6;

// Scan codes of the letter keys A to Z.
constexpr std::array<std::uint8_t, 26> letter_scan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

constexpr unsigned first_printable = 0x20;
constexpr unsigned last_printable = 0x7E;

// Scan code of the US keyboard key that types each printable character.
constexpr std::array<std::uint8_t, last_printable - first_printable + 1> make_printable_scan() {
    std::array<std::uint8_t, last_printable - first_printable + 1> scan{};
    struct Pair {
        char character;
        std::uint8_t scan;
    };
    constexpr Pair others[] = {
        {' ', 0x39},  {'!', 0x02}, {'"', 0x28}, {'#', 0x04}, {'$', 0x05}, {'%', 0x06}, {'&', 0x08},
        {'\'', 0x28}, {'(', 0x0A}, {')', 0x0B}, {'*', 0x09}, {'+', 0x0D}, {',', 0x33}, {'-', 0x0C},
        {'.', 0x34},  {'/', 0x35}, {'0', 0x0B}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05},
        {'5', 0x06},  {'6', 0x07}, {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {':', 0x27}, {';', 0x27},
        {'<', 0x33},  {'=', 0x0D}, {'>', 0x34}, {'?', 0x35}, {'@', 0x03}, {'[', 0x1A}, {'\\', 0x2B},
        {']', 0x1B},  {'^', 0x07}, {'_', 0x0C}, {'`', 0x29}, {'{', 0x1A}, {'|', 0x2B}, {'}', 0x1B},
        {'~', 0x29},
    };
    for (const Pair& p : others) {
        scan[static_cast<unsigned char>(p.character) - first_printable] = p.scan;
    }
    for (unsigned i = 0; i < letter_scan.size(); ++i) {
        scan['A' + i - first_printable] = letter_scan[i];
        scan['a' + i - first_printable] = letter_scan[i];
    }
    return scan;
}

constexpr auto printable_scan = make_printable_scan();

constexpr unsigned control_bytes = 0x20;

// The keystroke of each control byte 0x00-0x1F (ESC is decoded apart).
constexpr std::array<std::uint16_t, control_bytes> make_control_words() {
    std::array<std::uint16_t, control_bytes> words{};
    words[0x00] = ctrl_space_word;
    for (unsigned i = 0; i < letter_scan.size(); ++i) {
        words[i + 1] = keystroke(letter_scan[i], i + 1);
    }
    // The terminal sends these for their own keys, not for Ctrl-letters.
    words['\b'] = backspace_word;
    words['\t'] = tab_word;
    words['\n'] = enter_word;
    words['\r'] = enter_word;
    words[0x1C] = keystroke(0x2B, 0x1C); // Ctrl-backslash
    words[0x1D] = keystroke(0x1B, 0x1D); // Ctrl-]
    words[0x1E] = keystroke(0x07, 0x1E); // Ctrl-6
    words[0x1F] = keystroke(0x0C, 0x1F); // Ctrl-minus
    return words;
}

constexpr auto control_words = make_control_words();

// The keystroke of one byte below 0x80 other than ESC.
std::uint16_t ascii_word(unsigned char byte) {
    if (byte < control_bytes) {
        return control_words[byte];
    }
    if (byte == del_byte) {
        return backspace_word;
    }
    return keystroke(printable_scan[byte - first_printable], byte);
}

// ---- The built-in sequences ----

// A key of the cursor block, its forms and its PC keystrokes.
struct CursorKey {
    char letter;                // final byte of CSI X, SS3 X and CSI 1;m X; 0 for none
    std::array<int, 2> numbers; // n of CSI n ~; 0 for none
    std::uint16_t plain;        // alone, or with Shift
    std::uint16_t with_ctrl;    // with Ctrl (and perhaps Shift)
    const char* terminfo_name;  // the terminfo capability of the plain key
    const char* modified_name;  // X of terminfo's kX (Shift), kX3 (Alt), kX5 (Ctrl)
};

constexpr std::array<CursorKey, 10> cursor_keys = {{
    {'A', {0, 0}, 0x4800, no_keystroke, "kcuu1", "UP"}, // Up
    {'B', {0, 0}, 0x5000, no_keystroke, "kcud1", "DN"}, // Down
    {'C', {0, 0}, 0x4D00, 0x7400, "kcuf1", "RIT"},      // Right
    {'D', {0, 0}, 0x4B00, 0x7300, "kcub1", "LFT"},      // Left
    {'H', {1, 7}, 0x4700, 0x7700, "khome", "HOM"},      // Home
    {'F', {4, 8}, 0x4F00, 0x7500, "kend", "END"},       // End
    {0, {5, 0}, 0x4900, 0x8400, "kpp", "PRV"},          // Page Up
    {0, {6, 0}, 0x5100, 0x7600, "knp", "NXT"},          // Page Down
    {0, {2, 0}, 0x5200, no_keystroke, "kich1", "IC"},   // Insert
    {0, {3, 0}, 0x5300, no_keystroke, "kdch1", "DC"},   // Delete
}};

// A function key and its xterm, VT and Linux console forms.
struct FunctionKey {
    char letter;               // final byte of SS3 X and CSI 1;m X; 0 for none
    char linux_letter;         // X of the Linux console's CSI [ X; 0 for none
    int number;                // n of CSI n ~
    int index;                 // 0 for F1 ... 9 for F10; -1 for F11 and F12
    const char* terminfo_name; // its terminfo capability
};

constexpr std::array<FunctionKey, 12> function_keys = {{
    {'P', 'A', 11, 0, "kf1"},
    {'Q', 'B', 12, 1, "kf2"},
    {'R', 'C', 13, 2, "kf3"},
    {'S', 'D', 14, 3, "kf4"},
    {0, 'E', 15, 4, "kf5"},
    {0, 0, 17, 5, "kf6"},
    {0, 0, 18, 6, "kf7"},
    {0, 0, 19, 7, "kf8"},
    {0, 0, 20, 8, "kf9"},
    {0, 0, 21, 9, "kf10"},
    {0, 0, 23, -1, "kf11"}, // F11 and F12: the standard services never report them
    {0, 0, 24, -1, "kf12"},
}};

constexpr unsigned f1_scan = 0x3B;
constexpr unsigned shift_f1_scan = 0x54;
constexpr unsigned ctrl_f1_scan = 0x5E;
constexpr unsigned alt_f1_scan = 0x68;

// The keypad in application mode (SS3 X), with Num Lock's digits.
struct KeypadKey {
    char letter;
    std::uint16_t word;
};

constexpr std::array<KeypadKey, 16> keypad_keys = {{
    {'M', enter_word},
    {'j', keystroke(0x37, '*')},
    {'k', keystroke(0x4E, '+')},
    {'m', keystroke(0x4A, '-')},
    {'n', keystroke(0x53, '.')},
    {'o', keystroke(0x35, '/')},
    {'p', keystroke(0x52, '0')},
    {'q', keystroke(0x4F, '1')},
    {'r', keystroke(0x50, '2')},
    {'s', keystroke(0x51, '3')},
    {'t', keystroke(0x4B, '4')},
    {'u', keystroke(0x4C, '5')},
    {'v', keystroke(0x4D, '6')},
    {'w', keystroke(0x47, '7')},
    {'x', keystroke(0x48, '8')},
    {'y', keystroke(0x49, '9')},
}};

// xterm's modifier parameter m is 1 plus these bits.
constexpr int shift_bit = 1;
constexpr int alt_bit = 2;
constexpr int ctrl_bit = 4;
constexpr int meta_bit = 8;
constexpr int no_modifier = 1;
constexpr int first_modifier = 2;
constexpr int last_modifier = 16;
constexpr int shift_modifier = 1 + shift_bit;
constexpr int alt_modifier = 1 + alt_bit;
constexpr int ctrl_modifier = 1 + ctrl_bit;

// The keystroke of a cursor key with xterm's modifier parameter m.
std::uint16_t cursor_word(const CursorKey& key, int m) {
    const int bits = m - 1;
    if ((bits & (alt_bit | meta_bit)) != 0) {
        return no_keystroke;
    }
    return (bits & ctrl_bit) != 0 ? key.with_ctrl : key.plain;
}

// The keystroke of a function key with xterm's modifier parameter m.
// Alt rules over Ctrl, and Ctrl over Shift, as on the PC.
std::uint16_t function_word(const FunctionKey& key, int m) {
    if (key.index < 0) {
        return no_keystroke;
    }
    const int bits = m - 1;
    const auto index = static_cast<unsigned>(key.index);
    if ((bits & (alt_bit | meta_bit)) != 0) {
        return keystroke(alt_f1_scan + index, 0);
    }
    if ((bits & ctrl_bit) != 0) {
        return keystroke(ctrl_f1_scan + index, 0);
    }
    if ((bits & shift_bit) != 0) {
        return keystroke(shift_f1_scan + index, 0);
    }
    return keystroke(f1_scan + index, 0);
}

constexpr std::string_view csi = "\x1b[";
constexpr std::string_view ss3 = "\x1bO";

// Appends the unmodified and every modified xterm form of a key; word_for
// gives the keystroke for xterm's modifier parameter m.
template <typename WordFor>
void add_forms(std::vector<KeySequence>& table, char letter, int number, WordFor word_for) {
    if (letter != 0) {
        table.push_back({std::string(csi) + letter, word_for(no_modifier)});
        table.push_back({std::string(ss3) + letter, word_for(no_modifier)});
        for (int m = first_modifier; m <= last_modifier; ++m) {
            table.push_back({std::string(csi) + "1;" + std::to_string(m) + letter, word_for(m)});
        }
    }
    if (number != 0) {
        const std::string n = std::string(csi) + std::to_string(number);
        table.push_back({n + "~", word_for(no_modifier)});
        for (int m = first_modifier; m <= last_modifier; ++m) {
            table.push_back({n + ";" + std::to_string(m) + "~", word_for(m)});
        }
    }
}

// The common xterm, VT, rxvt and Linux console sequences.
std::vector<KeySequence> builtin_sequences() {
    std::vector<KeySequence> table;
    for (const CursorKey& key : cursor_keys) {
        const auto word_for = [&key](int m) { return cursor_word(key, m); };
        add_forms(table, key.letter, key.numbers[0], word_for);
        add_forms(table, 0, key.numbers[1], word_for);
    }
    for (const FunctionKey& key : function_keys) {
        add_forms(table, key.letter, key.number, [&key](int m) { return function_word(key, m); });
        if (key.linux_letter != 0) {
            table.push_back(
                {std::string(csi) + '[' + key.linux_letter, function_word(key, no_modifier)});
        }
    }
    for (const KeypadKey& key : keypad_keys) {
        table.push_back({std::string(ss3) + key.letter, key.word});
    }
    table.push_back({std::string(csi) + 'Z', back_tab_word});
    return table;
}

// A terminfo key capability beside those of the cursor and function keys.
struct TerminfoKey {
    const char* name;
    std::uint16_t word;
};

constexpr std::array<TerminfoKey, 4> other_terminfo_keys = {{
    {"kri", cursor_keys[0].plain},  // Shift+Up
    {"kind", cursor_keys[1].plain}, // Shift+Down
    {"kcbt", back_tab_word},
    {"kent", enter_word}, // the keypad's Enter
}};

// Whether a sequence can be matched as one: it begins with ESC and is
// neither a lone ESC nor longer than what is held whole.
bool usable_sequence(const KeySequence& sequence) {
    return sequence.bytes.size() >= 2 && sequence.bytes.size() <= max_sequence_bytes &&
           sequence.bytes[0] == esc_byte;
}

// ---- Decoding ----

enum class Action {
    key,  // a keystroke of `length` bytes
    drop, // `length` bytes that make no keystroke
    more, // the bytes so far are unfinished: wait for more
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
Outcome step_escape(const std::vector<KeySequence>& table, std::string_view input, bool at_end) {
    if (input.size() == 1) {
        return at_end ? Outcome{Action::key, 1, escape_keystroke} : Outcome{Action::more};
    }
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
Outcome step(const std::vector<KeySequence>& table, std::string_view input, bool at_end,
             const CodePage& page) {
    const auto byte = static_cast<unsigned char>(input[0]);
    if (byte == esc_byte) {
        return step_escape(table, input, at_end);
    }
    if (byte < 0x80) {
        return {Action::key, 1, ascii_word(byte)};
    }
    return step_utf8(input, at_end, page);
}

// Decodes the input until it ends or an unfinished sequence remains;
// returns where that sequence begins (the input's size when none does).
std::size_t decode_run(const KeyDecoder& decoder, std::string_view input, bool at_end,
                       std::vector<std::uint16_t>& out) {
    const std::vector<KeySequence>& table = decoder.sequences;
    const CodePage& page = code_page(decoder.code_page);
    std::size_t position = 0;
    while (position < input.size()) {
        const Outcome outcome = step(table, input.substr(position), at_end, page);
        if (outcome.action == Action::more) {
            break;
        }
        if (outcome.action == Action::key) {
            out.push_back(outcome.word);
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

} // namespace

KeyDecoder make_key_decoder(std::vector<KeySequence> terminfo_keys) {
    KeyDecoder decoder;
    std::erase_if(terminfo_keys, [](const KeySequence& s) { return !usable_sequence(s); });
    decoder.sequences = std::move(terminfo_keys);
    std::vector<KeySequence> builtin = builtin_sequences();
    decoder.sequences.insert(decoder.sequences.end(), std::make_move_iterator(builtin.begin()),
                             std::make_move_iterator(builtin.end()));
    // Sorted for lookup; where terminfo and the built-in forms give the same
    // bytes, terminfo's (which came first) is kept.
    std::stable_sort(decoder.sequences.begin(), decoder.sequences.end(),
                     [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
    const auto last =
        std::unique(decoder.sequences.begin(), decoder.sequences.end(),
                    [](const KeySequence& a, const KeySequence& b) { return a.bytes == b.bytes; });
    decoder.sequences.erase(last, decoder.sequences.end());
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
        delay = delay * 10 + (*c - '0');
        if (delay > std::numeric_limits<int>::max()) {
            return default_escape_delay_ms;
        }
    }
    return static_cast<int>(delay);
}

int decode_timeout(const KeyDecoder& decoder, std::int64_t now_ms) {
    if (decoder.pending.empty()) {
        return -1;
    }
    const std::int64_t left = decoder.pending_since_ms + decoder.escape_delay_ms - now_ms;
    return left <= 0 ? 0 : static_cast<int>(left);
}

void decode_expire(KeyDecoder& decoder, std::int64_t now_ms, std::vector<std::uint16_t>& out) {
    if (decoder.pending.empty() || now_ms < decoder.pending_since_ms + decoder.escape_delay_ms) {
        return;
    }
    decode_run(decoder, decoder.pending, true, out);
    decoder.pending.clear();
}

std::vector<KeyCapability> key_capabilities() {
    std::vector<KeyCapability> capabilities;
    for (const CursorKey& key : cursor_keys) {
        const std::string modified = std::string("k") + key.modified_name;
        capabilities.push_back({key.terminfo_name, key.plain});
        capabilities.push_back({modified, cursor_word(key, shift_modifier)});
        capabilities.push_back({modified + "3", cursor_word(key, alt_modifier)});
        capabilities.push_back({modified + "5", cursor_word(key, ctrl_modifier)});
    }
    for (const FunctionKey& key : function_keys) {
        capabilities.push_back({key.terminfo_name, function_word(key, no_modifier)});
    }
    for (const TerminfoKey& key : other_terminfo_keys) {
        capabilities.push_back({key.name, key.word});
    }
    return capabilities;
}

} // namespace pc::posix
