#pragma once
// The key decoder's tables: what a single byte types, and the sequences of
// the common xterm, VT, rxvt and Linux console keys with the PC keystrokes
// they stand for. The decoder's byte state machine reads them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "pc/posix/key_decoder.hpp"

namespace pc::posix {

// The keystroke of one byte below 0x80 other than ESC.
std::uint16_t ascii_word(unsigned char byte);

// The longest built-in sequence, as CSI 24;16~.
inline constexpr std::size_t builtin_bytes_max = 8;

// A built-in sequence and the keystroke it stands for.
struct BuiltinSequence {
    std::array<char, builtin_bytes_max> bytes{};
    std::uint8_t length = 0;
    std::uint16_t word = 0;

    constexpr std::string_view view() const { return {bytes.data(), length}; }
};

// The common xterm, VT, rxvt and Linux console sequences, sorted by their
// bytes, none twice.
std::span<const BuiltinSequence> builtin_sequences();

} // namespace pc::posix
