#include "console/keys.hpp"

#include "pc/dos.hpp"
#include "pc/keyboard.hpp"

namespace console {

std::int16_t key_ready() {
    if (pc::bios_key_status()) {
        return 1;
    }
    pc::dos::idle();
    return 0;
}

KeyCode read_key() {
    while (key_ready() == 0) {
    }
    std::uint16_t word = pc::bios_read_key();
    if (word == 0) {
        word = 0xFFFF; // a keystroke with no codes at all
    }
    const auto character = static_cast<std::uint8_t>(word & 0xFF);
    if (character != 0) {
        return character;
    }
    return static_cast<KeyCode>((word >> 8) | 0x80);
}

} // namespace console
