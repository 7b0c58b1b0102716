/*
 * Keeps waiting keystrokes in a fixed ring marked by head and count; what finds it full waits in a
 * queue until keyboard_fill moves it over.
 */
#include "pc/keyboard.hpp"

#include <algorithm>

namespace pc {

bool keyboard_push(Keyboard& keyboard, std::uint16_t word) {
    if (keyboard_full(keyboard)) {
        return false;
    }
    // The first free slot, wrapping at the end: head 14 and count 3 give slot 1.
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
    // A word leaves the queue only once pushed, so a full buffer loses none.
    while (!queue.empty() && keyboard_push(keyboard, queue.front())) {
        queue.pop_front();
    }
}

bool take_first_escape(Keyboard& keyboard) {
    bool taken = false;
    // One full turn of the ring keeps the order; each pop makes room for its push.
    for (std::size_t n = keyboard.count; n > 0; --n) {
        const std::uint16_t word = keyboard_pop(keyboard);
        if (!taken && is_escape(word)) {
            taken = true;
        } else {
            keyboard_push(keyboard, word);
        }
    }
    return taken;
}

bool take_first_escape(KeyQueue& queue) {
    const auto escape = std::find_if(queue.begin(), queue.end(), is_escape);
    if (escape == queue.end()) {
        return false;
    }
    queue.erase(escape);
    return true;
}

} // namespace pc
