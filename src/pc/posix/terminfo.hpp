#pragma once
// What terminfo says of the terminal, read once at start. (terminfo's own
// header defines macros that clash with ordinary names, so it stays in
// terminfo.cpp.)

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/posix/key_decoder.hpp"

namespace pc::posix {

struct TerminfoFacts {
    bool known = false;             // TERM names an entry that terminfo has
    int colours = -1;               // colors; -1 when it does not say
    bool back_colour_erase = false; // bce
    // cup in the form the presenter sends (CSI row ; column H, from 1): the
    // cursor can be put on any cell. A terminal that addresses it otherwise,
    // as a VT52 does, is sent nothing.
    bool moves_cursor = false;
    bool scroll_region = false;  // csr, with ind and ri
    bool scroll_many = false;    // indn and rin: n rows at once
    bool sets_column = false;    // hpa
    bool eager_wrap = false;     // am without xenl
    std::string line_drawing;    // acsc where smacs is given too: pairs of VT100 byte and its own
    std::string enter_alternate; // smcup: to the alternate screen, the user's screen kept
    std::string leave_alternate; // rmcup: back to the user's screen, as it was
    // u7: asks where the cursor is, where the entry has it and the answer
    // (u6) comes as CSI row ; column R; empty otherwise.
    std::string ask_cursor;
    std::vector<KeySequence> keys; // the key strings, each with its PC keystroke
};

// Whether a cup string (its delays left out) puts the cursor by the
// ECMA-48 cursor position sequence: ESC [ or CSI, the row and the column
// from 1 in decimal, H or f.
bool ansi_cursor_address(std::string_view cup);

// The key strings of the current terminfo entry (set up by the caller),
// each with its PC keystroke; empty when no entry is set up.
std::vector<KeySequence> terminfo_key_sequences();

// Reads the facts of TERM's terminfo entry for this descriptor; nothing of
// terminfo stays set up afterwards.
TerminfoFacts read_terminfo(int descriptor);

} // namespace pc::posix
