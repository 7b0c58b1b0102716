// Whether the terminal wants a rendering though the video memory is as it
// was last rendered.

#include "pc/host.hpp"
#include "pc/posix/host_state.hpp"

namespace pc::host {

bool render_due() {
    const posix::HostState& h = posix::host_state();
    // A stop, a continue or a resize is acted on by the next rendering; a
    // screen not known to be shown (never rendered, resized, or drawn in the
    // wrong width) is painted whole by it.
    return h.pending.stop != 0 || h.pending.continued != 0 || h.pending.resized != 0 ||
           !h.shown.valid;
}

} // namespace pc::host
