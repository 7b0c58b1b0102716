#pragma once
// The PC's screen in a console screen buffer of the host's own, as large as
// the console's window, so that nothing in it can scroll and the user's
// buffer is never written: the video memory drawn into it cell by cell.

#include "pc/video.hpp"
#include "pc/windows/host_state.hpp"

namespace pc::windows {

// Makes a screen buffer of the host's own, the size of the window found,
// in the VGA's sixteen colours where the console takes them, with no
// wrapping and the cursor hidden, and makes it the console's active buffer.
// False when the console will not: the user's buffer is then drawn into.
bool open_own_screen(HostState& h);
// Gives a screen buffer these sixteen colours, its size and window kept;
// false when the console will not.
bool set_colours(HANDLE buffer, const COLORREF* colours);
// Draws video into the taken console's window (only the rows that changed
// since the last time, every row after a resize: the own buffer is first
// made the window's size again), places or hides the cursor, and rings the
// console's bell video.pending_bells times.
void render_now(HostState& h, const Video& video);
// The window of the screen buffer drawn into; for the own buffer, made the
// buffer's whole size again first when the window was resized (the console
// makes the buffer larger, or a smaller window leaves rows that could
// scroll), and then drawn whole. False when the console is gone.
bool current_window(HostState& h, SMALL_RECT& window);
// Makes the next drawing draw every cell.
void redraw_whole(HostState& h);
// Whether the next drawing must draw every cell: nothing drawn yet.
bool redraw_pending(const HostState& h);
// Whether the window of the buffer drawn into (or the own buffer) is no
// longer the size it had when it was last drawn; false when nothing is
// drawn yet, which the next drawing draws whole anyway.
bool window_resized(const HostState& h);

} // namespace pc::windows
