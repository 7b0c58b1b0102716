#pragma once
// The BIOS keyboard buffer: keystroke words (scan code high, character code
// low), oldest first, filled from what is typed on the console.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace pc {

inline constexpr std::size_t keyboard_buffer_keys = 16;

struct Keyboard {
    std::array<std::uint16_t, keyboard_buffer_keys> words{};
    std::size_t head = 0;  // index of the oldest keystroke
    std::size_t count = 0; // keystrokes waiting
};

// Adds a keystroke at the end; false when the buffer is full.
bool keyboard_push(Keyboard& keyboard, std::uint16_t word);
// Takes out the oldest keystroke; the buffer must not be empty.
std::uint16_t keyboard_pop(Keyboard& keyboard);
inline bool keyboard_full(const Keyboard& k) {
    return k.count == keyboard_buffer_keys;
}

// Builds a keystroke word from its scan code and character code.
constexpr std::uint16_t keystroke(unsigned scan, unsigned character) {
    return static_cast<std::uint16_t>((scan << 8) | character);
}
// Said of a key that the PC's standard keyboard services report no
// keystroke for. No real keystroke word is 0.
inline constexpr std::uint16_t no_keystroke = 0;
// The character code of the Escape keystroke, and the keystroke itself.
inline constexpr std::uint16_t escape_character = 0x1B;
inline constexpr std::uint16_t escape_keystroke = keystroke(0x01, escape_character);
// Whether a keystroke word types the Escape character.
inline bool is_escape(std::uint16_t word) {
    return (word & 0xFF) == escape_character;
}

// Keystrokes decoded that found the buffer full, oldest first.
using KeyQueue = std::deque<std::uint16_t>;
// Moves keystrokes from queue into keyboard while it has room.
void keyboard_fill(Keyboard& keyboard, KeyQueue& queue);

} // namespace pc
