#include "pc/machine.hpp"

#include "pc/host.hpp"

namespace pc {

Machine& machine() {
    static Machine the_machine;
    return the_machine;
}

void present() {
    Video& video = machine().video;
    if (host::present(video)) {
        video.pending_bells = 0;
    }
}

void idle() {
    Machine& m = machine();
    host::deliver_keys(m.keyboard);
    if (m.keyboard.count != 0 || !host::console_taken()) {
        return;
    }
    present();
    host::wait_for_input(m.keyboard);
}

Video& touched_video() {
    host::take_console();
    Video& video = machine().video;
    // Drawn on since the file was last read: the next read shows it first.
    video.drawn = true;
    return video;
}

void give_back_console() {
    Video& video = machine().video;
    if (host::console_taken()) {
        host::give_back_console(video);
        video.pending_bells = 0;
    }
}

} // namespace pc
