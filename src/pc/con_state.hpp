#pragma once
// CON, the console device, as the machine keeps it: whether it is taken, the keystrokes
// decoded that found the keyboard buffer full, and the break keys (Ctrl-C,
// Ctrl-Break) that came, with the routines they run. The hosts only record
// into it what they are given; the rules that read it are the machine's.

#include <atomic>

#include "pc/dos_state.hpp"
#include "pc/keyboard.hpp"

namespace pc {

// Whether CON is taken: free until the program first touches the screen,
// taken until it is given back, and given back for good after.
enum class ConState { free, taken, given_back };

// Break keys that came and wait for their routines. A host's handler, which
// may be a signal handler or a thread of the host's own, sets a flag, wakes
// the wait and does nothing more; the machine acts on them.
struct BreakEvents {
    std::atomic<bool> interrupt = false; // Ctrl-C
    std::atomic<bool> quit = false;      // Ctrl-Break
};
// A signal handler may set the flags only if they need no lock.
static_assert(std::atomic<bool>::is_always_lock_free);

struct Con {
    ConState state = ConState::free;
    KeyQueue typed;     // keystrokes decoded that found the keyboard buffer full
    BreakEvents breaks; // break keys not yet acted on
    dos::InterruptRoutine interrupt_routine = nullptr; // run for Ctrl-C, when set
    dos::InterruptRoutine quit_routine = nullptr;      // run for Ctrl-Break, when set
};

} // namespace pc
