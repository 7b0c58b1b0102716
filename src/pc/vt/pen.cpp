#include "pc/vt/pen.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "pc/vt/sequence.hpp"

namespace pc::vt {

namespace {

constexpr int pc_colours = 16;
constexpr int pc_backgrounds = 8;
constexpr int bright_bit = 8;
constexpr std::uint8_t blink_bit = 0x80;
constexpr int text_bits = 0x0F;
constexpr int background_shift = 4;
constexpr int background_bits = 0x07;

// Monochrome attributes reduced to the three looks a terminal gives them.
constexpr int mono_normal = 0x07;
constexpr int mono_bright_bit = 0x08;
constexpr int mono_reverse = 0x70;

struct Rgb {
    std::uint8_t r, g, b;
};

// The PC's sixteen colours as the VGA shows them, in PC order.
constexpr std::array<Rgb, pc_colours> vga_palette = {{
    {0x00, 0x00, 0x00}, // black
    {0x00, 0x00, 0xAA}, // blue
    {0x00, 0xAA, 0x00}, // green
    {0x00, 0xAA, 0xAA}, // cyan
    {0xAA, 0x00, 0x00}, // red
    {0xAA, 0x00, 0xAA}, // magenta
    {0xAA, 0x55, 0x00}, // brown
    {0xAA, 0xAA, 0xAA}, // light grey
    {0x55, 0x55, 0x55}, // dark grey
    {0x55, 0x55, 0xFF}, // light blue
    {0x55, 0xFF, 0x55}, // light green
    {0x55, 0xFF, 0xFF}, // light cyan
    {0xFF, 0x55, 0x55}, // light red
    {0xFF, 0x55, 0xFF}, // light magenta
    {0xFF, 0xFF, 0x55}, // yellow
    {0xFF, 0xFF, 0xFF}, // white
}};

// The xterm 256-colour palette: 16 system colours, a 6x6x6 cube, a grey ramp.
constexpr int xterm_system_colours = 16;
constexpr int xterm_cube_first = 16;
constexpr int xterm_cube_side = 6;
constexpr int xterm_grey_first = 232;
constexpr int xterm_colours = 256;
constexpr int xterm_grey_base = 8;
constexpr int xterm_grey_step = 10;

constexpr std::array<Rgb, xterm_system_colours> xterm_system = {{
    {0x00, 0x00, 0x00},
    {0xCD, 0x00, 0x00},
    {0x00, 0xCD, 0x00},
    {0xCD, 0xCD, 0x00},
    {0x00, 0x00, 0xEE},
    {0xCD, 0x00, 0xCD},
    {0x00, 0xCD, 0xCD},
    {0xE5, 0xE5, 0xE5},
    {0x7F, 0x7F, 0x7F},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x5C, 0x5C, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};
constexpr std::array<std::uint8_t, xterm_cube_side> xterm_cube_levels = {0, 95, 135, 175, 215, 255};

// The colour of an xterm palette entry.
constexpr Rgb pen_xterm_colour(int index) {
    if (index < xterm_cube_first) {
        return xterm_system[static_cast<std::size_t>(index)];
    }
    if (index < xterm_grey_first) {
        const int cube = index - xterm_cube_first;
        const int side = xterm_cube_side;
        return {xterm_cube_levels[static_cast<std::size_t>(cube / (side * side))],
                xterm_cube_levels[static_cast<std::size_t>(cube / side % side)],
                xterm_cube_levels[static_cast<std::size_t>(cube % side)]};
    }
    const auto grey =
        static_cast<std::uint8_t>(xterm_grey_base + xterm_grey_step * (index - xterm_grey_first));
    return {grey, grey, grey};
}

// Squared distance between two colours.
constexpr int pen_distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The xterm palette entry nearest to a colour. On a tie the cube or the
// ramp wins: themes often redefine the system colours, never those.
constexpr std::uint8_t pen_nearest_xterm(Rgb colour) {
    int best = xterm_cube_first;
    for (int step = 0; step < xterm_colours; ++step) {
        const int index = (xterm_cube_first + step) % xterm_colours;
        if (pen_distance(colour, pen_xterm_colour(index)) <
            pen_distance(colour, pen_xterm_colour(best))) {
            best = index;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// The xterm palette entry for each PC colour.
constexpr std::array<std::uint8_t, pc_colours> pen_make_xterm_of_pc() {
    std::array<std::uint8_t, pc_colours> entries{};
    for (std::size_t colour = 0; colour < entries.size(); ++colour) {
        entries[colour] = pen_nearest_xterm(vga_palette[colour]);
    }
    return entries;
}

constexpr std::array<std::uint8_t, pc_colours> xterm_of_pc = pen_make_xterm_of_pc();

// The ANSI number (red 1, green 2, blue 4) of a PC colour 0-7 (blue 1,
// green 2, red 4): bits 0 and 2 trade places.
constexpr int pen_ansi_of_pc(int colour) {
    return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

// The SGR bases of the ANSI colours.
constexpr int ansi_text = 30;
constexpr int ansi_bright_text = 90;
constexpr int ansi_background = 40;

// Appends "r;g;b".
void pen_append_rgb(std::string& out, Rgb colour) {
    sequence_number(out, colour.r);
    out += ';';
    sequence_number(out, colour.g);
    out += ';';
    sequence_number(out, colour.b);
}

// Appends the SGR parameters for a text colour (-1: the terminal's own).
void pen_append_text_colour(std::string& out, int colour, ColourDepth depth) {
    if (colour < 0) {
        out += "39";
        return;
    }
    const auto index = static_cast<std::size_t>(colour);
    switch (depth) {
    case ColourDepth::direct:
        out += "38;2;";
        pen_append_rgb(out, vga_palette[index]);
        break;
    case ColourDepth::indexed256:
        out += "38;5;";
        sequence_number(out, xterm_of_pc[index]);
        break;
    case ColourDepth::ansi16:
        sequence_number(out, colour < bright_bit
                                 ? ansi_text + pen_ansi_of_pc(colour)
                                 : ansi_bright_text + pen_ansi_of_pc(colour - bright_bit));
        break;
    case ColourDepth::ansi8:
        // The bright half comes from bold.
        sequence_number(out, ansi_text + pen_ansi_of_pc(colour % bright_bit));
        break;
    }
}

// Appends the SGR parameters for a background (-1: the terminal's own).
void pen_append_background(std::string& out, int colour, ColourDepth depth) {
    if (colour < 0) {
        out += "49";
        return;
    }
    const auto index = static_cast<std::size_t>(colour % pc_backgrounds);
    switch (depth) {
    case ColourDepth::direct:
        out += "48;2;";
        pen_append_rgb(out, vga_palette[index]);
        break;
    case ColourDepth::indexed256:
        out += "48;5;";
        sequence_number(out, xterm_of_pc[index]);
        break;
    case ColourDepth::ansi16:
    case ColourDepth::ansi8:
        sequence_number(out, ansi_background + pen_ansi_of_pc(static_cast<int>(index)));
        break;
    }
}

// SGR parameters that set a pen from scratch.
std::string pen_full_parameters(const Pen& pen, ColourDepth depth) {
    std::string parameters = "0";
    if (pen.bold) {
        parameters += ";1";
    }
    if (pen.reverse) {
        parameters += ";7";
    }
    if (pen.text >= 0) {
        parameters += ';';
        pen_append_text_colour(parameters, pen.text, depth);
    }
    if (pen.background >= 0) {
        parameters += ';';
        pen_append_background(parameters, pen.background, depth);
    }
    return parameters;
}

// SGR parameters that change one pen into another, or "" when that needs
// bold or reverse switched off: a reset does that, so the rendering keeps
// to SGR 0, 1 and 7 besides colours.
std::string pen_change_parameters(const Pen& from, const Pen& to, ColourDepth depth) {
    if ((from.bold && !to.bold) || (from.reverse && !to.reverse)) {
        return {};
    }
    std::string parameters;
    auto next = [&parameters]() -> std::string& {
        if (!parameters.empty()) {
            parameters += ';';
        }
        return parameters;
    };
    if (to.bold && !from.bold) {
        next() += '1';
    }
    if (to.reverse && !from.reverse) {
        next() += '7';
    }
    std::string from_text;
    std::string to_text;
    pen_append_text_colour(from_text, from.text, depth);
    pen_append_text_colour(to_text, to.text, depth);
    if (from_text != to_text) {
        next() += to_text;
    }
    if (from.background != to.background) {
        pen_append_background(next(), to.background, depth);
    }
    return parameters;
}

} // namespace

int pen_key(std::uint8_t attribute, bool monochrome) {
    if (!monochrome) {
        return attribute & ~blink_bit;
    }
    const int text = attribute & text_bits;
    const int background = (attribute >> background_shift) & background_bits;
    const bool reverse = background != 0 && (text & (bright_bit - 1)) == 0;
    const bool bright = (text & bright_bit) != 0;
    return (reverse ? mono_reverse : mono_normal) | (bright ? mono_bright_bit : 0);
}

Pen pen_of(int key, bool monochrome, ColourDepth depth) {
    Pen pen;
    if (key == reset_attribute) {
        return pen;
    }
    if (monochrome) {
        pen.bold = (key & mono_bright_bit) != 0;
        pen.reverse = (key & mono_reverse) != 0;
        return pen;
    }
    pen.text = key & text_bits;
    pen.background = (key >> background_shift) & background_bits;
    pen.bold = depth == ColourDepth::ansi8 && pen.text >= bright_bit;
    return pen;
}

std::string pen_sgr(int from, int to, bool monochrome, ColourDepth depth) {
    if (from == to) {
        return {};
    }
    const Pen to_pen = pen_of(to, monochrome, depth);
    std::string parameters = pen_full_parameters(to_pen, depth);
    if (from >= 0) {
        const Pen from_pen = pen_of(from, monochrome, depth);
        if (from_pen == to_pen) {
            return {};
        }
        std::string change = pen_change_parameters(from_pen, to_pen, depth);
        if (!change.empty() && change.size() < parameters.size()) {
            parameters = std::move(change);
        }
    }
    std::string sequence = csi;
    sequence += parameters;
    sequence += 'm';
    return sequence;
}

} // namespace pc::vt
