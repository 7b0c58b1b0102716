#pragma once
// The console's screen buffer as the PC's screen: the video memory drawn
// into its window cell by cell.

#include "pc/video.hpp"
#include "pc/windows/host_state.hpp"

namespace pc::windows {

// Draws video into the taken console's window (only the rows that changed
// since the last time, every row after a resize), places or hides the
// cursor, and rings the console's bell video.pending_bells times.
void present_now(HostState& h, const Video& video);

} // namespace pc::windows
