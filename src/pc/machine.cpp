#include "pc/machine.hpp"

#include <algorithm>

#include "pc/host.hpp"

namespace pc {

Machine& machine() {
    static Machine the_machine;
    return the_machine;
}

void reset_vectors(Dos& dos) {
    for (std::size_t n = 0; n < dos.vectors.size(); ++n) {
        dos.vectors[n] = {bios_segment, static_cast<std::uint16_t>(n * 4)};
    }
}

void reset_headless(std::int16_t rows, std::int16_t columns, std::int16_t mode) {
    host::reset_headless();
    dos::close_all_files();
    Machine& m = machine();
    m.video = make_video(rows, columns, mode);
    m.keyboard = Keyboard{};
    // Far memory already taken stays with the process; only the books restart.
    m.dos.heap.budget = SIZE_MAX;
    m.dos.heap.blocks_in_use = 0;
    m.dos.break_check = true;
    m.dos.routines = {};
    m.dos.arguments.clear();
    reset_vectors(m.dos);
}

void boot(const char* terminal) {
    reset_vectors(machine().dos);
    const host::TerminalFound found = host::boot(terminal);
    machine().video = make_video(
        static_cast<std::int16_t>(std::clamp<int>(found.rows, min_rows, max_rows)),
        static_cast<std::int16_t>(std::clamp<int>(found.columns, min_columns, max_columns)),
        found.mode);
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
    host::touch_console();
    return machine().video;
}

void give_back_console() {
    Video& video = machine().video;
    if (host::console_taken()) {
        host::give_back_console(video);
        video.pending_bells = 0;
    }
}

void terminate(int exit_code) {
    dos::close_all_files();
    dos::release_far_memory();
    host::flush_stdout();
    host::exit_process(exit_code);
}

} // namespace pc
