#pragma once
// The console's rules, the same on every host. The console is taken when
// the program first touches the screen, and given back once, for good. The
// screen is shown before every wait and every look at input, and only while
// the console is taken. What is typed moves into the keyboard buffer as it
// has room; the rest waits, in order. A break key's routine runs after the
// wait that it ended or at the next showing of the screen, never inside the
// host's handler. The host only carries the calls out.

#include <cstddef>
#include <cstdint>

#include "pc/dos_state.hpp"
#include "pc/video.hpp"

namespace pc {

// Whether the console is taken.
bool console_taken();
// The video memory for the screen layer, with the console taken on the
// first touch.
Video& touched_video();
// Shows what the screen layer drew since it was last shown or forgotten, if
// it drew: a read of a file shows the program's view before it takes more.
void present_drawn();
// Forgets what the screen layer drew so far: present_drawn does not show it
// on its own, and the next showing shows it with what follows.
void forget_drawn();
// Text for the taken console: written at the cursor as a teletype writes
// it, and shown at once.
void write_console(const char* text, std::size_t length);

// Idle time: shows the screen, then sleeps until input or a break key
// comes, filling the keyboard buffer. Returns at once when keystrokes wait
// or the console is not taken.
void idle();
// Shows the screen, then moves what was typed into the keyboard buffer
// without waiting: the keys that came while the program worked.
void poll_input();
// One wait for a file: shows the screen, then, unless the file can be read
// at once, waits until it can, a key is typed or a break key or another
// signal comes, filling the keyboard buffer. True when the file could be
// read at once and nothing was waited for.
bool wait_for_file(int descriptor);
// Shows the screen, then whether input waits on standard input, waiting up
// to wait_ms for it (a negative wait_ms: until input or a signal comes).
// While the console is taken and Ctrl-C has a routine, a Ctrl-C typed on
// the console is taken out and runs the routine; it is no input.
bool wait_for_stdin(int wait_ms);
// Takes the first Escape out of the keystrokes that found the buffer full,
// the others staying in their order; false when none waits there.
bool take_queued_escape();

// The routine a break key (vector 23h: Ctrl-C, 1Bh: Ctrl-Break) runs, or
// none (null): the key then acts as it did when the program started.
void set_break_routine(std::uint8_t vector, dos::InterruptRoutine routine);

// Gives the console back, the video memory shown first; it is not taken
// again.
void give_back_console();

} // namespace pc
