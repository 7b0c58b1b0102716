#pragma once
// CON, the PC's console device as the machine runs it: the screen and the
// keyboard together, the same rules on every host. It is taken (the host's
// console with it) when the program first touches the screen, and given
// back once, for good. The program draws into video memory; the machine
// alone shows it, at one moment: when the program is about to wait (for a
// key, for standard input or for a file) or to spend time without a key,
// and no key that it could take is waiting; only while CON is taken, and
// only when something is to be shown. So keys typed ahead are all applied
// before one showing. What is typed moves into the keyboard buffer as it
// has room; the rest waits, in order. A break key's routine runs after the
// wait that it ended or at the next showing, never inside the host's
// handler. The host only carries the calls out.

#include <cstddef>
#include <cstdint>

#include "pc/dos_state.hpp"
#include "pc/video.hpp"

namespace pc {

// Whether CON is taken.
bool con_taken();
// The video memory for the screen layer, with CON taken on the first touch
// and the video memory marked as written.
Video& touched_video();
// Text for the taken CON: written at the cursor as a teletype writes
// it; its bells ring, with the screen, at the next showing.
void write_con(const char* text, std::size_t length);

// Idle time: unless keystrokes wait (also ones typed and not yet taken
// from the console), shows the screen, then sleeps until input or a break
// key comes, filling the keyboard buffer. Returns at once when keystrokes
// wait or CON is not taken.
void idle();
// Moves what was typed into the keyboard buffer without waiting: the keys
// that came while the program worked. Shows nothing.
void poll_input();
// Shows the screen unless a keystroke waits: the program found no key and
// goes on with work of its own meanwhile (the rest of a file).
void show_when_no_key();
// One wait for a file: shows the screen (the keys that wait are ones the
// file's data must decide), then, unless the file can be read at once,
// waits until it can, a key is typed or a break key or another signal
// comes, filling the keyboard buffer. True when the file could be read at
// once and nothing was waited for.
bool wait_for_file(int descriptor);
// Shows the screen, then whether input waits on standard input, blocking
// up to wait_ms for it (a negative wait_ms: until input or a signal comes).
bool wait_for_stdin(int wait_ms);
// Whether an Escape keystroke waits, in the keyboard buffer or among the
// keys typed behind it that found the buffer full.
bool escape_typed();

// The routine a break key (vector 23h: Ctrl-C, 1Bh: Ctrl-Break) runs, or
// none (null): the key then acts as it did when the program started.
void set_break_routine(std::uint8_t vector, dos::InterruptRoutine routine);

// Gives CON back, and the host's console with it, the video memory shown
// first; it is not taken again.
void give_back_con();

} // namespace pc
