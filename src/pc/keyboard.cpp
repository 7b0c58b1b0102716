/*
 * Keeps keystrokes in a ring: a push lands count places after head, a pop advances head, and
 * keystrokes that find no room wait in the caller's queue.
 */
#include "pc/keyboard.hpp"

namespace pc {

bool keyboard_push(Keyboard& keyboard, std::uint16_t word) {
    if (keyboard_full(keyboard)) {
        return false;
    }
    // With head 14 and count 3 the word goes to slot 1.
    keyboard.words[(keyboard.head + keyboard.count) % keyboard_buffer_keys] = word;
    ++keyboard.count;
    return true;
}

std::uint16_t keyboard_pop(Keyboard& keyboard) {
    const std::uint16_t word = keyboard.words[keyboard.head];
    keyboard.head = (keyboard.head + 1) % keyboard_buffer_keys;
    --keyboard.count;
    return word;
}

void keyboard_fill(Keyboard& keyboard, KeyQueue& queue) {
    while (!queue.empty() && keyboard_push(keyboard, queue.front())) {
        queue.pop_front();
    }
}

} // namespace pc
