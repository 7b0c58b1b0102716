#pragma once
// Decoding the Windows console's key records into PC keystroke words
// (scan code high, character code low). Pure: a record comes in as data,
// with the console's own values for virtual keys and control-key states,
// and the display's code page, which typed characters map back to.

#include <cstdint>

#include "pc/code_page.hpp"
#include "pc/keyboard.hpp"

namespace pc::windows {

// The fields of a key-down record that decide the keystroke.
struct KeyEvent {
    std::uint16_t virtual_key = 0;   // wVirtualKeyCode
    std::uint16_t scan_code = 0;     // wVirtualScanCode
    char16_t character = 0;          // uChar.UnicodeChar, 0 for none
    std::uint32_t control_state = 0; // dwControlKeyState
    bool key_down = true;            // bKeyDown: false for a release
};

// dwControlKeyState bits.
inline constexpr std::uint32_t right_alt_pressed = 0x0001;
inline constexpr std::uint32_t left_alt_pressed = 0x0002;
inline constexpr std::uint32_t right_ctrl_pressed = 0x0004;
inline constexpr std::uint32_t left_ctrl_pressed = 0x0008;
inline constexpr std::uint32_t shift_pressed = 0x0010;
inline constexpr std::uint32_t enhanced_key = 0x0100;

// The PC keystroke of one key record, its character as a byte of page, or
// no_keystroke (a modifier alone, a key the PC does not report, a release).
// Alt with digits of the numeric keypad composes a character: the digits
// give nothing, and the release of Alt brings the character composed.
std::uint16_t decode_key(const KeyEvent& event, const CodePage& page);

} // namespace pc::windows
