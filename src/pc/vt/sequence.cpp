/*
 * Builds terminal control sequences by appending to the caller's string, leaving what it already
 * holds.
 */
#include "pc/vt/sequence.hpp"

#include <charconv>
#include <cstddef>

namespace pc::vt {

namespace {

// Room for any int written in decimal.
constexpr std::size_t number_chars_max = 12;

} // namespace

void sequence_number(std::string& out, int number) {
    char digits[number_chars_max];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    // to_chars writes no terminating zero, so result.ptr marks the end.
    out.append(digits, result.ptr);
}

void sequence_counted(std::string& out, int count, char final_byte) {
    out += csi;
    // With final byte 'A', 5 gives ESC [5A and 1 gives ESC [A.
    if (count != 1) {
        sequence_number(out, count);
    }
    out += final_byte;
}

} // namespace pc::vt
