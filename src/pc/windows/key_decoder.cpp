#include "pc/windows/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace pc::windows {

namespace {

// A key known by its virtual key, and its keystrokes. Alt rules over Ctrl,
// and Ctrl over Shift, as on the PC.
struct NamedKey {
    std::uint16_t virtual_key;
    std::uint16_t plain;
    std::uint16_t with_shift;
    std::uint16_t with_ctrl;
    std::uint16_t with_alt;
};

// The cursor block and the keypad's cursor keys (the grey keys, marked
// ENHANCED_KEY, give the same keystrokes on the standard services), the
// editing keys, F1 to F10, and the keys that give nothing on their own.
constexpr std::array<NamedKey, 38> named_keys = {{
    {0x08, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},                         // Backspace
    {0x09, 0x0F09, 0x0F00, no_keystroke, no_keystroke},             // Tab
    {0x0D, 0x1C0D, 0x1C0D, 0x1C0A, no_keystroke},                   // Enter
    {0x21, 0x4900, 0x4900, 0x8400, no_keystroke},                   // Page Up
    {0x22, 0x5100, 0x5100, 0x7600, no_keystroke},                   // Page Down
    {0x23, 0x4F00, 0x4F00, 0x7500, no_keystroke},                   // End
    {0x24, 0x4700, 0x4700, 0x7700, no_keystroke},                   // Home
    {0x25, 0x4B00, 0x4B00, 0x7300, no_keystroke},                   // Left
    {0x26, 0x4800, 0x4800, no_keystroke, no_keystroke},             // Up
    {0x27, 0x4D00, 0x4D00, 0x7400, no_keystroke},                   // Right
    {0x28, 0x5000, 0x5000, no_keystroke, no_keystroke},             // Down
    {0x2D, 0x5200, 0x5200, no_keystroke, no_keystroke},             // Insert
    {0x2E, 0x5300, 0x5300, no_keystroke, no_keystroke},             // Delete
    {0x0C, 0x4C00, 0x4C00, no_keystroke, no_keystroke},             // keypad 5, Num Lock off
    {0x70, 0x3B00, 0x5400, 0x5E00, 0x6800},                         // F1
    {0x71, 0x3C00, 0x5500, 0x5F00, 0x6900},                         // F2
    {0x72, 0x3D00, 0x5600, 0x6000, 0x6A00},                         // F3
    {0x73, 0x3E00, 0x5700, 0x6100, 0x6B00},                         // F4
    {0x74, 0x3F00, 0x5800, 0x6200, 0x6C00},                         // F5
    {0x75, 0x4000, 0x5900, 0x6300, 0x6D00},                         // F6
    {0x76, 0x4100, 0x5A00, 0x6400, 0x6E00},                         // F7
    {0x77, 0x4200, 0x5B00, 0x6500, 0x6F00},                         // F8
    {0x78, 0x4300, 0x5C00, 0x6600, 0x7000},                         // F9
    {0x79, 0x4400, 0x5D00, 0x6700, 0x7100},                         // F10
    {0x7A, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // F11
    {0x7B, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // F12
    {0x10, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // Shift
    {0x11, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // Ctrl
    {0x12, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // Alt
    {0x13, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // Pause
    {0x14, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // Caps Lock
    {0x5B, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // left Windows key
    {0x5C, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // right Windows key
    {0x5D, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // Menu
    {0x90, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // Num Lock
    {0x91, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // Scroll Lock
    {0x2C, no_keystroke, no_keystroke, no_keystroke, no_keystroke}, // Print Screen
    {0x6F, keystroke(0x35, '/'), keystroke(0x35, '/'), no_keystroke, no_keystroke}, // keypad /
}};

constexpr std::uint16_t escape_key = 0x1B;
constexpr std::uint16_t alt_key = 0x12;
// The keypad's digit keys with Num Lock on, VK_NUMPAD0 to VK_NUMPAD9.
constexpr std::uint16_t keypad_0 = 0x60;
constexpr std::uint16_t keypad_9 = 0x69;
// The virtual keys of the keypad's digit keys with Num Lock off (Insert,
// End, Down, Page Down, Left, the middle key, Right, Home, Up, Page Up),
// told from the grey keys by having no enhanced-key mark.
constexpr std::array<std::uint16_t, 10> keypad_cursor_keys = {0x2D, 0x23, 0x28, 0x22, 0x25,
                                                              0x0C, 0x27, 0x24, 0x26, 0x21};
constexpr std::uint32_t alt_pressed = left_alt_pressed | right_alt_pressed;
constexpr std::uint32_t ctrl_pressed = left_ctrl_pressed | right_ctrl_pressed;

// The keystroke of a named key in this control-key state.
std::uint16_t named_word(const NamedKey& key, std::uint32_t state) {
    if ((state & alt_pressed) != 0) {
        return key.with_alt;
    }
    if ((state & ctrl_pressed) != 0) {
        return key.with_ctrl;
    }
    return (state & shift_pressed) != 0 ? key.with_shift : key.plain;
}

// Whether a key is a digit of the numeric keypad, with Num Lock on or off.
bool keypad_digit(const KeyEvent& event) {
    if (event.virtual_key >= keypad_0 && event.virtual_key <= keypad_9) {
        return true;
    }
    return (event.control_state & enhanced_key) == 0 &&
           std::find(keypad_cursor_keys.begin(), keypad_cursor_keys.end(), event.virtual_key) !=
               keypad_cursor_keys.end();
}

// The character code of a typed character: ASCII (controls included) as it
// is, anything else its byte in the page, 0 when the page lacks it.
std::uint8_t character_code(char16_t character, const CodePage& page) {
    return code_page_character(page, character).value_or(0);
}

} // namespace

std::uint16_t decode_key(const KeyEvent& event, const CodePage& page) {
    const std::uint32_t state = event.control_state;
    if (!event.key_down) {
        // The release of Alt after keypad digits carries the character they
        // composed, with no scan code as on the PC.
        if (event.virtual_key == alt_key && event.character != 0) {
            const std::uint8_t code = character_code(event.character, page);
            return code != 0 ? keystroke(0, code) : no_keystroke;
        }
        return no_keystroke;
    }
    // Alt (without Ctrl) and a keypad digit: one digit of a character
    // being composed.
    if ((state & alt_pressed) != 0 && (state & ctrl_pressed) == 0 && keypad_digit(event)) {
        return no_keystroke;
    }
    // Some consoles give Escape no character: it is known by its key.
    if (event.virtual_key == escape_key) {
        return escape_keystroke;
    }
    // Num Lock's digits on the keypad come as their own virtual keys, with
    // characters, and take the path of typed characters below.
    for (const NamedKey& key : named_keys) {
        if (key.virtual_key == event.virtual_key) {
            return named_word(key, state);
        }
    }
    // Alt and a key: its scan code alone. Ctrl and Alt together with a
    // character is AltGr, which types the character.
    const bool alt_gr = (state & alt_pressed) != 0 && (state & ctrl_pressed) != 0;
    if ((state & alt_pressed) != 0 && !alt_gr) {
        return keystroke(event.scan_code & 0xFF, 0);
    }
    if (event.character == 0) {
        return no_keystroke;
    }
    return keystroke(event.scan_code & 0xFF, character_code(event.character, page));
}

} // namespace pc::windows
