/*
 * Reduces BIOS key words to single KeyCode numbers, for peeking or for a blocking read.
 */
#include "console/keys.hpp"

#include "pc/bios.hpp"
#include "pc/dos.hpp"

namespace console {

std::int16_t key_ready() {
    if (pc::bios_key_status()) {
        return 1;
    }
    pc::dos::idle();
    return 0;
}

namespace {

KeyCode key_code(std::uint16_t word) {
    if (word == 0) {
        // Comes out as 255, because 0 from waiting_key means no key.
        word = 0xFFFF; // a keystroke with no codes at all
    }
    const auto character = static_cast<std::uint8_t>(word & 0xFF);
    if (character != 0) {
        return character;
    }
    // Word 0x3B00 gives 0x3B | 0x80 = 0xBB.
    return static_cast<KeyCode>((word >> 8) | 0x80);
}

} // namespace

KeyCode waiting_key() {
    std::uint16_t word = 0;
    return pc::bios_peek_key(word) ? key_code(word) : 0;
}

bool escape_waiting() {
    return pc::bios_escape_waiting();
}

KeyCode read_key() {
    // Each failed pass idles inside key_ready, so the body stays empty.
    while (key_ready() == 0) {
    }
    return key_code(pc::bios_read_key());
}

} // namespace console
