#pragma once
// A small terminal that keeps the rules of xterm and the VT100 family
// strictly, for judging what the presenter sends: relative cursor moves stop
// at the scroll region's margins, setting a region homes the cursor, a glyph
// in the last column leaves the cursor waiting to wrap, erases and scrolls
// fill in the current background where the terminal erases so (bce). It
// knows only the sequences a careful presenter needs; anything else is
// recorded as a fault rather than guessed at.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glancer_test {

// A colour as the sequences named it: the terminal's own, an index of the
// 256-colour palette (0-15 for the ANSI colours), or direct RGB.
struct StrictColour {
    enum class Kind : std::uint8_t { own, indexed, direct };
    Kind kind = Kind::own;
    std::uint32_t value = 0; // the index, or 0xRRGGBB
    friend bool operator==(const StrictColour&, const StrictColour&) = default;
};

// How a cell is drawn.
struct StrictPen {
    StrictColour text;
    StrictColour background;
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const StrictPen&, const StrictPen&) = default;
};

// One cell: a code point and its pen.
struct StrictCell {
    char32_t glyph = U' ';
    StrictPen pen;
    friend bool operator==(const StrictCell&, const StrictCell&) = default;
};

// What the right cell of a glyph drawn two cells wide holds.
inline constexpr char32_t wide_glyph_rest = U'\0';

class StrictTerminal {
  public:
    // A blank terminal of this size, cursor at the top left and visible.
    // back_colour_erase: erases and scrolls fill in the current background.
    // eight_bit: bytes are taken as one character each, as a terminal in an
    // 8-bit character set does, instead of UTF-8.
    StrictTerminal(int rows, int columns, bool back_colour_erase = true, bool eight_bit = false);

    // From now on glyphs of ambiguous East Asian width (those of the PC's
    // set, and what the line-drawing set shows) take two cells, as in a
    // terminal set up for Chinese, Japanese or Korean text. The right cell
    // of such a glyph holds wide_glyph_rest.
    void draw_ambiguous_wide() { ambiguous_wide_ = true; }

    // From now on a line brought in by a scroll (IND, RI, SU, SD, a line
    // feed or a wrap at the bottom margin) is blank in the terminal's own
    // colours whatever the pen, while erases keep to back_colour_erase: as
    // kitty does, which claims bce for xterm's TERM.
    void scroll_in_own_colours() { scroll_in_own_colours_ = true; }

    // Output of a program into the terminal.
    void feed(std::string_view bytes);
    // A new size: cells kept where they fit, region reset, cursor clamped.
    void resize(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const StrictCell& cell(int row, int column) const;
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool back_colour_erase() const { return back_colour_erase_; }
    bool scrolls_in_own_colours() const { return scroll_in_own_colours_; }
    // Everything the terminal did not know or that a presenter must not
    // send, in the order it came, each with its byte position.
    const std::vector<std::string>& faults() const { return faults_; }

  private:
    // Line drawing (DEC special graphics) selected for G0 or shifted in.
    bool line_drawing() const;
    void print(char32_t glyph);
    // Goes to the start of the next row, scrolling at the region's bottom.
    void wrap();
    void control(std::uint8_t byte);
    void escape(std::uint8_t final_byte);
    void csi(std::string_view parameters, std::uint8_t final_byte);
    void sgr(const std::vector<int>& values);
    void scroll_up(int count);
    void scroll_down(int count);
    void erase(int row, int from, int to);
    // Blanks a row that a scroll brought in.
    void scroll_in(int row);
    void fault(const std::string& what);
    StrictCell& at(int row, int column);

    int rows_;
    int columns_;
    bool back_colour_erase_;
    bool eight_bit_;
    bool ambiguous_wide_ = false;
    bool scroll_in_own_colours_ = false;
    std::vector<StrictCell> cells_;
    int row_ = 0;
    int column_ = 0;
    bool wrap_pending_ = false; // a glyph went into the last column
    int top_ = 0;               // the scroll region, 0-based, inclusive
    int bottom_ = 0;
    StrictPen pen_;
    bool cursor_visible_ = true;
    bool g0_line_drawing_ = false;
    bool g1_line_drawing_ = false;
    bool shifted_out_ = false; // SO: G1 in use
    std::vector<std::string> faults_;
    std::size_t position_ = 0; // bytes fed so far
    // Parser state between feeds.
    enum class State { ground, escape, charset, csi } state_ = State::ground;
    std::string sequence_;     // parameters of the sequence being read
    std::uint8_t charset_ = 0; // '(' or ')' of a designation being read
    std::uint32_t code_point_ = 0;
    int continuation_ = 0; // UTF-8 continuation bytes still to come
};

// Cells in which two terminals differ, as "row,column: ..." lines, at most
// limit of them; a size mismatch as one line.
std::vector<std::string> strict_differences(const StrictTerminal& a, const StrictTerminal& b,
                                            std::size_t limit = 20);

} // namespace glancer_test
