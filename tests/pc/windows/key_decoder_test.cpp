// The Windows console's key records as PC keystrokes.

#include <gtest/gtest.h>

#include <cstdint>

#include "pc/code_page.hpp"
#include "pc/windows/key_decoder.hpp"

namespace {

using pc::code_page;
using pc::windows::decode_key;
using pc::windows::KeyEvent;

constexpr std::uint32_t shift = pc::windows::shift_pressed;
// Left and right Ctrl are separate bits in a record and must act alike: the left one with Left
// gives 0x7300, the right one with Right 0x7400.
constexpr std::uint32_t ctrl = pc::windows::left_ctrl_pressed;
constexpr std::uint32_t right_ctrl = pc::windows::right_ctrl_pressed;
constexpr std::uint32_t alt = pc::windows::left_alt_pressed;
// Windows reports AltGr as right Alt and left Ctrl held together. Whether the record has a
// character then decides: '@' with these bits keeps its character and gives 0x1040, while F2,
// which has none, gives Alt's 0x6900.
constexpr std::uint32_t alt_gr = pc::windows::right_alt_pressed | pc::windows::left_ctrl_pressed;
// A grey key and its keypad twin can share virtual key and scan code, as both Homes do with 0x24
// and 0x47; only this bit tells them apart.
constexpr std::uint32_t grey = pc::windows::enhanced_key;

struct RecordCase {
    const char* name;
    // In order: virtual key, scan code, UTF-16 character, modifier bits, and whether the key went
    // down. Rows that leave out the last count as presses: the letter a gives 0x1E61 that way, and
    // 0 when its row ends in false.
    KeyEvent event;
    // The high byte is a scan code, the low byte the character's code page byte: 0x1E61 is scan
    // code 0x1E with 'a', 0x61. A low byte of 0 means a key without a character, and a whole word
    // of 0 that the record gives no keystroke.
    std::uint16_t word;
};

TEST(WindowsKeyDecoder, RecordsGiveThePcKeystrokes) {
    // The high byte is not always the record's own scan code: F1 is 0x3B plain, 0x54 with Shift,
    // 0x5E with Ctrl and 0x68 with Alt, and Alt-F3 counts on from there to 0x6A. Alt alone drops a
    // letter's character (x gives 0x2D00). A character missing from the page leaves the scan code
    // with a low byte of 0 (0x1200). Composed and pasted characters have a high byte of 0: 200
    // comes back as 0x00C8.
    const RecordCase cases[] = {
        {"letter", {0x41, 0x1E, u'a', 0}, 0x1E61},
        {"capital letter", {0x41, 0x1E, u'A', shift}, 0x1E41},
        {"digit", {0x31, 0x02, u'1', 0}, 0x0231},
        {"space", {0x20, 0x39, u' ', 0}, 0x3920},
        {"Ctrl-C, processed input off", {0x43, 0x2E, 3, ctrl}, 0x2E03},
        {"Escape with its character", {0x1B, 0x01, 0x1B, 0}, 0x011B},
        {"Escape with no character", {0x1B, 0x01, 0, 0}, 0x011B},
        {"Enter", {0x0D, 0x1C, u'\r', 0}, 0x1C0D},
        {"keypad Enter", {0x0D, 0x1C, u'\r', grey}, 0x1C0D},
        {"Ctrl-Enter", {0x0D, 0x1C, u'\n', ctrl}, 0x1C0A},
        {"Backspace", {0x08, 0x0E, u'\b', 0}, 0x0E08},
        {"Tab", {0x09, 0x0F, u'\t', 0}, 0x0F09},
        {"Shift-Tab", {0x09, 0x0F, u'\t', shift}, 0x0F00},
        {"grey Home", {0x24, 0x47, 0, grey}, 0x4700},
        {"keypad Home, Num Lock off", {0x24, 0x47, 0, 0}, 0x4700},
        {"grey End", {0x23, 0x4F, 0, grey}, 0x4F00},
        {"grey Page Up", {0x21, 0x49, 0, grey}, 0x4900},
        {"grey Page Down", {0x22, 0x51, 0, grey}, 0x5100},
        {"grey Up", {0x26, 0x48, 0, grey}, 0x4800},
        {"grey Down", {0x28, 0x50, 0, grey}, 0x5000},
        {"grey Left", {0x25, 0x4B, 0, grey}, 0x4B00},
        {"grey Right", {0x27, 0x4D, 0, grey}, 0x4D00},
        {"Ctrl-Left", {0x25, 0x4B, 0, grey | ctrl}, 0x7300},
        {"right Ctrl and Right", {0x27, 0x4D, 0, grey | right_ctrl}, 0x7400},
        {"Ctrl-Home", {0x24, 0x47, 0, grey | ctrl}, 0x7700},
        {"Ctrl-Page Down", {0x22, 0x51, 0, grey | ctrl}, 0x7600},
        {"Alt-Up", {0x26, 0x48, 0, grey | alt}, 0},
        {"grey Insert", {0x2D, 0x52, 0, grey}, 0x5200},
        {"grey Delete", {0x2E, 0x53, 0, grey}, 0x5300},
        {"keypad 7, Num Lock on", {0x67, 0x47, u'7', 0}, 0x4737},
        {"grey slash", {0x6F, 0x35, u'/', grey}, 0x352F},
        {"F1", {0x70, 0x3B, 0, 0}, 0x3B00},
        {"F10", {0x79, 0x44, 0, 0}, 0x4400},
        {"Shift-F1", {0x70, 0x3B, 0, shift}, 0x5400},
        {"Ctrl-F2", {0x71, 0x3C, 0, ctrl}, 0x5F00},
        {"Alt-F3", {0x72, 0x3D, 0, alt}, 0x6A00},
        {"F11: not reported", {0x7A, 0x57, 0, 0}, 0},
        {"Shift alone", {0x10, 0x2A, 0, shift}, 0},
        {"Ctrl alone", {0x11, 0x1D, 0, ctrl}, 0},
        {"Alt alone", {0x12, 0x38, 0, alt}, 0},
        {"Alt-X", {0x58, 0x2D, u'x', alt}, 0x2D00},
        // Alt rules over Ctrl on a named key, and Ctrl over Shift.
        {"Ctrl-Alt-F1", {0x70, 0x3B, 0, ctrl | alt}, 0x6800},
        {"right Alt, Ctrl and F2", {0x71, 0x3C, 0, alt_gr}, 0x6900},
        {"Ctrl-Alt-Backspace", {0x08, 0x0E, 0, ctrl | alt}, 0x0E00},
        {"Ctrl-Alt-Left", {0x25, 0x4B, 0, grey | ctrl | alt}, 0},
        {"Ctrl-Alt-Page Up", {0x21, 0x49, 0, grey | right_ctrl | alt}, 0},
        {"Ctrl-Shift-F1", {0x70, 0x3B, 0, ctrl | shift}, 0x5E00},
        {"Ctrl-Shift-Home", {0x24, 0x47, 0, grey | ctrl | shift}, 0x7700},
        {"Alt-Shift-F1", {0x70, 0x3B, 0, alt | shift}, 0x6800},
        // Keypad 5 is a key of its own with Num Lock off, a digit with it on.
        {"keypad 5, Num Lock off", {0x0C, 0x4C, 0, 0}, 0x4C00},
        {"keypad 5, Num Lock on", {0x65, 0x4C, u'5', 0}, 0x4C35},
        {"AltGr character", {0x51, 0x10, u'@', alt_gr}, 0x1040},
        {"e acute: its code page byte", {0xDE, 0x28, u'\u00E9', 0}, 0x2882},
        {"pound sign", {0x33, 0x04, u'\u00A3', shift}, 0x049C},
        {"a character the code page lacks", {0x45, 0x12, u'\u20AC', alt_gr}, 0x1200},
        {"pasted character, no key", {0, 0, u'\u2591', 0}, 0x00B0},
        {"nothing at all", {0, 0, 0, 0}, 0},
        // Alt with keypad digits composes: the digits give nothing, the
        // release of Alt the character (200 acts as Up), the grey keys with
        // Alt stay what they are.
        {"Alt and keypad 2, Num Lock on", {0x62, 0x50, 0, alt}, 0},
        {"Alt and keypad 0, Num Lock off", {0x2D, 0x52, 0, alt}, 0},
        {"Alt and keypad 8, Num Lock off", {0x26, 0x48, 0, alt}, 0},
        {"Alt and grey Page Down", {0x22, 0x51, 0, grey | alt}, 0},
        // AltGr is Ctrl and Alt together: a keypad digit with it types the
        // digit, and composes nothing.
        {"AltGr and keypad 7, Num Lock on", {0x67, 0x47, u'7', alt_gr}, 0x4737},
        {"right Alt, left Ctrl and keypad 0", {0x60, 0x52, u'0', alt_gr}, 0x5230},
        {"Alt released with 200 composed", {0x12, 0x38, u'\u255A', 0, false}, 0x00C8},
        {"Alt released with 65 composed", {0x12, 0x38, u'A', 0, false}, 0x0041},
        {"Alt released, nothing composed", {0x12, 0x38, 0, 0, false}, 0},
        {"a letter released", {0x41, 0x1E, u'a', 0, false}, 0},
        {"Escape released", {0x1B, 0x01, 0x1B, 0, false}, 0},
    };
    for (const RecordCase& c : cases) {
        // The page is fixed at 437, so the low bytes expected above are that page's. A mismatch
        // does not stop the loop, and the name tells which row failed.
        EXPECT_EQ(decode_key(c.event, code_page(437)), c.word) << c.name;
    }
}

// A typed character becomes its byte in the display's code page, the same
// record giving different bytes, or none, in different pages.
TEST(WindowsKeyDecoder, CharactersMapToTheDisplaysCodePage) {
    struct PageCase {
        const char* name;
        std::uint16_t page;
        KeyEvent event;
        std::uint16_t word;
    };
    // The high byte stays whatever the page; only the low byte follows it. Cyrillic a is 0xA0 in
    // 866, giving 0x21A0, but has no byte in 437, giving 0x2100. In the same way e acute is 0x82
    // in 850 and nothing in 866.
    const PageCase cases[] = {
        {"Cyrillic a in 866", 866, {0x46, 0x21, u'\u0430', 0}, 0x21A0},
        {"Cyrillic capital A in 866", 866, {0x46, 0x21, u'\u0410', shift}, 0x2180},
        {"Cyrillic a where 437 lacks it", 437, {0x46, 0x21, u'\u0430', 0}, 0x2100},
        {"e acute where 866 lacks it", 866, {0xDE, 0x28, u'\u00E9', 0}, 0x2800},
        {"e acute in 850", 850, {0xDE, 0x28, u'\u00E9', 0}, 0x2882},
        {"double line in 866 as in 437", 866, {0, 0, u'\u2550', 0}, 0x00CD},
        {"ASCII in 866", 866, {0x41, 0x1E, u'a', 0}, 0x1E61},
        {"Escape in 866", 866, {0x1B, 0x01, 0x1B, 0}, 0x011B},
    };
    for (const PageCase& c : cases) {
        EXPECT_EQ(decode_key(c.event, code_page(c.page)), c.word) << c.name;
    }
}

} // namespace
