#pragma once
// A real terminal emulator (libvterm) for tests: bytes a program writes to
// its terminal go in, and the screen comes out cell by cell — glyph, colours,
// reverse and bold — together with the cursor, the bell, the title and any
// sequence the emulator did not know.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace glancer_test {

struct VtColour {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const VtColour&, const VtColour&) = default;
};

class VtermScreen {
  public:
    // An emulator of this size in UTF-8 mode, screen blank, cursor at 0,0.
    VtermScreen(int rows, int columns);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // Terminal output into the emulator.
    void feed(std::string_view bytes);
    void resize(int rows, int columns);
    int rows() const;
    int columns() const;

    // The character in a cell (0-based); U+0020 for an empty cell.
    char32_t glyph(int row, int column) const;
    // The row as UTF-8, all columns.
    std::string row_text(int row) const;
    // All rows, '\n' after each.
    std::string dump() const;

    // Cell colours resolved to RGB through the emulator's palette.
    VtColour foreground(int row, int column) const;
    VtColour background(int row, int column) const;
    bool reverse(int row, int column) const;
    bool bold(int row, int column) const;
    // The emulator's own colour for a palette index (0-255), and its
    // default text and background colours.
    VtColour palette_colour(int index) const;
    VtColour default_foreground() const;
    VtColour default_background() const;

    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const;

    // How many times the bell rang.
    int bells() const;
    // Window title or icon name as last set by OSC 0, 1 or 2 ("" if never).
    std::string title() const;
    bool alternate_screen() const;
    // Terminal properties changed after start other than cursor visibility
    // (alternate screen, title, icon name, reverse screen, cursor shape or
    // blink, mouse), as "name=value" in the order they came.
    std::vector<std::string> property_changes() const;
    // OSC, DCS, APC, PM, SOS, unknown CSI and unknown controls seen in the
    // input, each as a short description such as "CSI 21 t" or "OSC 52;c;x".
    std::vector<std::string> strange_sequences() const;
    // What the emulator answered to the program (status reports and the
    // like); a presentation should never ask for one.
    std::string replies() const;

  private:
    friend struct VtermCallbacks;
    void scan_strings(std::string_view bytes);

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermState* state_ = nullptr;
    bool cursor_visible_ = true;
    bool alternate_screen_ = false;
    bool started_ = false; // properties set before this are the emulator's own start
    int bells_ = 0;
    std::string title_;
    std::vector<std::string> property_changes_;
    std::vector<std::string> strange_;
    std::string replies_;
    int escape_state_ = 0; // where scan_strings stands between feeds
};

// The cells in which two screens of the same size differ in glyph, colours
// or reverse (bold too, except on blanks), as "row,column: ..." lines; at
// most `limit` of them, and a size mismatch as one line.
std::vector<std::string> screen_differences(const VtermScreen& a, const VtermScreen& b,
                                            std::size_t limit = 20);

} // namespace glancer_test
