#pragma once
// How the machine starts and ends: booted on the process's console, ended
// with the program's exit code, and for tests made fresh with no console.

#include <cstdint>

#include "pc/video.hpp"

namespace pc {

// Starts the machine on the process's console (if it has one): loads the
// display's code page (GLANCER_CODEPAGE; an unknown one ends the run with a
// message and exit code 1), finds the screen size and display type, and
// records what it will give back. Nothing is changed on the console until
// the screen is first touched.
void boot();

// Ends the program with an exit code, flushing standard output first.
[[noreturn]] void terminate(int exit_code);

// Tests: a fresh machine with no console, the screen of this size and mode.
void reset_headless(std::int16_t rows = default_rows, std::int16_t columns = default_columns,
                    std::int16_t mode = colour_text_mode);

} // namespace pc
