/*
 * Emulates a terminal on a grid of cells and records a fault for each sequence it does not accept,
 * then carries on. feed() runs a byte-wise state machine that passes text to print(), control
 * bytes to control(), and finished sequences to escape() or csi(), which hands colours to sgr().
 * These share the cursor, the pen, the scrolling region and a pending wrap, the state in which the
 * last column is filled but the cursor has not yet moved on. strict_differences() then compares
 * the cells of two such terminals by what they show.
 */
#include "support/strict_terminal.hpp"

#include <algorithm>
#include <cstdio>
#include <set>

#include "pc/code_page.hpp"

namespace glancer_test {

namespace {

constexpr std::uint8_t escape_byte = 0x1B;
constexpr char32_t replacement = U'\uFFFD';

// The glyph that DEC special graphics shows for a byte from 0x5F to 0x7E.
char32_t line_drawing_glyph(std::uint8_t byte) {
    switch (byte) {
    case '`':
        return U'\u25C6';
    case 'a':
        return U'\u2592';
    case 'f':
        return U'\u00B0';
    case 'g':
        return U'\u00B1';
    case 'j':
        return U'\u2518';
    case 'k':
        return U'\u2510';
    case 'l':
        return U'\u250C';
    case 'm':
        return U'\u2514';
    case 'n':
        return U'\u253C';
    case 'q':
        return U'\u2500';
    case 't':
        return U'\u251C';
    case 'u':
        return U'\u2524';
    case 'v':
        return U'\u2534';
    case 'w':
        return U'\u252C';
    case 'x':
        return U'\u2502';
    case 'y':
        return U'\u2264';
    case 'z':
        return U'\u2265';
    case '{':
        return U'\u03C0';
    case '|':
        return U'\u2260';
    case '}':
        return U'\u00A3';
    case '~':
        return U'\u00B7';
    case '0':
        return U'\u2588';
    default:
        // A byte without a special glyph shows as itself, so 'b' stays 'b'.
        return byte;
    }
}

// Whether a glyph's East Asian width is ambiguous: those the code pages mark
// so, and the two that only the line-drawing set shows.
bool ambiguous_width(char32_t glyph) {
    // Collected from the code pages on the first call and kept for later ones.
    static const std::set<char32_t> ambiguous = [] {
        std::set<char32_t> glyphs = {U'\u25C6', U'\u2260'};
        for (const pc::CodePage& page : pc::code_pages()) {
            for (std::size_t byte = 0; byte < page.glyphs.size(); ++byte) {
                if (page.ambiguous[byte]) {
                    glyphs.insert(page.glyphs[byte]);
                }
            }
        }
        return glyphs;
    }();
    return ambiguous.count(glyph) != 0;
}

// The numbers of a CSI parameter string; an empty one counts as -1.
std::vector<int> numbers(std::string_view parameters) {
    // "5;;10" gives 5, -1, 10 and "" gives a single -1. The result therefore holds at least one
    // value, which csi() relies on when it reads values[0].
    std::vector<int> values;
    int value = -1;
    for (const char c : parameters) {
        if (c == ';') {
            values.push_back(value);
            value = -1;
        } else {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            // The cap keeps the next digit from overflowing an int: 1048576 * 10 + 9 still fits,
            // however long the number is.
            value = std::min(value, 1 << 20);
        }
    }
    // The last number has no ';' after it, so it is added here.
    values.push_back(value);
    return values;
}

// The first parameter, or fallback when it is missing or 0.
int count_of(const std::vector<int>& values, int fallback = 1) {
    return values.empty() || values[0] <= 0 ? fallback : values[0];
}

// What a blank cell shows: only its background, which reverse takes from
// the text colour (the terminal's own text colour is told apart from its own
// background by value 1).
StrictColour shown_background(const StrictCell& cell) {
    if (!cell.pen.reverse) {
        return cell.pen.background;
    }
    if (cell.pen.text.kind == StrictColour::Kind::own) {
        return {StrictColour::Kind::own, 1};
    }
    return cell.pen.text;
}

// Whether two cells look the same: blanks by the colour they show alone.
bool look_alike(const StrictCell& a, const StrictCell& b) {
    // The text colour of an unreversed blank, and its boldness, cannot be seen. A blank with
    // background 1 thus equals a reversed blank whose text colour is 1.
    if (a.glyph == U' ' && b.glyph == U' ') {
        return shown_background(a) == shown_background(b);
    }
    return a == b;
}

} // namespace

// The grid and the bottom margin are sized from the parameters, not from rows_ and columns_, so
// the order in which the members are declared does not matter.
StrictTerminal::StrictTerminal(int rows, int columns, bool back_colour_erase, bool eight_bit)
    : rows_(rows), columns_(columns), back_colour_erase_(back_colour_erase), eight_bit_(eight_bit),
      cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)),
      bottom_(rows - 1) {}

// Cells lie row after row: with 80 columns, row 2, column 5 is index 165. Nothing is checked here,
// so callers must keep both numbers on the screen.
StrictCell& StrictTerminal::at(int row, int column) {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
}

const StrictCell& StrictTerminal::cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
}

bool StrictTerminal::line_drawing() const {
    return shifted_out_ ? g1_line_drawing_ : g0_line_drawing_;
}

void StrictTerminal::fault(const std::string& what) {
    // feed() counts a byte before handling it, so positions start at 1, and a faulty sequence is
    // reported at the byte that ended it.
    faults_.push_back(what + " at byte " + std::to_string(position_));
}

void StrictTerminal::resize(int rows, int columns) {
    std::vector<StrictCell> cells(static_cast<std::size_t>(rows) *
                                  static_cast<std::size_t>(columns));
    // The part common to both sizes keeps its place at the top left; cells beyond it are lost or
    // start as default ones.
    for (int row = 0; row < std::min(rows, rows_); ++row) {
        for (int column = 0; column < std::min(columns, columns_); ++column) {
            cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                  static_cast<std::size_t>(column)] = cell(row, column);
        }
    }
    // cell() finds its place by the old columns_, so the sizes may change only after the copy is
    // done.
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    top_ = 0;
    bottom_ = rows - 1;
    row_ = std::min(row_, rows - 1);
    column_ = std::min(column_, columns - 1);
    // The cursor may no longer be in the last column: at column 79 of a screen widened to 100, a
    // kept wrap would break the line too early.
    wrap_pending_ = false;
}

// Blanks the columns from `from` up to but not including `to`. With back-colour erase the blanks
// take the pen's background, but not its text colour, boldness or reverse.
void StrictTerminal::erase(int row, int from, int to) {
    StrictCell blank;
    if (back_colour_erase_) {
        blank.pen.background = pen_.background;
    }
    for (int column = from; column < to; ++column) {
        at(row, column) = blank;
    }
}

void StrictTerminal::scroll_in(int row) {
    // In this mode new rows get default cells, whatever the pen and the back-colour erase setting.
    if (!scroll_in_own_colours_) {
        erase(row, 0, columns_);
        return;
    }
    for (int column = 0; column < columns_; ++column) {
        at(row, column) = StrictCell{};
    }
}

void StrictTerminal::scroll_up(int count) {
    // More than the region's height would do no more than blank it all.
    count = std::min(count, bottom_ - top_ + 1);
    // Going down, each row is read before it is overwritten. With the region at rows 0 to 4 and a
    // count of 2, rows 0 to 2 take rows 2 to 4, and rows 3 and 4 come in blank.
    for (int row = top_; row <= bottom_; ++row) {
        if (row + count <= bottom_) {
            for (int column = 0; column < columns_; ++column) {
                at(row, column) = at(row + count, column);
            }
        } else {
            scroll_in(row);
        }
    }
}

void StrictTerminal::scroll_down(int count) {
    count = std::min(count, bottom_ - top_ + 1);
    // Goes up, the reverse of scroll_up(), for the same reason: in a region of rows 0 to 4 with a
    // count of 2, rows 4, 3 and 2 take rows 2, 1 and 0 before those change.
    for (int row = bottom_; row >= top_; --row) {
        if (row - count >= top_) {
            for (int column = 0; column < columns_; ++column) {
                at(row, column) = at(row - count, column);
            }
        } else {
            scroll_in(row);
        }
    }
}

void StrictTerminal::wrap() {
    column_ = 0;
    // Only the bottom margin scrolls. On the screen's last row below the region, the cursor goes
    // back to column 0 of the same row and nothing moves.
    if (row_ == bottom_) {
        scroll_up(1);
    } else if (row_ < rows_ - 1) {
        ++row_;
    }
    wrap_pending_ = false;
}

void StrictTerminal::print(char32_t glyph) {
    if (wrap_pending_) {
        // Autowrap: the glyph goes to the start of the next row.
        wrap();
    }
    // The VT100's special graphics, and the solid block at '0' that the
    // terminals whose acsc names it (tmux, screen, the Linux console) add.
    if (((glyph >= 0x5F && glyph <= 0x7E) || glyph == '0') && line_drawing()) {
        glyph = line_drawing_glyph(static_cast<std::uint8_t>(glyph));
    }
    // Tested after the line-drawing translation, so the glyph shown decides, not the byte sent. A
    // one-column screen could not hold two halves, so there every glyph is narrow.
    const bool wide = ambiguous_wide_ && columns_ > 1 && ambiguous_width(glyph);
    if (wide && column_ == columns_ - 1) {
        // No room for both halves: the glyph goes whole to the next row.
        wrap();
    }
    // A glyph written over either half of a wide one leaves the other half blank.
    if (at(row_, column_).glyph == wide_glyph_rest && column_ > 0) {
        at(row_, column_ - 1).glyph = U' ';
    }
    // The last column the glyph will cover. A wide glyph at column 10 covers 10 and 11, so column
    // 12 is checked for a second half whose first half is about to be overwritten.
    const int last = column_ + (wide ? 1 : 0);
    if (last + 1 < columns_ && at(row_, last + 1).glyph == wide_glyph_rest) {
        at(row_, last + 1).glyph = U' ';
    }
    at(row_, column_) = {glyph, pen_};
    if (wide) {
        // The second half is stored as a marker with the same pen, and the cursor moves onto it so
        // that the step below starts from the glyph's end.
        at(row_, ++column_) = {wide_glyph_rest, pen_};
    }
    // The cursor stays in the last column until another glyph comes, so the bottom right cell can
    // be filled without scrolling the screen.
    if (column_ == columns_ - 1) {
        wrap_pending_ = true;
    } else {
        ++column_;
    }
}

void StrictTerminal::control(std::uint8_t byte) {
    switch (byte) {
    case '\a':
        // A bell changes nothing on the screen.
        return;
    case '\r':
        column_ = 0;
        wrap_pending_ = false;
        return;
    case '\n':
        // IND: at the bottom margin the region moves up; elsewhere down a
        // row, not past the screen's last row.
        if (row_ == bottom_) {
            scroll_up(1);
        } else if (row_ < rows_ - 1) {
            ++row_;
        }
        // The column stays as it is; a line end needs '\r' as well.
        wrap_pending_ = false;
        return;
    // Chooses G1, as 0x0F chooses G0. Which of them draws lines is set apart from this, by ESC )
    // and ESC (.
    case 0x0E:
        shifted_out_ = true;
        return;
    case 0x0F:
        shifted_out_ = false;
        return;
    // Backspace and tab end here too, as faults that leave the cursor where it was.
    default:
        fault("control " + std::to_string(byte));
    }
}

// Gets the escapes that feed() does not take itself as the start of a CSI or charset sequence.
void StrictTerminal::escape(std::uint8_t final_byte) {
    switch (final_byte) {
    case 'M':
        // RI: at the top margin the region moves down.
        if (row_ == top_) {
            scroll_down(1);
        } else if (row_ > 0) {
            --row_;
        }
        wrap_pending_ = false;
        return;
    default:
        fault(std::string("ESC ") + static_cast<char>(final_byte));
    }
}

void StrictTerminal::sgr(const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // An empty parameter counts as 0, so a bare CSI m resets the pen.
        const int v = values[i] < 0 ? 0 : values[i];
        // Reads the colour after a 38 or 48 and moves i to its last parameter, so the loop goes on
        // behind it. 38;5;196 gives index 196, and 38;2;255;128;0 gives the direct value FF8000.
        auto extended = [&](StrictColour& colour) {
            if (i + 2 < values.size() + 0 && values[i + 1] == 5) {
                colour = {StrictColour::Kind::indexed, static_cast<std::uint32_t>(values[i + 2])};
                i += 2;
            } else if (i + 4 < values.size() && values[i + 1] == 2) {
                colour = {StrictColour::Kind::direct,
                          static_cast<std::uint32_t>((values[i + 2] << 16) | (values[i + 3] << 8) |
                                                     values[i + 4])};
                i += 4;
            } else {
                fault("malformed extended colour");
                // Where the next attribute would start is unknown, so the rest of the sequence is
                // dropped.
                i = values.size();
            }
        };
        if (v == 0) {
            pen_ = {};
        } else if (v == 1) {
            pen_.bold = true;
        } else if (v == 7) {
            pen_.reverse = true;
        } else if (v == 22) {
            pen_.bold = false;
        } else if (v == 27) {
            pen_.reverse = false;
        } else if (v >= 30 && v <= 37) {
            // 31 is stored just as 38;5;1 is, so the two spellings compare equal.
            pen_.text = {StrictColour::Kind::indexed, static_cast<std::uint32_t>(v - 30)};
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the first eight: 91 becomes index 9.
            pen_.text = {StrictColour::Kind::indexed, static_cast<std::uint32_t>(v - 90 + 8)};
        } else if (v >= 40 && v <= 47) {
            pen_.background = {StrictColour::Kind::indexed, static_cast<std::uint32_t>(v - 40)};
        } else if (v >= 100 && v <= 107) {
            pen_.background = {StrictColour::Kind::indexed,
                               static_cast<std::uint32_t>(v - 100 + 8)};
        } else if (v == 39) {
            pen_.text = {};
        } else if (v == 49) {
            pen_.background = {};
        } else if (v == 38) {
            extended(pen_.text);
        } else if (v == 48) {
            extended(pen_.background);
        } else {
            fault("SGR " + std::to_string(v));
        }
    }
}

void StrictTerminal::csi(std::string_view parameters, std::uint8_t final_byte) {
    const bool private_mode = !parameters.empty() && parameters[0] == '?';
    if (private_mode) {
        parameters.remove_prefix(1);
    }
    const std::vector<int> values = numbers(parameters);
    if (private_mode) {
        // One mode a sequence is accepted; a list such as ?25;1049 gives -1 and so a fault.
        const int mode = values.size() == 1 ? values[0] : -1;
        if ((final_byte == 'h' || final_byte == 'l') && mode == 25) {
            cursor_visible_ = final_byte == 'h';
        } else if ((final_byte == 'h' || final_byte == 'l') && mode == 1049) {
            // The alternate screen in or out: allowed, and not kept apart
            // from the main one.
        } else {
            // The '?' was cut off above, so it is put back for the message.
            fault("CSI ?" + std::string(parameters) + static_cast<char>(final_byte));
        }
        return;
    }
    // At least 1, since a missing or zero count means one step.
    const int n = count_of(values);
    switch (final_byte) {
    // Parameters count from 1, cells from 0: CSI 5;10H goes to row 4, column 9, and too large a
    // number stops at the edge.
    case 'H':
    case 'f':
        // Origin mode is never set: rows count from the screen's top.
        row_ = std::clamp(count_of(values) - 1, 0, rows_ - 1);
        column_ =
            std::clamp((values.size() > 1 && values[1] > 0 ? values[1] : 1) - 1, 0, columns_ - 1);
        break;
    case 'A': {
        // The top margin stops a cursor that starts at or below it; one already above goes on to
        // row 0. With the margin at row 5, ten steps up from row 7 end at 5, and from row 3 at 0.
        const int limit = row_ >= top_ ? top_ : 0;
        row_ = std::max(row_ - n, limit);
        break;
    }
    case 'B': {
        // The same rule downwards: the bottom margin holds a cursor at or above it, and the
        // screen's last row one below it.
        const int limit = row_ <= bottom_ ? bottom_ : rows_ - 1;
        row_ = std::min(row_ + n, limit);
        break;
    }
    case 'C':
        column_ = std::min(column_ + n, columns_ - 1);
        break;
    case 'D':
        column_ = std::max(column_ - n, 0);
        break;
    case 'G':
        column_ = std::clamp(n - 1, 0, columns_ - 1);
        break;
    case 'K':
        // Missing and 0 both mean from the cursor to the end of the row; other forms are faults.
        if (values[0] > 0) {
            fault("CSI " + std::string(parameters) + "K");
        }
        // EL leaves the cursor, and a pending wrap, as they are.
        erase(row_, column_, columns_);
        return;
    case 'J':
        // Only the whole-screen form is accepted, even the empty default being a fault. The cursor
        // does not move.
        if (values[0] != 2) {
            fault("CSI " + std::string(parameters) + "J");
        }
        for (int row = 0; row < rows_; ++row) {
            erase(row, 0, columns_);
        }
        return;
    case 'r': {
        const int top = count_of(values) - 1;
        const int bottom = (values.size() > 1 && values[1] > 0 ? values[1] : rows_) - 1;
        // A region needs two rows or more and must fit the screen. Otherwise the old margins and
        // the cursor position stay, without a fault. A bare CSI r selects the whole screen.
        if (top < bottom && bottom < rows_) {
            top_ = top;
            bottom_ = bottom;
            // DECSTBM homes the cursor.
            row_ = 0;
            column_ = 0;
        }
        break;
    }
    // Scrolling moves the region's rows under the cursor, which keeps its place and any pending
    // wrap.
    case 'S':
        scroll_up(n);
        return;
    case 'T':
        scroll_down(n);
        return;
    // Returns past the reset below: a colour change after a full row must not cancel the wrap, or
    // the next glyph would overwrite the last column.
    case 'm':
        sgr(values);
        return;
    default:
        fault("CSI " + std::string(parameters) + static_cast<char>(final_byte));
        return;
    }
    // Reached by the cases that break, the cursor moves and the margins; the next glyph then
    // prints at the cursor instead of wrapping first.
    wrap_pending_ = false;
}

// The state, the collected parameters and a half-read character are members, so a sequence may be
// split between two calls at any byte.
void StrictTerminal::feed(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        ++position_;
        switch (state_) {
        case State::escape:
            if (byte == '[') {
                state_ = State::csi;
                sequence_.clear();
            } else if (byte == '(' || byte == ')') {
                state_ = State::charset;
                charset_ = byte;
            } else {
                state_ = State::ground;
                escape(byte);
            }
            continue;
        case State::charset:
            if (byte == '0' || byte == 'B') {
                (charset_ == '(' ? g0_line_drawing_ : g1_line_drawing_) = byte == '0';
            } else {
                fault(std::string("ESC ") + static_cast<char>(charset_) + static_cast<char>(byte));
            }
            // The sequence ends after this one byte, known or not.
            state_ = State::ground;
            continue;
        case State::csi:
            if ((byte >= '0' && byte <= '9') || byte == ';' || byte == '?') {
                sequence_ += static_cast<char>(byte);
            } else if (byte >= 0x40 && byte <= 0x7E) {
                state_ = State::ground;
                csi(sequence_, byte);
            } else {
                // The bytes that follow count as text again: after ESC [ the '>' of ">1c" is the
                // fault, and "1c" is printed.
                state_ = State::ground;
                fault("malformed CSI");
            }
            continue;
        case State::ground:
            break;
        }
        if (continuation_ > 0) {
            if ((byte & 0xC0) == 0x80) {
                // Each further byte adds six bits: E2 94 80 goes from 2 to 94 to 2500 in
                // hexadecimal, a horizontal line.
                code_point_ = (code_point_ << 6) | (byte & 0x3F);
                if (--continuation_ == 0) {
                    // C2 80 to C2 9F are well-formed, but stand for control characters rather than
                    // text.
                    if (code_point_ >= 0x80 && code_point_ < 0xA0) {
                        fault("C1 control as UTF-8");
                    }
                    print(code_point_);
                }
                continue;
            }
            // The broken character shows as one replacement glyph, and the byte that broke it is
            // then handled for itself below: E2 82 41 gives U+FFFD and 'A'.
            fault("malformed UTF-8");
            continuation_ = 0;
            print(replacement);
        }
        if (byte == escape_byte) {
            state_ = State::escape;
        } else if (byte < 0x20 || byte == 0x7F) {
            control(byte);
        } else if (byte < 0x80) {
            print(byte);
        } else if (eight_bit_) {
            // Without UTF-8 a byte from 0xA0 on is its own code point, as in Latin-1.
            if (byte < 0xA0) {
                fault("C1 control " + std::to_string(byte));
            } else {
                print(byte);
            }
        } else if (byte >= 0xC2 && byte < 0xE0) {
            // The first byte gives the top bits and the number of bytes to come; nothing is
            // printed until the last of them.
            code_point_ = byte & 0x1F;
            continuation_ = 1;
        } else if (byte >= 0xE0 && byte < 0xF0) {
            code_point_ = byte & 0x0F;
            continuation_ = 2;
        } else if (byte >= 0xF0 && byte < 0xF5) {
            code_point_ = byte & 0x07;
            continuation_ = 3;
        } else {
            // No character starts with these bytes: 0x80 to 0xBF only continue one, 0xC0 and 0xC1
            // would be overlong, and 0xF5 on lies past U+10FFFF.
            fault("malformed UTF-8");
            print(replacement);
        }
    }
}

// Compares cells only, not cursors, margins or faults. Both loops test the limit, so cell
// differences stop at that number.
std::vector<std::string> strict_differences(const StrictTerminal& a, const StrictTerminal& b,
                                            std::size_t limit) {
    std::vector<std::string> differences;
    if (a.rows() != b.rows() || a.columns() != b.columns()) {
        differences.push_back("sizes differ");
        return differences;
    }
    for (int row = 0; row < a.rows() && differences.size() < limit; ++row) {
        for (int column = 0; column < a.columns() && differences.size() < limit; ++column) {
            const StrictCell& x = a.cell(row, column);
            const StrictCell& y = b.cell(row, column);
            if (look_alike(x, y)) {
                continue;
            }
            char line[160];
            // Writes the place, counted from 0, then for a and b the glyph, the text colour and
            // the background, each colour as its kind's number and its value in hexadecimal.
            std::snprintf(
                line, sizeof line, "%d,%d: U+%04X/%d:%X/%d:%X%s%s vs U+%04X/%d:%X/%d:%X%s%s", row,
                column, static_cast<unsigned>(x.glyph), static_cast<int>(x.pen.text.kind),
                x.pen.text.value, static_cast<int>(x.pen.background.kind), x.pen.background.value,
                x.pen.bold ? " bold" : "", x.pen.reverse ? " reverse" : "",
                static_cast<unsigned>(y.glyph), static_cast<int>(y.pen.text.kind), y.pen.text.value,
                static_cast<int>(y.pen.background.kind), y.pen.background.value,
                y.pen.bold ? " bold" : "", y.pen.reverse ? " reverse" : "");
            differences.emplace_back(line);
        }
    }
    return differences;
}

} // namespace glancer_test
