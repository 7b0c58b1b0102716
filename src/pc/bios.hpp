#pragma once
// The BIOS keyboard services (INT 16h) that the program reads keys through,
// over the machine's keyboard buffer.

#include <cstdint>

namespace pc {

// INT 16h function 01h: whether a keystroke waits; it stays in the buffer.
bool bios_key_status();
// INT 16h function 01h as it reports the keystroke: the oldest waiting,
// left in the buffer, after taking what was typed while the program worked;
// false when none waits, and then the screen is shown. Gives no idle time.
bool bios_peek_key(std::uint16_t& word);
// Whether an Escape keystroke waits anywhere behind the oldest, the keys
// typed past a full buffer included.
bool bios_escape_waiting();
// INT 16h function 00h: takes the oldest keystroke out of the buffer,
// waiting (with idle time) until one is there.
std::uint16_t bios_read_key();

} // namespace pc
