// The SGR sequence for each attribute in each colour depth, and the shortest
// change from one pen to another. The expected bytes are written out by
// hand: PC colours are blue-green-red, ANSI ones red-green-blue; the 256
// colour entries are the nearest of xterm's cube, ramp and system colours.

#include "pc/vt/pen.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using pc::vt::ColourDepth;

constexpr int unknown = -1;
constexpr int own_colours = pc::vt::reset_attribute;

struct PenCase {
    int from;          // the pen in force: an attribute, unknown or the terminal's own
    int to;            // the attribute wanted
    bool monochrome;   // video mode 7
    ColourDepth depth; // the terminal's colour depth
    const char* sgr;   // what goes to the terminal
};

// The key of an attribute of a case; unknown and the terminal's own
// colours stand for themselves.
int key_of(int attribute, bool monochrome) {
    if (attribute == unknown || attribute == own_colours) {
        return attribute;
    }
    return pc::vt::pen_key(static_cast<std::uint8_t>(attribute), monochrome);
}

// Runs a table of cases through the attribute key and the SGR change.
void expect_cases(const PenCase* begin, const PenCase* end) {
    for (const PenCase* c = begin; c != end; ++c) {
        const int from = key_of(c->from, c->monochrome);
        const int to = key_of(c->to, c->monochrome);
        EXPECT_EQ(pc::vt::pen_sgr(from, to, c->monochrome, c->depth), c->sgr)
            << std::hex << "from " << c->from << " to " << c->to << " mono " << c->monochrome
            << " depth " << static_cast<int>(c->depth);
    }
}

TEST(Pen, EachAttributeInEachDepthFromAnUnknownPen) {
    const PenCase cases[] = {
        // yellow on blue
        {unknown, 0x1E, false, ColourDepth::ansi8, "\x1b[0;1;33;44m"},
        {unknown, 0x1E, false, ColourDepth::ansi16, "\x1b[0;93;44m"},
        {unknown, 0x1E, false, ColourDepth::indexed256, "\x1b[0;38;5;227;48;5;19m"},
        {unknown, 0x1E, false, ColourDepth::direct, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        // light grey on black
        {unknown, 0x07, false, ColourDepth::ansi8, "\x1b[0;37;40m"},
        {unknown, 0x07, false, ColourDepth::ansi16, "\x1b[0;37;40m"},
        {unknown, 0x07, false, ColourDepth::indexed256, "\x1b[0;38;5;248;48;5;16m"},
        {unknown, 0x07, false, ColourDepth::direct, "\x1b[0;38;2;170;170;170;48;2;0;0;0m"},
        // light red on red
        {unknown, 0x4C, false, ColourDepth::ansi8, "\x1b[0;1;31;41m"},
        {unknown, 0x4C, false, ColourDepth::ansi16, "\x1b[0;91;41m"},
        {unknown, 0x4C, false, ColourDepth::indexed256, "\x1b[0;38;5;203;48;5;124m"},
        {unknown, 0x4C, false, ColourDepth::direct, "\x1b[0;38;2;255;85;85;48;2;170;0;0m"},
        // brown, whose green the VGA halves
        {unknown, 0x06, false, ColourDepth::ansi16, "\x1b[0;33;40m"},
        {unknown, 0x06, false, ColourDepth::indexed256, "\x1b[0;38;5;130;48;5;16m"},
        {unknown, 0x06, false, ColourDepth::direct, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
        // blue on cyan, dark grey, light blue: red and blue trade places
        {unknown, 0x31, false, ColourDepth::ansi16, "\x1b[0;34;46m"},
        {unknown, 0x08, false, ColourDepth::ansi8, "\x1b[0;1;30;40m"},
        {unknown, 0x08, false, ColourDepth::ansi16, "\x1b[0;90;40m"},
        {unknown, 0x08, false, ColourDepth::indexed256, "\x1b[0;38;5;240;48;5;16m"},
        {unknown, 0x09, false, ColourDepth::ansi16, "\x1b[0;94;40m"},
        {unknown, 0x09, false, ColourDepth::indexed256, "\x1b[0;38;5;12;48;5;16m"},
        // blink never shows: the background keeps to its low three bits
        {unknown, 0x9E, false, ColourDepth::ansi16, "\x1b[0;93;44m"},
        {unknown, 0xCF, false, ColourDepth::ansi16, "\x1b[0;97;41m"},
        {unknown, 0xCF, false, ColourDepth::direct, "\x1b[0;38;2;255;255;255;48;2;170;0;0m"},
        // monochrome: normal, bright, reverse, in every depth alike
        {unknown, 0x07, true, ColourDepth::ansi16, "\x1b[0m"},
        {unknown, 0x07, true, ColourDepth::direct, "\x1b[0m"},
        {unknown, 0x01, true, ColourDepth::ansi16, "\x1b[0m"},
        {unknown, 0x17, true, ColourDepth::ansi16, "\x1b[0m"},
        {unknown, 0x00, true, ColourDepth::ansi16, "\x1b[0m"},
        {unknown, 0x0F, true, ColourDepth::ansi16, "\x1b[0;1m"},
        {unknown, 0x8F, true, ColourDepth::indexed256, "\x1b[0;1m"},
        {unknown, 0x70, true, ColourDepth::ansi16, "\x1b[0;7m"},
        {unknown, 0x70, true, ColourDepth::ansi8, "\x1b[0;7m"},
        {unknown, 0x78, true, ColourDepth::ansi16, "\x1b[0;1;7m"},
        {unknown, 0xF0, true, ColourDepth::direct, "\x1b[0;7m"},
    };
    expect_cases(std::begin(cases), std::end(cases));
}

TEST(Pen, ChangesTakeTheShorterWayAndNeverSwitchOffByParts) {
    const PenCase cases[] = {
        // from the terminal's own colours
        {own_colours, 0x1E, false, ColourDepth::ansi16, "\x1b[93;44m"},
        {own_colours, 0x70, true, ColourDepth::ansi16, "\x1b[7m"},
        // one colour changes
        {0x07, 0x0F, false, ColourDepth::ansi16, "\x1b[97m"},
        {0x07, 0x17, false, ColourDepth::ansi16, "\x1b[44m"},
        {0x17, 0x1F, false, ColourDepth::direct, "\x1b[38;2;255;255;255m"},
        {0x17, 0x1F, false, ColourDepth::indexed256, "\x1b[38;5;231m"},
        // bright text on an 8-colour terminal: bold on, and a reset to put it off
        {0x07, 0x0F, false, ColourDepth::ansi8, "\x1b[1m"},
        {0x0F, 0x07, false, ColourDepth::ansi8, "\x1b[0;37;40m"},
        {0x0F, 0x0E, false, ColourDepth::ansi8, "\x1b[33m"},
        // reverse goes off by a reset too
        {0x70, 0x07, true, ColourDepth::ansi16, "\x1b[0m"},
        {0x70, 0x0F, true, ColourDepth::ansi16, "\x1b[0;1m"},
        {0x07, 0x78, true, ColourDepth::ansi16, "\x1b[1;7m"},
        // back to the terminal's own colours
        {0x1E, own_colours, false, ColourDepth::ansi16, "\x1b[0m"},
        // what looks the same sends nothing
        {0x1E, 0x1E, false, ColourDepth::ansi16, ""},
        {0x1E, 0x9E, false, ColourDepth::direct, ""},
        {0x07, 0x17, true, ColourDepth::ansi16, ""},
        {0x70, 0x60, true, ColourDepth::ansi16, ""},
        {own_colours, 0x07, true, ColourDepth::ansi16, ""},
    };
    expect_cases(std::begin(cases), std::end(cases));
}

// Attributes that look alike share a key, so a cell changed between them
// is not written again; those that differ do not.
TEST(Pen, KeysJoinExactlyTheAttributesThatLookAlike) {
    using pc::vt::pen_key;
    EXPECT_EQ(pen_key(0x1E, false), pen_key(0x9E, false)); // blink never shows
    EXPECT_NE(pen_key(0x1E, false), pen_key(0x1F, false));
    EXPECT_NE(pen_key(0x1E, false), pen_key(0x2E, false));
    EXPECT_EQ(pen_key(0x07, true), pen_key(0x17, true)); // monochrome: normal
    EXPECT_EQ(pen_key(0x07, true), pen_key(0x01, true));
    EXPECT_EQ(pen_key(0x70, true), pen_key(0x60, true)); // reverse
    EXPECT_EQ(pen_key(0x0F, true), pen_key(0x8F, true)); // bright
    EXPECT_NE(pen_key(0x07, true), pen_key(0x0F, true));
    EXPECT_NE(pen_key(0x07, true), pen_key(0x70, true));
    EXPECT_NE(pen_key(0x70, true), pen_key(0x78, true));
}

} // namespace
