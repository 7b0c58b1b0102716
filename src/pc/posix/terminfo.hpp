#pragma once
// What terminfo says of the terminal, read once at start. (terminfo's own
// header defines macros that clash with ordinary names, so it stays in
// terminfo.cpp.)

#include <cstdint>
#include <vector>

#include "pc/posix/display.hpp"
#include "pc/posix/key_decoder.hpp"

namespace pc::posix {

struct TerminfoFacts {
    bool known = false;             // TERM names an entry that terminfo has
    int colours = -1;               // colors; -1 when it does not say
    bool back_colour_erase = false; // bce
    bool scroll_region = false;     // csr, indn and rin
    std::vector<KeySequence> keys;  // the key strings, each with its PC keystroke
};

// Reads the facts of TERM's terminfo entry for this descriptor; nothing of
// terminfo stays set up afterwards.
TerminfoFacts read_terminfo(int descriptor);

// How the terminal is driven: what the presenter may rely on, and the video
// mode the machine starts in.
struct DisplayChoice {
    DisplayCaps caps;  // colour depth, bce and scroll region
    std::int16_t mode; // colour_text_mode, or monochrome_text_mode
};

// The display for terminfo's facts and the environment's COLORTERM and
// NO_COLOR (each null when unset).
DisplayChoice choose_display(const TerminfoFacts& facts, const char* colorterm,
                             const char* no_color);

} // namespace pc::posix
