#pragma once
// Helpers shared by the fuzz targets: taking values one by one from the
// fuzzer's input, and stopping loudly when a checked property fails.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// The fuzzer's input, read from the front; past its end every value is 0.
struct InputReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0; // bytes taken so far
};

// Whether every byte has been taken.
inline bool input_ended(const InputReader& input) {
    return input.position >= input.size;
}

// Takes the next byte, or gives 0 past the end.
inline std::uint8_t take_byte(InputReader& input) {
    return input_ended(input) ? 0 : input.data[input.position++];
}

// Takes two bytes as a 16-bit value, low byte first.
inline std::uint16_t take_word(InputReader& input) {
    const unsigned low = take_byte(input);
    const unsigned high = take_byte(input);
    return static_cast<std::uint16_t>(low | (high << 8));
}

// Takes up to length bytes (fewer at the end of the input).
inline std::string take_bytes(InputReader& input, std::size_t length) {
    const std::size_t left = input.size - input.position;
    const std::size_t count = length < left ? length : left;
    std::string bytes(reinterpret_cast<const char*>(input.data + input.position), count);
    input.position += count;
    return bytes;
}

// Takes every byte that is left.
inline std::string take_rest(InputReader& input) {
    return take_bytes(input, input.size - input.position);
}

// Stops the run with a message when a property does not hold; the fuzzer
// keeps the input that did it.
inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", property);
        std::abort();
    }
}

} // namespace fuzz
