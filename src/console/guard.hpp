#pragma once
// The console guard: Ctrl-C and Ctrl-Break do nothing while the viewer
// holds the console, and the screen is taken and given back around the run.

#include <cstdint>

#include "pc/dos.hpp"

namespace console {

// Installs the guard, hides the cursor and clears the screen.
void screen_open();
// Restores the video mode, shows the cursor, clears the screen and removes
// the guard.
void screen_close();

// Saves and replaces INT 1Bh and INT 23h; saves the Ctrl-Break check flag
// and switches it off.
void break_guard_install();
// Puts INT 1Bh, INT 23h and the Ctrl-Break check flag back.
void break_guard_remove();
// The interrupt routine of both vectors: it does nothing.
void break_handler();

// What the guard saved, for tests.
struct GuardState {
    pc::dos::FarAddress saved_int1b;
    pc::dos::FarAddress saved_int23;
    std::uint8_t saved_break_check;
};
GuardState guard_state();

} // namespace console
