#include "pc/posix/display.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <utility>

#include "pc/code_page.hpp"
#include "pc/cp437.hpp"

namespace pc::posix {

namespace {

constexpr char csi[] = "\x1b[";
constexpr char reset_sgr[] = "\x1b[0m";
constexpr char clear_screen[] = "\x1b[2J";
constexpr char erase_to_end_of_line[] = "\x1b[K";
constexpr char hide_cursor[] = "\x1b[?25l";
constexpr char show_cursor[] = "\x1b[?25h";
constexpr char home_cursor[] = "\x1b[H";
constexpr char reset_scroll_region[] = "\x1b[r";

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

// The body rows that move when the view scrolls: screen rows 2-24, 0-based
// 1-23, between the header and the status row.
constexpr int body_top = 1;
constexpr int body_bottom = 23;
constexpr int body_rows = body_bottom - body_top + 1;
// Half a page: larger moves repaint most of the body anyway.
constexpr int scroll_rows_max = 11;
// Rows a scroll must spare from repainting to be worth its sequences.
constexpr int scroll_rows_saved_min = 2;
// Changed blanks at the end of a row from which one erase is cheaper.
constexpr int erase_cells_min = 4;

// The longest UTF-8 form of a code page's glyph (all lie below U+10000),
// and of any code point.
constexpr std::size_t glyph_bytes_max = 3;
constexpr std::size_t utf8_bytes_max = 4;
// Room for any int written in decimal.
constexpr std::size_t number_chars_max = 12;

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
constexpr Rgb xterm_colour(int index) {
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
constexpr int distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The xterm palette entry nearest to a colour. On a tie the cube or the
// ramp wins: themes often redefine the system colours, never those.
constexpr std::uint8_t nearest_xterm(Rgb colour) {
    int best = xterm_cube_first;
    for (int step = 0; step < xterm_colours; ++step) {
        const int index = (xterm_cube_first + step) % xterm_colours;
        if (distance(colour, xterm_colour(index)) < distance(colour, xterm_colour(best))) {
            best = index;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// The xterm palette entry for each PC colour.
constexpr std::array<std::uint8_t, pc_colours> make_xterm_of_pc() {
    std::array<std::uint8_t, pc_colours> entries{};
    for (std::size_t colour = 0; colour < entries.size(); ++colour) {
        entries[colour] = nearest_xterm(vga_palette[colour]);
    }
    return entries;
}

constexpr std::array<std::uint8_t, pc_colours> xterm_of_pc = make_xterm_of_pc();

// The ANSI number (red 1, green 2, blue 4) of a PC colour 0-7 (blue 1,
// green 2, red 4): bits 0 and 2 trade places.
constexpr int ansi_of_pc(int colour) {
    return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

// The SGR bases of the ANSI colours.
constexpr int ansi_text = 30;
constexpr int ansi_bright_text = 90;
constexpr int ansi_background = 40;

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

// The pen for a key made by pen_key, or for reset_attribute.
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

// Appends a number in decimal.
void append_number(std::string& out, int number) {
    char digits[number_chars_max];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, result.ptr);
}

// Appends "r;g;b".
void append_rgb(std::string& out, Rgb colour) {
    append_number(out, colour.r);
    out += ';';
    append_number(out, colour.g);
    out += ';';
    append_number(out, colour.b);
}

// Appends the SGR parameters for a text colour (-1: the terminal's own).
void append_text_colour(std::string& out, int colour, ColourDepth depth) {
    if (colour < 0) {
        out += "39";
        return;
    }
    const auto index = static_cast<std::size_t>(colour);
    switch (depth) {
    case ColourDepth::direct:
        out += "38;2;";
        append_rgb(out, vga_palette[index]);
        break;
    case ColourDepth::indexed256:
        out += "38;5;";
        append_number(out, xterm_of_pc[index]);
        break;
    case ColourDepth::ansi16:
        append_number(out, colour < bright_bit
                               ? ansi_text + ansi_of_pc(colour)
                               : ansi_bright_text + ansi_of_pc(colour - bright_bit));
        break;
    case ColourDepth::ansi8:
        // The bright half comes from bold.
        append_number(out, ansi_text + ansi_of_pc(colour % bright_bit));
        break;
    }
}

// Appends the SGR parameters for a background (-1: the terminal's own).
void append_background(std::string& out, int colour, ColourDepth depth) {
    if (colour < 0) {
        out += "49";
        return;
    }
    const auto index = static_cast<std::size_t>(colour % pc_backgrounds);
    switch (depth) {
    case ColourDepth::direct:
        out += "48;2;";
        append_rgb(out, vga_palette[index]);
        break;
    case ColourDepth::indexed256:
        out += "48;5;";
        append_number(out, xterm_of_pc[index]);
        break;
    case ColourDepth::ansi16:
    case ColourDepth::ansi8:
        append_number(out, ansi_background + ansi_of_pc(static_cast<int>(index)));
        break;
    }
}

// SGR parameters that set a pen from scratch.
std::string full_parameters(const Pen& pen, ColourDepth depth) {
    std::string parameters = "0";
    if (pen.bold) {
        parameters += ";1";
    }
    if (pen.reverse) {
        parameters += ";7";
    }
    if (pen.text >= 0) {
        parameters += ';';
        append_text_colour(parameters, pen.text, depth);
    }
    if (pen.background >= 0) {
        parameters += ';';
        append_background(parameters, pen.background, depth);
    }
    return parameters;
}

// SGR parameters that change one pen into another, or "" when that needs
// bold or reverse switched off: a reset does that, so the presentation keeps
// to SGR 0, 1 and 7 besides colours.
std::string change_parameters(const Pen& from, const Pen& to, ColourDepth depth) {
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
    append_text_colour(from_text, from.text, depth);
    append_text_colour(to_text, to.text, depth);
    if (from_text != to_text) {
        next() += to_text;
    }
    if (from.background != to.background) {
        append_background(next(), to.background, depth);
    }
    return parameters;
}

// What a presentation works with: the video memory, the record of the
// terminal, the terminal's abilities and the bytes being made.
struct Frame {
    const Video& video;
    const CodePage& page; // the display's code page: the glyph each byte shows as
    Shown& shown;
    const DisplayCaps& caps;
    std::string& out;
    bool monochrome;
    int height; // rows of the video memory that the terminal shows
    int width;  // columns of the video memory that the terminal shows
    // Per shown row: its cells hold the terminal's own colours after an
    // erase, which no colour attribute matches, so every cell is written.
    std::vector<bool> repaint;

    const Cell& video_cell(int row, int column) const { return video.at(row, column); }
    Cell& shown_cell(int row, int column) {
        return shown.cells[static_cast<std::size_t>(row * shown.columns + column)];
    }
    int key(const Cell& cell) const { return pen_key(cell.attribute, monochrome); }
};

// Whether the terminal shows two cells alike.
bool looks_same(const Frame& frame, const Cell& a, const Cell& b) {
    if (a == b) {
        return true; // the common case of a cell that did not change
    }
    return frame.page.glyphs[a.character] == frame.page.glyphs[b.character] &&
           frame.key(a) == frame.key(b);
}

// Whether a cell shows as an empty cell would.
bool is_blank(const Frame& frame, const Cell& cell) {
    return frame.page.glyphs[cell.character] == U' ';
}

// The UTF-8 form of each byte's glyph.
struct Utf8Glyph {
    std::array<char, glyph_bytes_max> bytes{};
    std::uint8_t length = 0;
};

// The glyph table of a code page, made once for every page.
const std::array<Utf8Glyph, 256>& utf8_glyphs(const CodePage& page) {
    static const std::vector<std::array<Utf8Glyph, 256>> tables = [] {
        std::vector<std::array<Utf8Glyph, 256>> all;
        for (const CodePage& each : code_pages()) {
            std::array<Utf8Glyph, 256>& glyphs = all.emplace_back();
            for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
                char bytes[utf8_bytes_max];
                const std::size_t length = utf8_encode(each.glyphs[byte], bytes);
                std::copy(bytes, bytes + length, glyphs[byte].bytes.begin());
                glyphs[byte].length = static_cast<std::uint8_t>(length);
            }
        }
        return all;
    }();
    return tables[code_page_index(page)];
}

// Appends the glyph of a byte.
void append_glyph(const Frame& frame, std::uint8_t character) {
    const Utf8Glyph& glyph = utf8_glyphs(frame.page)[character];
    frame.out.append(glyph.bytes.data(), glyph.length);
}

// Sets the terminal's pen to an attribute key, if it is not set already.
void set_pen(Frame& frame, int key) {
    Shown& shown = frame.shown;
    if (shown.attribute == key) {
        return;
    }
    const ColourDepth depth = frame.caps.depth;
    const Pen to = pen_of(key, frame.monochrome, depth);
    std::string parameters = full_parameters(to, depth);
    if (shown.attribute >= 0) {
        const Pen from = pen_of(shown.attribute, frame.monochrome, depth);
        if (from == to) {
            shown.attribute = key;
            return;
        }
        std::string change = change_parameters(from, to, depth);
        if (!change.empty() && change.size() < parameters.size()) {
            parameters = std::move(change);
        }
    }
    frame.out += csi;
    frame.out += parameters;
    frame.out += 'm';
    shown.attribute = key;
}

// Appends a CSI sequence of one number (left out when it is 1) and a final.
void append_counted(std::string& out, int count, char final_byte) {
    out += csi;
    if (count != 1) {
        append_number(out, count);
    }
    out += final_byte;
}

// The shortest sequence that takes the cursor from where the terminal has it
// to a cell (0-based); empty when it stands there.
std::string move_sequence(const Shown& shown, int row, int column) {
    const bool known = shown.cursor_row >= 0 && shown.cursor_column >= 0;
    if (known && shown.cursor_row == row && shown.cursor_column == column) {
        return {};
    }
    std::string best;
    if (row == 0 && column == 0) {
        best = home_cursor;
    } else {
        best = csi;
        append_number(best, row + 1);
        if (column != 0) {
            best += ';';
            append_number(best, column + 1);
        }
        best += 'H';
    }
    if (!known) {
        return best;
    }
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) {
            best = std::move(candidate);
        }
    };
    std::string candidate;
    if (shown.cursor_row == row) {
        const int step = column - shown.cursor_column;
        append_counted(candidate, step > 0 ? step : -step, step > 0 ? 'C' : 'D');
        consider(candidate);
        candidate.clear();
        append_counted(candidate, column + 1, 'G');
        consider(candidate);
    } else if (shown.cursor_column == column) {
        const int step = row - shown.cursor_row;
        append_counted(candidate, step > 0 ? step : -step, step > 0 ? 'B' : 'A');
        consider(candidate);
    }
    return best;
}

// Notes that a glyph was written at a cell. After the terminal's last
// column the cursor waits to wrap; where it then stands is not relied on.
void advance_cursor(Shown& shown, int row, int column) {
    if (column + 1 < shown.columns) {
        shown.cursor_row = row;
        shown.cursor_column = column + 1;
    } else {
        shown.cursor_row = -1;
        shown.cursor_column = -1;
    }
}

// Takes the cursor to a cell of the row being painted. Unchanged cells on
// the way are written again instead when that is shorter and needs no
// change of colours.
void move_to(Frame& frame, int row, int column) {
    Shown& shown = frame.shown;
    std::string move = move_sequence(shown, row, column);
    if (move.empty()) {
        return;
    }
    if (shown.cursor_row == row && shown.cursor_column >= 0 && shown.cursor_column < column) {
        std::size_t bytes = 0;
        bool same_pen = true;
        for (int c = shown.cursor_column; c < column && same_pen; ++c) {
            const Cell& cell = frame.video_cell(row, c);
            same_pen = frame.key(cell) == shown.attribute;
            bytes += utf8_glyphs(frame.page)[cell.character].length;
        }
        if (same_pen && bytes <= move.size()) {
            for (int c = shown.cursor_column; c < column; ++c) {
                append_glyph(frame, frame.video_cell(row, c).character);
            }
            shown.cursor_column = column;
            return;
        }
    }
    frame.out += move;
    shown.cursor_row = row;
    shown.cursor_column = column;
}

// Whether the rest of a terminal row may be erased in a pen: erasing fills
// with the background only (never reverse), and in colour only when the
// terminal erases in the current background and the video memory reaches
// the terminal's right edge, so no colour spills past it.
bool may_erase(const Frame& frame, int key) {
    const Pen pen = pen_of(key, frame.monochrome, frame.caps.depth);
    if (pen.reverse) {
        return false;
    }
    if (pen.background < 0) {
        return true;
    }
    return frame.caps.back_colour_erase && frame.width == frame.shown.columns;
}

// Writes the cells of one row that the terminal does not show yet.
void paint_row(Frame& frame, int row) {
    const int width = frame.width;
    const bool repaint = frame.repaint[static_cast<std::size_t>(row)];
    auto changed = [&](int column) {
        return repaint ||
               !looks_same(frame, frame.video_cell(row, column), frame.shown_cell(row, column));
    };

    // The row's trailing blanks in one look, which one erase can write.
    const int tail_key = frame.key(frame.video_cell(row, width - 1));
    int tail = width;
    while (tail > 0 && is_blank(frame, frame.video_cell(row, tail - 1)) &&
           frame.key(frame.video_cell(row, tail - 1)) == tail_key) {
        --tail;
    }
    bool erase_tail = tail < width && may_erase(frame, tail_key);

    for (int column = 0; column < width; ++column) {
        if (!changed(column)) {
            continue;
        }
        if (erase_tail && column >= tail) {
            int changes = 0;
            for (int c = column; c < width; ++c) {
                changes += changed(c) ? 1 : 0;
            }
            if (changes >= erase_cells_min) {
                move_to(frame, row, column);
                set_pen(frame, tail_key);
                frame.out += erase_to_end_of_line;
                for (int c = column; c < width; ++c) {
                    frame.shown_cell(row, c) = frame.video_cell(row, c);
                }
                return;
            }
            // Fewer changes remain further on: write them one by one.
            erase_tail = false;
        }
        const Cell& cell = frame.video_cell(row, column);
        move_to(frame, row, column);
        set_pen(frame, frame.key(cell));
        append_glyph(frame, cell.character);
        frame.shown_cell(row, column) = cell;
        advance_cursor(frame.shown, row, column);
    }
}

// Whether a row of the video memory looks as a row of the terminal does.
bool row_matches(Frame& frame, int video_row, int shown_row) {
    if (frame.repaint[static_cast<std::size_t>(shown_row)]) {
        return false;
    }
    for (int column = 0; column < frame.width; ++column) {
        if (!looks_same(frame, frame.video_cell(video_row, column),
                        frame.shown_cell(shown_row, column))) {
            return false;
        }
    }
    return true;
}

// Body rows of the video memory that match the terminal's body rows after
// moving them up by shift rows (down when negative).
int body_matches(Frame& frame, int shift) {
    int matches = 0;
    for (int row = body_top; row <= body_bottom; ++row) {
        const int from = row + shift;
        if (from >= body_top && from <= body_bottom && row_matches(frame, row, from)) {
            ++matches;
        }
    }
    return matches;
}

// How far the body rows moved up (down when negative) since what the
// terminal shows, when moving them in a scroll region spares enough rows
// from being written; 0 otherwise.
int body_shift(Frame& frame) {
    if (!frame.caps.scroll_region || frame.height <= body_bottom || frame.width == 0) {
        return 0;
    }
    const int unmoved = body_matches(frame, 0);
    if (unmoved == body_rows) {
        return 0;
    }
    int best_shift = 0;
    int best_matches = unmoved + scroll_rows_saved_min - 1;
    for (int shift = -scroll_rows_max; shift <= scroll_rows_max; ++shift) {
        if (shift == 0) {
            continue;
        }
        const int matches = body_matches(frame, shift);
        if (matches > best_matches) {
            best_matches = matches;
            best_shift = shift;
        }
    }
    return best_shift;
}

// Lets the terminal move the body rows by shift rows inside a scroll region
// over them, so that only the rows that come in are written. The region is
// set once and stays while the terminal shows the video memory.
void scroll_body(Frame& frame, int shift) {
    Shown& shown = frame.shown;
    const int first_new = shift > 0 ? body_bottom + 1 - shift : body_top;
    const int end_new = shift > 0 ? body_bottom + 1 : body_top - shift;

    // Rows scrolled in are erased in the current background. Where the
    // terminal erases in it, scroll in the colours that the first new row
    // ends in, so its trailing blanks are there already; otherwise in the
    // terminal's own, so nothing is coloured past the video memory.
    int fill = reset_attribute;
    const int tail = frame.key(frame.video_cell(first_new, frame.width - 1));
    if (!frame.monochrome && may_erase(frame, tail)) {
        fill = tail;
    }
    set_pen(frame, fill);
    std::string& out = frame.out;
    if (!shown.body_region) {
        out += csi;
        append_number(out, body_top + 1);
        out += ';';
        append_number(out, body_bottom + 1);
        out += 'r';
        shown.body_region = true;
        // Setting the region homes the cursor on most terminals, not on all.
        shown.cursor_row = -1;
        shown.cursor_column = -1;
    }
    append_counted(out, shift > 0 ? shift : -shift, shift > 0 ? 'S' : 'T');

    // Move the record the same way, full terminal rows.
    const auto columns = static_cast<std::ptrdiff_t>(shown.columns);
    auto row_begin = [&](int row) { return shown.cells.begin() + row * columns; };
    if (shift > 0) {
        std::move(row_begin(body_top + shift), row_begin(body_bottom + 1), row_begin(body_top));
        std::copy(frame.repaint.begin() + body_top + shift, frame.repaint.begin() + body_bottom + 1,
                  frame.repaint.begin() + body_top);
    } else {
        std::move_backward(row_begin(body_top), row_begin(body_bottom + 1 + shift),
                           row_begin(body_bottom + 1));
        std::copy_backward(frame.repaint.begin() + body_top,
                           frame.repaint.begin() + body_bottom + 1 + shift,
                           frame.repaint.begin() + body_bottom + 1);
    }
    const bool own_colours = fill == reset_attribute;
    const Cell erased =
        own_colours ? Cell{} : Cell{blank_character, static_cast<std::uint8_t>(fill)};
    std::fill(row_begin(first_new), row_begin(end_new), erased);
    // Cells erased in the terminal's own colours look as a normal blank
    // does in monochrome, and match no colour attribute.
    std::fill(frame.repaint.begin() + first_new, frame.repaint.begin() + end_new,
              own_colours && !frame.monochrome);
}

// The pen of the first cell of a row that the terminal does not show yet;
// -1 when the terminal shows the whole row.
int first_change_key(Frame& frame, int row) {
    const bool repaint = frame.repaint[static_cast<std::size_t>(row)];
    for (int column = 0; column < frame.width; ++column) {
        const Cell& cell = frame.video_cell(row, column);
        if (repaint || !looks_same(frame, cell, frame.shown_cell(row, column))) {
            return frame.key(cell);
        }
    }
    return -1;
}

bool in_body(int row) {
    return row >= body_top && row <= body_bottom;
}

} // namespace

void render(const Video& video, Shown& shown, const DisplayCaps& caps, std::string& out) {
    const int rows = std::max(shown.rows, 0);
    const int columns = std::max(shown.columns, 0);
    const auto terminal_cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (shown.cells.size() != terminal_cells) {
        shown.valid = false;
    }
    Frame frame{video,
                code_page(video.code_page),
                shown,
                caps,
                out,
                video.mode == monochrome_text_mode,
                std::min<int>(video.rows, rows),
                std::min<int>(video.columns, columns),
                {}};
    frame.height = std::max(frame.height, 0);
    frame.width = std::max(frame.width, 0);
    if (video.cells.size() != static_cast<std::size_t>(std::max<int>(video.rows, 0)) *
                                  static_cast<std::size_t>(std::max<int>(video.columns, 0))) {
        // Not a video memory made by make_video: there is nothing to show.
        frame.height = 0;
        frame.width = 0;
    }
    frame.repaint.assign(static_cast<std::size_t>(rows), false);

    const bool cursor_wanted = video.cursor_visible && video.cursor_row >= 0 &&
                               video.cursor_row < rows && video.cursor_column >= 0 &&
                               video.cursor_column < columns;
    const bool full = !shown.valid;
    if (full) {
        if (shown.body_region) {
            out += reset_scroll_region;
            shown.body_region = false;
        }
        out += reset_sgr;
        out += clear_screen;
        shown.cells.assign(terminal_cells, Cell{});
        shown.attribute = reset_attribute;
        shown.cursor_row = -1;
        shown.cursor_column = -1;
        // Say the visibility afresh: it may have changed while away.
        shown.cursor_visible = !cursor_wanted;
        frame.repaint.assign(static_cast<std::size_t>(rows), !frame.monochrome);
        shown.valid = true;
    }
    if (!cursor_wanted && shown.cursor_visible) {
        out += hide_cursor;
        shown.cursor_visible = false;
    }
    if (frame.width > 0) {
        // The header and status rows go first when they start in the pen in
        // force, and last otherwise: each turn then switches colours once
        // between them and the body, not twice.
        std::vector<bool> painted(static_cast<std::size_t>(frame.height), false);
        for (int row = 0; row < frame.height; ++row) {
            if (!full && !in_body(row) && first_change_key(frame, row) == shown.attribute) {
                paint_row(frame, row);
                painted[static_cast<std::size_t>(row)] = true;
            }
        }
        if (const int shift = full ? 0 : body_shift(frame); shift != 0) {
            scroll_body(frame, shift);
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (int row = 0; row < frame.height; ++row) {
                if (!painted[static_cast<std::size_t>(row)] && in_body(row) == (pass == 0)) {
                    paint_row(frame, row);
                }
            }
        }
    }
    if (cursor_wanted) {
        std::string move = move_sequence(shown, video.cursor_row, video.cursor_column);
        out += move;
        shown.cursor_row = video.cursor_row;
        shown.cursor_column = video.cursor_column;
        if (!shown.cursor_visible) {
            out += show_cursor;
            shown.cursor_visible = true;
        }
    }
}

void append_give_back(std::string& out) {
    // A presentation cut short by a signal may have left the scroll region set.
    out += reset_scroll_region;
    out += reset_sgr;
    out += home_cursor;
    out += clear_screen;
    out += show_cursor;
}

void append_take(std::string& out) {
    out += hide_cursor;
    out += reset_sgr;
}

} // namespace pc::posix
