#include "support/vterm_screen.hpp"

#include <stdexcept>
#include <vterm.h>

#include "pc/cp437.hpp"

namespace glancer_test {

namespace {

// Longest UTF-8 form of one code point.
constexpr std::size_t utf8_max_bytes = 4;

// Escape and the bytes after it that open the string sequences libvterm
// passes over without telling anyone.
constexpr char escape_char = '\x1b';

// Where the string-sequence scan stands between two bytes.
enum ScanState { scan_normal, scan_after_escape, scan_after_c2 };

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point) {
    char bytes[utf8_max_bytes];
    // utf8_encode fills the buffer and returns the length; both happen before append reads the
    // bytes, which have no terminating zero.
    out.append(bytes, pc::utf8_encode(code_point, bytes));
}

// A colour as RGB, whatever form the emulator holds it in.
VtColour resolved(const VTermScreen* screen, VTermColor colour) {
    // The conversion rewrites the colour in place, which is why it is taken by value. Afterwards a
    // palette entry and a direct RGB colour of the same shade compare equal.
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

// The name of a terminal property, for property_changes.
const char* property_name(VTermProp prop) {
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        return "cursor_visible";
    case VTERM_PROP_CURSORBLINK:
        return "cursor_blink";
    case VTERM_PROP_ALTSCREEN:
        return "alternate_screen";
    case VTERM_PROP_TITLE:
        return "title";
    case VTERM_PROP_ICONNAME:
        return "icon_name";
    case VTERM_PROP_REVERSE:
        return "reverse_screen";
    case VTERM_PROP_CURSORSHAPE:
        return "cursor_shape";
    case VTERM_PROP_MOUSE:
        return "mouse";
    default:
        return "unknown";
    }
}

} // namespace

// The C callbacks libvterm calls, with the screen object as user data.
struct VtermCallbacks {
    static VtermScreen& self(void* user) { return *static_cast<VtermScreen*>(user); }

    // A terminal property changed: remember the ones the tests ask about.
    static int settermprop(VTermProp prop, VTermValue* value, void* user) {
        VtermScreen& s = self(user);
        std::string shown;
        // The value is a union, so the property's type decides which member may be read.
        switch (vterm_get_prop_type(prop)) {
        case VTERM_VALUETYPE_BOOL:
            shown.assign(1, value->boolean ? '1' : '0');
            break;
        case VTERM_VALUETYPE_INT:
            shown = std::to_string(value->number);
            break;
        case VTERM_VALUETYPE_STRING:
            shown = value->string != nullptr ? value->string : "";
            break;
        default:
            break;
        }
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            s.cursor_visible_ = value->boolean != 0;
        } else if (prop == VTERM_PROP_ALTSCREEN) {
            s.alternate_screen_ = value->boolean != 0;
        } else if (prop == VTERM_PROP_TITLE || prop == VTERM_PROP_ICONNAME) {
            // Title and icon name share one member, so the later of the two wins.
            s.title_ = shown;
        }
        // Reports caused by the constructor's reset come before started_ is set and stay out of
        // the list. Cursor visibility is left out too; it can be asked only as a current state.
        if (s.started_ && prop != VTERM_PROP_CURSORVISIBLE) {
            s.property_changes_.push_back(std::string(property_name(prop)) + "=" + shown);
        }
        // Returning 1 accepts the change; libvterm does not store a property its callback refuses.
        return 1;
    }

    // The bell rang.
    static int bell(void* user) {
        ++self(user).bells_;
        return 1;
    }

    // A control character libvterm does not act on.
    static int control(unsigned char control, void* user) {
        static constexpr char hex[] = "0123456789ABCDEF";
        std::string text = "control 0x";
        // High digit first: 0x05 gives "control 0x05".
        text += hex[control >> 4];
        text += hex[control & 0x0F];
        self(user).strange_.push_back(text);
        return 1;
    }

    // A CSI sequence libvterm does not act on, written back as text.
    static int csi(const char* leader, const long args[], int argcount, const char* intermed,
                   char command, void* user) {
        std::string text = "CSI ";
        if (leader != nullptr) {
            text += leader;
        }
        // A missing argument leaves its place empty, and the separator tells subparameters (':')
        // from separate ones (';'). Leader ">", arguments 4 and 2 and command 'm' give "CSI >4;2
        // m".
        for (int i = 0; i < argcount; ++i) {
            if (!CSI_ARG_IS_MISSING(args[i])) {
                text += std::to_string(CSI_ARG(args[i]));
            }
            if (i + 1 < argcount) {
                text += CSI_ARG_HAS_MORE(args[i]) ? ':' : ';';
            }
        }
        if (intermed != nullptr) {
            text += intermed;
        }
        text += ' ';
        text += command;
        self(user).strange_.push_back(text);
        return 1;
    }

    // An OSC string libvterm does not act on.
    static int osc(const char* command, std::size_t length, void* user) {
        // The string is not zero-terminated, so the length must bound the copy.
        self(user).strange_.push_back("OSC " + std::string(command, length));
        return 1;
    }

    // A DCS string libvterm does not act on.
    static int dcs(const char* command, std::size_t length, void* user) {
        self(user).strange_.push_back("DCS " + std::string(command, length));
        return 1;
    }

    // Bytes the emulator sends back to the program.
    static void output(const char* bytes, std::size_t length, void* user) {
        self(user).replies_.append(bytes, length);
    }
};

namespace {

// Entries are matched by position to libvterm's struct, so their order matters. libvterm keeps
// only a pointer to the table, which therefore has to outlive every screen; the same holds for the
// fallback table below.
constexpr VTermScreenCallbacks screen_callbacks = {
    nullptr, nullptr, nullptr, &VtermCallbacks::settermprop, &VtermCallbacks::bell,
    nullptr, nullptr, nullptr,
};

constexpr VTermParserCallbacks fallback_callbacks = {
    nullptr,
    &VtermCallbacks::control,
    nullptr,
    &VtermCallbacks::csi,
    &VtermCallbacks::osc,
    &VtermCallbacks::dcs,
    nullptr,
};

} // namespace

VtermScreen::VtermScreen(int rows, int columns) {
    vt_ = vterm_new(rows, columns);
    if (vt_ == nullptr) {
        throw std::runtime_error("vterm_new failed");
    }
    vterm_set_utf8(vt_, 1);
    // From here on libvterm holds this object's address, so the object must stay where it is until
    // vt_ is freed.
    vterm_output_set_callback(vt_, &VtermCallbacks::output, this);
    state_ = vterm_obtain_state(vt_);
    screen_ = vterm_obtain_screen(vt_);
    // Without an alternate buffer libvterm would not report the switch.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &screen_callbacks, this);
    vterm_screen_set_unrecognised_fallbacks(screen_, &fallback_callbacks, this);
    // The hard reset comes after the callbacks are set because it reports the initial properties,
    // and cursor_visible_ takes its starting value from that report. started_ follows last, so
    // that those reports do not count as changes made by the program.
    vterm_screen_reset(screen_, 1);
    started_ = true;
}

VtermScreen::~VtermScreen() {
    // state_ and screen_ belong to vt_ and are freed with it.
    vterm_free(vt_);
}

void VtermScreen::feed(std::string_view bytes) {
    scan_strings(bytes);
    // libvterm decodes a run of text into an array on its stack as long as
    // the run: a child that floods the terminal (yes) can hand over
    // megabytes at once, so the bytes go in in pieces. A sequence split
    // between pieces is kept by libvterm for the next.
    constexpr std::size_t piece_bytes = 64 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += piece_bytes) {
        const std::string_view piece = bytes.substr(at, piece_bytes);
        vterm_input_write(vt_, piece.data(), piece.size());
    }
    vterm_screen_flush_damage(screen_);
}

// Notes APC, PM and SOS strings, 7-bit or as UTF-8 C1 controls: libvterm
// swallows them without a callback.
void VtermScreen::scan_strings(std::string_view bytes) {
    for (char byte : bytes) {
        const char* name = nullptr;
        if (escape_state_ == scan_after_escape) {
            name = byte == '_' ? "APC" : byte == '^' ? "PM" : byte == 'X' ? "SOS" : nullptr;
        } else if (escape_state_ == scan_after_c2) {
            name = byte == '\x9f'   ? "APC"
                   : byte == '\x9e' ? "PM"
                   : byte == '\x98' ? "SOS"
                                    : nullptr;
        }
        if (name != nullptr) {
            strange_.emplace_back(name);
        }
        escape_state_ = byte == escape_char ? scan_after_escape
                        : byte == '\xc2'    ? scan_after_c2
                                            : scan_normal;
    }
}

void VtermScreen::resize(int rows, int columns) {
    vterm_set_size(vt_, rows, columns);
    vterm_screen_flush_damage(screen_);
}

int VtermScreen::rows() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    return rows;
}

int VtermScreen::columns() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    return columns;
}

namespace {

// The cell at a position; throws when it lies outside the screen.
VTermScreenCell cell_at(const VTermScreen* screen, int row, int column) {
    VTermScreenCell cell{};
    // libvterm returns 0 for a position outside the screen. All the per-cell accessors come
    // through here, so each of them throws instead of reporting an empty cell.
    if (vterm_screen_get_cell(screen, VTermPos{row, column}, &cell) == 0) {
        throw std::out_of_range("cell outside the screen");
    }
    return cell;
}

} // namespace

char32_t VtermScreen::glyph(int row, int column) const {
    const VTermScreenCell cell = cell_at(screen_, row, column);
    // A cell never written, or erased, holds 0 and reads as a space. Only the first code point is
    // returned; combining marks after it are dropped.
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string VtermScreen::row_text(int row) const {
    std::string text;
    for (int column = 0; column < columns(); ++column) {
        // Each column adds one code point, so the string can have more bytes than the screen has
        // columns.
        append_utf8(text, glyph(row, column));
    }
    return text;
}

std::string VtermScreen::dump() const {
    std::string text;
    for (int row = 0; row < rows(); ++row) {
        text += row_text(row);
        text += '\n';
    }
    return text;
}

VtColour VtermScreen::foreground(int row, int column) const {
    // The colour is the cell's own, before reverse video: reverse() must be asked as well to know
    // which colour shows as text.
    return resolved(screen_, cell_at(screen_, row, column).fg);
}

VtColour VtermScreen::background(int row, int column) const {
    return resolved(screen_, cell_at(screen_, row, column).bg);
}

bool VtermScreen::reverse(int row, int column) const {
    return cell_at(screen_, row, column).attrs.reverse != 0;
}

bool VtermScreen::bold(int row, int column) const {
    return cell_at(screen_, row, column).attrs.bold != 0;
}

VtColour VtermScreen::palette_colour(int index) const {
    VTermColor colour{};
    vterm_state_get_palette_color(state_, index, &colour);
    return resolved(screen_, colour);
}

VtColour VtermScreen::default_foreground() const {
    VTermColor fg{};
    VTermColor bg{};
    // libvterm hands out both default colours in one call; the background is dropped here, the
    // foreground in the method below.
    vterm_state_get_default_colors(state_, &fg, &bg);
    return resolved(screen_, fg);
}

VtColour VtermScreen::default_background() const {
    VTermColor fg{};
    VTermColor bg{};
    vterm_state_get_default_colors(state_, &fg, &bg);
    return resolved(screen_, bg);
}

int VtermScreen::cursor_row() const {
    VTermPos pos{};
    // The position is 0-based and comes from the state layer, so it is current after each feed
    // without a callback.
    vterm_state_get_cursorpos(state_, &pos);
    return pos.row;
}

int VtermScreen::cursor_column() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos.col;
}

bool VtermScreen::cursor_visible() const {
    return cursor_visible_;
}
int VtermScreen::bells() const {
    return bells_;
}
std::string VtermScreen::title() const {
    return title_;
}
bool VtermScreen::alternate_screen() const {
    return alternate_screen_;
}
std::vector<std::string> VtermScreen::property_changes() const {
    // A copy of everything gathered so far; later feeds do not alter it.
    return property_changes_;
}
std::vector<std::string> VtermScreen::strange_sequences() const {
    return strange_;
}
std::string VtermScreen::replies() const {
    return replies_;
}

namespace {

// A colour as "rrggbb".
std::string hex_colour(VtColour colour) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    // Two digits per part, high one first: 170, 0, 85 gives "aa0055".
    for (std::uint8_t part : {colour.r, colour.g, colour.b}) {
        text += hex[part >> 4];
        text += hex[part & 0x0F];
    }
    return text;
}

// One cell as text for a difference report.
std::string describe_cell(const VtermScreen& s, int row, int column) {
    std::string text = "'";
    append_utf8(text, s.glyph(row, column));
    text += "' fg " + hex_colour(s.foreground(row, column)) + " bg " +
            hex_colour(s.background(row, column));
    if (s.reverse(row, column)) {
        text += " reverse";
    }
    if (s.bold(row, column)) {
        text += " bold";
    }
    return text;
}

} // namespace

std::vector<std::string> screen_differences(const VtermScreen& a, const VtermScreen& b,
                                            std::size_t limit) {
    std::vector<std::string> differences;
    // Screens of different sizes yield this single entry. Going on to the cells would make cell_at
    // throw for positions the smaller screen lacks.
    if (a.rows() != b.rows() || a.columns() != b.columns()) {
        differences.push_back("size " + std::to_string(a.rows()) + "x" +
                              std::to_string(a.columns()) + " against " + std::to_string(b.rows()) +
                              "x" + std::to_string(b.columns()));
        return differences;
    }
    for (int row = 0; row < a.rows(); ++row) {
        for (int column = 0; column < a.columns(); ++column) {
            // Bold does not show on a blank, so it is ignored there; colours and reverse still
            // count. Looking at a alone is enough, since the glyphs must be equal anyway.
            const bool blank = a.glyph(row, column) == U' ';
            const bool same = a.glyph(row, column) == b.glyph(row, column) &&
                              a.foreground(row, column) == b.foreground(row, column) &&
                              a.background(row, column) == b.background(row, column) &&
                              a.reverse(row, column) == b.reverse(row, column) &&
                              (blank || a.bold(row, column) == b.bold(row, column));
            if (same) {
                continue;
            }
            // The limit is tested only once a further difference is found, so "..." means that
            // more exist. With limit 2, two differing cells give two entries and three give two
            // entries and "...".
            if (differences.size() == limit) {
                differences.emplace_back("...");
                return differences;
            }
            differences.push_back(std::to_string(row) + "," + std::to_string(column) + ": " +
                                  describe_cell(a, row, column) + " against " +
                                  describe_cell(b, row, column));
        }
    }
    return differences;
}

} // namespace glancer_test
