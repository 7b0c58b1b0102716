#pragma once
// Decoding the Windows console's key-down records into PC keystroke words
// (scan code high, character code low). Pure: a record comes in as data,
// with the console's own values for virtual keys and control-key states,
// and the display's code page, which typed characters map back to.

#include <cstdint>

#include "pc/code_page.hpp"

namespace pc::windows {

// The fields of a key-down record that decide the keystroke.
struct KeyEvent {
    std::uint16_t virtual_key = 0;   // wVirtualKeyCode
    std::uint16_t scan_code = 0;     // wVirtualScanCode
    char16_t character = 0;          // uChar.UnicodeChar, 0 for none
    std::uint32_t control_state = 0; // dwControlKeyState
};

// dwControlKeyState bits.
inline constexpr std::uint32_t right_alt_pressed = 0x0001;
inline constexpr std::uint32_t left_alt_pressed = 0x0002;
inline constexpr std::uint32_t right_ctrl_pressed = 0x0004;
inline constexpr std::uint32_t left_ctrl_pressed = 0x0008;
inline constexpr std::uint32_t shift_pressed = 0x0010;
inline constexpr std::uint32_t enhanced_key = 0x0100;

// A record that stands for no keystroke: a modifier alone, a key that the
// PC's standard keyboard services do not report. No real keystroke is 0.
inline constexpr std::uint16_t no_keystroke = 0;

// The PC keystroke of one key-down record, its character as a byte of
// page, or no_keystroke.
std::uint16_t decode_key(const KeyEvent& event, const CodePage& page);

} // namespace pc::windows
