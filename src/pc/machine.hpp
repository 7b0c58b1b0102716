#pragma once
// The machine under the program: its state, and the one machine of the
// process.

#include "pc/con_state.hpp"
#include "pc/dos_state.hpp"
#include "pc/keyboard.hpp"
#include "pc/video.hpp"

namespace pc {

struct Machine {
    Video video;
    Keyboard keyboard;
    Con con;
    Dos dos;
};

// The one machine of the process.
Machine& machine();

} // namespace pc
