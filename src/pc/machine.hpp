#pragma once
// The machine under the program: its state, the one machine of the
// process, and its presentation and idle time through the host.

#include "pc/dos_state.hpp"
#include "pc/keyboard.hpp"
#include "pc/video.hpp"

namespace pc {

struct Machine {
    Video video;
    Keyboard keyboard;
    Dos dos;
    bool drawn = false; // the screen layer drew since present_drawn or forget_drawn
};

// The one machine of the process.
Machine& machine();

// Shows the video memory on the console, if it is taken, with the bells
// rung since the last presentation.
void present();
// Idle time: presents, then sleeps until input or a signal comes, filling
// the keyboard buffer. Returns at once when keystrokes wait.
void idle();
// The video memory for the screen layer, with the console taken on the
// first touch.
Video& touched_video();
// Shows what the screen layer drew since it was last shown or forgotten, if
// it drew: a read of a file shows the program's view before it takes more.
void present_drawn();
// Forgets what the screen layer drew so far: present_drawn does not show it
// on its own, and the next presentation shows it with what follows.
void forget_drawn();
// Gives the console back, the video memory shown first.
void give_back_console();

} // namespace pc
