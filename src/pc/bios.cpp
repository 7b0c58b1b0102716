#include "pc/bios.hpp"

#include "pc/con.hpp"
#include "pc/keyboard.hpp"
#include "pc/machine.hpp"

namespace pc {

bool bios_key_status() {
    return machine().keyboard.count != 0;
}

bool bios_peek_key(std::uint16_t& word) {
    Keyboard& keyboard = machine().keyboard;
    poll_input();
    // With no key the program goes on with work of its own, which is a
    // moment to show the screen.
    show_when_no_key();
    if (keyboard.count == 0) {
        return false;
    }
    word = keyboard.words[keyboard.head];
    return true;
}

bool bios_escape_waiting() {
    poll_input();
    return escape_typed();
}

std::uint16_t bios_read_key() {
    // Idle time can also end by a break key or signal, so the buffer is checked again.
    while (!bios_key_status()) {
        idle();
    }
    return keyboard_pop(machine().keyboard);
}

} // namespace pc
