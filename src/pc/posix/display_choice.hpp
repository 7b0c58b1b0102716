#pragma once
// How the terminal is driven, chosen from what terminfo says of it and from
// the environment: one pure function, so that the tests judge the screen
// with the same choice the host makes.

#include <cstdint>

#include "pc/posix/display.hpp"
#include "pc/posix/terminfo.hpp"

namespace pc::posix {

// How the terminal is driven: what the presenter may rely on, and the video
// mode the machine starts in.
struct DisplayChoice {
    DisplayCaps caps;  // what the presenter may send and rely on
    std::int16_t mode; // colour_text_mode, or monochrome_text_mode
};

// The display for terminfo's facts, the environment's COLORTERM and
// NO_COLOR (each null when unset), and whether the locale's character set
// is UTF-8.
DisplayChoice choose_display(const TerminfoFacts& facts, const char* colorterm,
                             const char* no_color, bool utf8);

} // namespace pc::posix
