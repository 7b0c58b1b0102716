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
    Machine& m = machine();
    m.drawn = true;
    return m.video;
}

void present_drawn() {
    Machine& m = machine();
    if (m.drawn) {
        m.drawn = false;
        present();
    }
}

void forget_drawn() {
    machine().drawn = false;
}

void give_back_console() {
    Video& video = machine().video;
    if (host::console_taken()) {
        host::give_back_console(video);
        video.pending_bells = 0;
    }
}

} // namespace pc
