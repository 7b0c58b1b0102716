// The key decoder's tables: the keystroke of each single byte, the
// sequences that the common terminals send for their keys, and the terminfo
// capabilities that name keys.

#include "pc/posix/key_tables.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.hpp"

namespace pc::posix {

namespace {

constexpr unsigned char del_byte = 0x7F;

constexpr std::uint16_t enter_word = 0x1C0D;
constexpr std::uint16_t backspace_word = 0x0E08;
constexpr std::uint16_t tab_word = 0x0F09;
constexpr std::uint16_t back_tab_word = 0x0F00;   // Shift+Tab
constexpr std::uint16_t ctrl_space_word = 0x0300; // Ctrl-2, the NUL character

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
constexpr std::uint16_t cursor_word(const CursorKey& key, int m) {
    const int bits = m - 1;
    if ((bits & (alt_bit | meta_bit)) != 0) {
        return no_keystroke;
    }
    return (bits & ctrl_bit) != 0 ? key.with_ctrl : key.plain;
}

// The keystroke of a function key with xterm's modifier parameter m.
// Alt rules over Ctrl, and Ctrl over Shift, as on the PC.
constexpr std::uint16_t function_word(const FunctionKey& key, int m) {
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

constexpr char esc = '\x1b';

// A built-in sequence while the table is made: its bytes appended one by
// one.
struct SequenceText {
    BuiltinSequence sequence{};

    constexpr SequenceText& operator<<(char byte) {
        sequence.bytes[sequence.length++] = byte;
        return *this;
    }
    // A number in decimal.
    constexpr SequenceText& operator<<(int number) {
        if (number >= 10) {
            *this << number / 10;
        }
        return *this << static_cast<char>('0' + number % 10);
    }
};

// CSI and SS3, each with the bytes that follow them.
constexpr SequenceText csi() {
    return SequenceText{} << esc << '[';
}
constexpr SequenceText ss3() {
    return SequenceText{} << esc << 'O';
}

// Hands each xterm form of a key to add, unmodified and with every
// modifier; word_for gives the keystroke for xterm's modifier parameter m.
template <typename Add, typename WordFor>
constexpr void add_forms(Add& add, char letter, int number, WordFor word_for) {
    if (letter != 0) {
        add(csi() << letter, word_for(no_modifier));
        add(ss3() << letter, word_for(no_modifier));
        for (int m = first_modifier; m <= last_modifier; ++m) {
            add(csi() << '1' << ';' << m << letter, word_for(m));
        }
    }
    if (number != 0) {
        add(csi() << number << '~', word_for(no_modifier));
        for (int m = first_modifier; m <= last_modifier; ++m) {
            add(csi() << number << ';' << m << '~', word_for(m));
        }
    }
}

// Hands each of the common xterm, VT, rxvt and Linux console sequences to
// add, with its keystroke.
template <typename Add> constexpr void each_builtin(Add add) {
    for (const CursorKey& key : cursor_keys) {
        const auto word_for = [&key](int m) { return cursor_word(key, m); };
        add_forms(add, key.letter, key.numbers[0], word_for);
        add_forms(add, 0, key.numbers[1], word_for);
    }
    for (const FunctionKey& key : function_keys) {
        add_forms(add, key.letter, key.number, [&key](int m) { return function_word(key, m); });
        if (key.linux_letter != 0) {
            add(csi() << '[' << key.linux_letter, function_word(key, no_modifier));
        }
    }
    for (const KeypadKey& key : keypad_keys) {
        add(ss3() << key.letter, key.word);
    }
    add(csi() << 'Z', back_tab_word);
}

constexpr std::size_t count_builtin() {
    std::size_t count = 0;
    each_builtin([&count](const SequenceText&, std::uint16_t) { ++count; });
    return count;
}

constexpr std::size_t builtin_count = count_builtin();
using BuiltinTable = std::array<BuiltinSequence, builtin_count>;

// The built-in sequences sorted by their bytes, made when the program is
// built: none depends on the terminal.
constexpr BuiltinTable make_builtin_table() {
    BuiltinTable table{};
    std::size_t next = 0;
    each_builtin([&table, &next](const SequenceText& text, std::uint16_t word) {
        table[next] = text.sequence;
        table[next].word = word;
        ++next;
    });
    std::sort(table.begin(), table.end(), [](const BuiltinSequence& a, const BuiltinSequence& b) {
        return a.view() < b.view();
    });
    return table;
}

constexpr BuiltinTable builtin_table = make_builtin_table();

// No two built-in sequences are the same bytes, so the table gives each
// sequence one keystroke.
static_assert(std::adjacent_find(builtin_table.begin(), builtin_table.end(),
                                 [](const BuiltinSequence& a, const BuiltinSequence& b) {
                                     return a.view() == b.view();
                                 }) == builtin_table.end());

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

} // namespace

std::uint16_t ascii_word(unsigned char byte) {
    if (byte < control_bytes) {
        return control_words[byte];
    }
    if (byte == del_byte) {
        return backspace_word;
    }
    return keystroke(printable_scan[byte - first_printable], byte);
}

std::span<const BuiltinSequence> builtin_sequences() {
    return builtin_table;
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
