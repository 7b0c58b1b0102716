#pragma once
// How an attribute looks on the terminal: the PC palette in the terminal's
// colour depth, monochrome as reverse and bold, and the SGR sequences that
// change the terminal's pen.

#include <cstdint>
#include <string>

#include "pc/vt/display_types.hpp"

namespace pc::vt {

// Shown::attribute when SGR 0 is in force: the terminal's own colours.
inline constexpr int reset_attribute = 0x100;

// How a cell looks on the terminal, in the terminal's terms.
struct Pen {
    int text = -1;       // PC text colour 0-15; -1 the terminal's own
    int background = -1; // PC background 0-7; -1 the terminal's own
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// The attribute reduced to what the terminal can show of it: blink never
// shows; in monochrome only normal, bright and reverse remain. Two
// attributes with the same key look the same.
int pen_key(std::uint8_t attribute, bool monochrome);

// The pen for a key made by pen_key, or for reset_attribute.
Pen pen_of(int key, bool monochrome, ColourDepth depth);

// The SGR sequence that changes the terminal's pen from one key (-1: not
// known) to another, the shorter of a change and a setting from scratch;
// empty when the two look the same. Bold and reverse are switched off by a
// reset only, so the rendering keeps to SGR 0, 1 and 7 besides colours.
std::string pen_sgr(int from, int to, bool monochrome, ColourDepth depth);

} // namespace pc::vt
