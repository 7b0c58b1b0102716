#pragma once
// The key decoder's tables: what a single byte types, and the sequences of
// the common xterm, VT, rxvt and Linux console keys with the PC keystrokes
// they stand for. The decoder's byte state machine reads them.

#include <cstdint>
#include <vector>

#include "pc/posix/key_decoder.hpp"

namespace pc::posix {

// The keystroke of one byte below 0x80 other than ESC.
std::uint16_t ascii_word(unsigned char byte);

// The common xterm, VT, rxvt and Linux console sequences, unsorted.
std::vector<KeySequence> builtin_sequences();

} // namespace pc::posix
