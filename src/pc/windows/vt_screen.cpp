// The PC's screen through the presenter, in a screen buffer that carries out
// virtual-terminal sequences.

#include "pc/windows/vt_screen.hpp"

#include <iterator>

#include "pc/vt/render.hpp"
#include "pc/windows/screen.hpp"
#include "pc/windows/wide_text.hpp"

namespace pc::windows {

namespace {

// A cursor position, row 1 and column 5: carried out, it leaves the cursor
// on the first row's fifth cell (0-based column 4); written as text, one
// cell further on for each of its characters.
constexpr wchar_t vt_probe[] = L"\x1b[1;5H";
constexpr DWORD vt_probe_length = static_cast<DWORD>(std::size(vt_probe) - 1);
constexpr SHORT vt_probe_column = 4;

} // namespace

vt::DisplayCaps console_vt_caps() {
    vt::DisplayCaps caps;
    caps.depth = vt::ColourDepth::direct;
    // Whether an erase or a scroll fills with the current colours differs
    // between the consoles and the terminals behind them: never relied on.
    caps.back_colour_erase = false;
    caps.scroll_region = true;
    caps.scroll_many = true;
    caps.absolute_column = true;
    // The buffer does not wrap: its last column written, the cursor stays.
    caps.eager_wrap = false;
    caps.utf8 = true;
    caps.ambiguous_wide = false;
    return caps;
}

bool carries_vt(HANDLE buffer) {
    DWORD before = 0;
    if (!GetConsoleMode(buffer, &before) || !SetConsoleMode(buffer, vt_output_mode)) {
        return false;
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    DWORD written = 0;
    const COORD home{0, 0};
    const bool carried = SetConsoleCursorPosition(buffer, home) &&
                         WriteConsoleW(buffer, vt_probe, vt_probe_length, &written, nullptr) &&
                         GetConsoleScreenBufferInfo(buffer, &info) &&
                         info.dwCursorPosition.X == vt_probe_column && info.dwCursorPosition.Y == 0;
    if (!carried) {
        // The sequence written as text is blanked again, the mode put back;
        // should either fail, the first rendering draws every cell.
        FillConsoleOutputCharacterW(buffer, L' ', vt_probe_length, home, &written);
        SetConsoleCursorPosition(buffer, home);
        SetConsoleMode(buffer, before);
    }
    return carried;
}

void vt_render(const Video& video, vt::Shown& shown, int rows, int columns, std::string& out) {
    if (shown.rows != rows || shown.columns != columns) {
        shown.rows = rows;
        shown.columns = columns;
        shown.valid = false;
    }
    vt::render(video, shown, console_vt_caps(), out);
    // Each bell rings the console's own bell.
    out.append(video.pending_bells, '\a');
}

void render_vt(HostState& h, const Video& video) {
    SMALL_RECT window{};
    if (!current_window(h, window)) {
        return; // the console is gone: there is nothing to draw on
    }
    h.rendering.clear();
    vt_render(video, h.vt_shown, window.Bottom - window.Top + 1, window.Right - window.Left + 1,
              h.rendering);
    if (h.rendering.empty()) {
        return;
    }
    // Written as wide characters: the console's output code page is left as
    // the user has it.
    const std::wstring wide = wide_from_utf8(h.rendering);
    DWORD written = 0;
    // A write that failed is not retried: the console is going, and a
    // resize draws everything again.
    WriteConsoleW(h.screen, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

} // namespace pc::windows
