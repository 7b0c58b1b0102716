#pragma once
// The PC's screen through the presenter, in a screen buffer that carries out
// virtual-terminal sequences: the VGA's colours exactly (a terminal behind
// the console, such as Windows Terminal, never sees a palette set on the
// console), where the console API alone would give the terminal's own
// scheme.

#include <string>

#include "pc/video.hpp"
#include "pc/vt/display_types.hpp"
#include "pc/windows/host_state.hpp"

namespace pc::windows {

// The own screen buffer's output mode where it carries out the sequences:
// processed output (a BEL rings), the sequences, no wrapping at the end of
// a row.
inline constexpr DWORD vt_output_mode =
    ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;

// What the presenter may send a console that carries out its sequences:
// 24-bit colour, scroll regions, glyphs as characters of their own width,
// and no trust in an erase's colour.
vt::DisplayCaps console_vt_caps();
// Whether a screen buffer not yet shown carries out virtual-terminal
// sequences: its mode is set for them, a cursor position is written, and
// the cursor must stand where the sequence put it, not one cell further
// for each of its characters, as on a console that takes the mode and
// writes the sequence as text. On success the buffer keeps the mode
// (processed output, the sequences, no wrapping), else it is as before.
bool carries_vt(HANDLE buffer);
// The bytes of the console's picture of video on a window of rows x
// columns, made by the presenter; shown is the picture before, made the
// one after.
void vt_render(const Video& video, vt::Shown& shown, int rows, int columns, std::string& out);
// Draws video into the taken console through the presenter: what changed
// since the last time, everything after a resize (the own buffer first made
// the window's size again), the cursor placed or hidden, and the bells.
void render_vt(HostState& h, const Video& video);

} // namespace pc::windows
