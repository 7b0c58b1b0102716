#include "pc/machine.hpp"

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
    host::boot(terminal);
}

void terminate(int exit_code) {
    dos::close_all_files();
    dos::release_far_memory();
    host::flush_stdout();
    host::exit_process(exit_code);
}

} // namespace pc
