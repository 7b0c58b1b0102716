#include "pc/vt/seven_bit.hpp"

#include <array>
#include <cstddef>

namespace pc::vt {

namespace {

// A line or corner of the box-drawing block and the arms it has; double and
// mixed lines have the same arms as the single ones, since the line-drawing
// set has single lines only.
struct BoxGlyph {
    char32_t glyph;
    std::uint8_t arms;
};

// The arms of a line or corner.
constexpr std::uint8_t up = 1;
constexpr std::uint8_t down = 2;
constexpr std::uint8_t left = 4;
constexpr std::uint8_t right = 8;

constexpr std::array<BoxGlyph, 40> box_glyphs = {{
    {U'─', left | right},
    {U'│', up | down},
    {U'┌', down | right},
    {U'┐', down | left},
    {U'└', up | right},
    {U'┘', up | left},
    {U'├', up | down | right},
    {U'┤', up | down | left},
    {U'┬', down | left | right},
    {U'┴', up | left | right},
    {U'┼', up | down | left | right},
    {U'═', left | right},
    {U'║', up | down},
    {U'╒', down | right},
    {U'╓', down | right},
    {U'╔', down | right},
    {U'╕', down | left},
    {U'╖', down | left},
    {U'╗', down | left},
    {U'╘', up | right},
    {U'╙', up | right},
    {U'╚', up | right},
    {U'╛', up | left},
    {U'╜', up | left},
    {U'╝', up | left},
    {U'╞', up | down | right},
    {U'╟', up | down | right},
    {U'╠', up | down | right},
    {U'╡', up | down | left},
    {U'╢', up | down | left},
    {U'╣', up | down | left},
    {U'╤', down | left | right},
    {U'╥', down | left | right},
    {U'╦', down | left | right},
    {U'╧', up | left | right},
    {U'╨', up | left | right},
    {U'╩', up | left | right},
    {U'╪', up | down | left | right},
    {U'╫', up | down | left | right},
    {U'╬', up | down | left | right},
}};

// The line-drawing byte for each set of arms (index: the arms), 0 for none.
constexpr std::array<char, 16> line_of_arms = {
    0,   0,   0,   'x', // none, up, down, up+down
    0,   'j', 'k', 'u', // left, left+up, left+down, left+up+down
    0,   'm', 'l', 't', // right, right+up, right+down, right+up+down
    'q', 'v', 'w', 'n', // left+right, +up, +down, all
};

// A glyph shown through the line-drawing set's symbols where it has them.
struct SymbolGlyph {
    char32_t glyph;
    char line_drawing; // its byte in the line-drawing set
};

constexpr std::array<SymbolGlyph, 11> symbol_glyphs = {{
    {U'°', 'f'},
    {U'±', 'g'},
    {U'≤', 'y'},
    {U'≥', 'z'},
    {U'π', '{'},
    {U'£', '}'},
    {U'·', '~'},
    {U'∙', '~'},
    {U'•', '~'},
    {U'♦', '`'},
    {U'≠', '|'},
}};

} // namespace

char line_drawing_byte(char32_t glyph, const LineDrawing& line_drawing) {
    char byte = 0;
    for (const BoxGlyph& box : box_glyphs) {
        if (box.glyph == glyph) {
            byte = line_of_arms[box.arms];
        }
    }
    if (glyph == U'░' || glyph == U'▒' || glyph == U'▓') {
        byte = 'a';
    } else if (glyph == U'█') {
        byte = '0';
    }
    for (const SymbolGlyph& symbol : symbol_glyphs) {
        if (symbol.glyph == glyph) {
            byte = symbol.line_drawing;
        }
    }
    return byte != 0 && line_drawing.offered[static_cast<std::size_t>(byte)] ? byte : 0;
}

char32_t line_drawing_glyph(char byte) {
    // The VT100's special graphics, and the solid block that some
    // terminals add at '0'.
    switch (byte) {
    case '`':
        return U'◆';
    case 'a':
        return U'▒';
    case 'f':
        return U'°';
    case 'g':
        return U'±';
    case 'j':
        return U'┘';
    case 'k':
        return U'┐';
    case 'l':
        return U'┌';
    case 'm':
        return U'└';
    case 'n':
        return U'┼';
    case 'q':
        return U'─';
    case 't':
        return U'├';
    case 'u':
        return U'┤';
    case 'v':
        return U'┴';
    case 'w':
        return U'┬';
    case 'x':
        return U'│';
    case 'y':
        return U'≤';
    case 'z':
        return U'≥';
    case '{':
        return U'π';
    case '|':
        return U'≠';
    case '}':
        return U'£';
    case '~':
        return U'·';
    case '0':
        return U'█';
    default:
        return static_cast<unsigned char>(byte);
    }
}

} // namespace pc::vt
