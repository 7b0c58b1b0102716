#pragma once
// Key input through the BIOS, with idle time given to DOS while waiting.

#include <cstdint>

namespace console {

// One keystroke as a number: its character code when that is not 0, else
// its scan code with bit 7 set. Never 0, never above 255.
using KeyCode = std::uint16_t;

// 1 when a keystroke waits (it stays in the buffer); otherwise DOS gets
// idle time once and the answer is 0.
std::int16_t key_ready();

// The KeyCode of the oldest keystroke waiting, left in the buffer; 0 when
// none waits. No idle time is given: the caller has work for it.
KeyCode waiting_key();

// Whether an Escape keystroke waits among those typed, however many wait
// before it; none is taken.
bool escape_waiting();

// Waits for a keystroke, takes it and returns its KeyCode.
KeyCode read_key();

} // namespace console
