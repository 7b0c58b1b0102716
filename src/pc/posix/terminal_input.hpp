#pragma once
// Reading the taken terminal's bytes and decoding them into keystrokes, the
// awaited answer to the width question taken out on the way.

#include <cstdint>
#include <string_view>

#include "pc/keyboard.hpp"
#include "pc/posix/host_state.hpp"

namespace pc::posix {

// The time on a clock that only goes forward, in milliseconds.
std::int64_t now_ms();

// The terminal went away: end the run as a hang-up does.
[[noreturn]] void terminal_gone();

// Feeds the decoder bytes that came now, or tells it that its time ran out
// (no bytes), queues the keystrokes it completes, and acts on the width
// question's answer when it was among them.
void decode_input(HostState& h, KeyQueue& typed, std::string_view bytes);

// Reads what the terminal has sent, which poll said is there, and decodes
// it; a terminal that is gone ends the run.
void read_input(HostState& h, KeyQueue& typed);

} // namespace pc::posix
