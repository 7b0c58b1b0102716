#include "pc/console.hpp"

#include "pc/host.hpp"
#include "pc/machine.hpp"

namespace pc {

namespace {

// Runs the routines of the break keys that came since the last time, each
// once however often its key came meanwhile.
void run_break_routines(Console& console) {
    if (console.breaks.interrupt.exchange(false) && console.interrupt_routine != nullptr) {
        console.interrupt_routine();
    }
    if (console.breaks.quit.exchange(false) && console.quit_routine != nullptr) {
        console.quit_routine();
    }
}

// Shows the video memory, with the bells rung since the last showing, if
// the console is taken; the break keys recorded meanwhile act first.
void present(Machine& m) {
    run_break_routines(m.console);
    if (m.console.state != ConsoleState::taken) {
        return;
    }
    host::show(m.video);
    m.video.pending_bells = 0;
}

// Takes what the host found waiting or waits for it: the console's input
// (while it is taken), the file (unless -1), a break key or another signal.
// What was typed fills the keyboard buffer, and the break keys act.
void take_input(Machine& m, int file, bool wait) {
    host::wait_for_input(m.console.typed, m.console.state == ConsoleState::taken, file, wait);
    keyboard_fill(m.keyboard, m.console.typed);
    run_break_routines(m.console);
}

} // namespace

bool console_taken() {
    return machine().console.state == ConsoleState::taken;
}

Video& touched_video() {
    Machine& m = machine();
    if (m.console.state == ConsoleState::free && host::has_console()) {
        host::take_console(m.console.typed);
        m.console.state = ConsoleState::taken;
    }
    m.drawn = true;
    return m.video;
}

void present_drawn() {
    Machine& m = machine();
    if (m.drawn) {
        m.drawn = false;
        present(m);
    }
}

void forget_drawn() {
    machine().drawn = false;
}

void write_console(const char* text, std::size_t length) {
    Machine& m = machine();
    teletype(m.video, text, length);
    present(m);
}

void idle() {
    Machine& m = machine();
    keyboard_fill(m.keyboard, m.console.typed);
    if (m.keyboard.count != 0 || m.console.state != ConsoleState::taken) {
        return;
    }
    present(m);
    take_input(m, -1, true);
}

void poll_input() {
    Machine& m = machine();
    present(m);
    take_input(m, -1, false);
}

bool wait_for_file(int descriptor) {
    Machine& m = machine();
    // Showing also acts on what ended the last wait: a continue after a
    // stop shows the screen again at once.
    present(m);
    if (host::file_ready(descriptor)) {
        return true;
    }
    take_input(m, descriptor, true);
    return false;
}

bool wait_for_stdin(int wait_ms) {
    Machine& m = machine();
    present(m);
    // A Ctrl-C waiting on the console is the break key's, not input, once
    // the program has a routine for it; before, it acts as it did at start.
    const bool take_ctrl_c =
        m.console.state == ConsoleState::taken && m.console.interrupt_routine != nullptr;
    const bool ready = host::stdin_ready(wait_ms, take_ctrl_c);
    run_break_routines(m.console);
    return ready;
}

bool take_queued_escape() {
    return take_first_escape(machine().console.typed);
}

void set_break_routine(std::uint8_t vector, dos::InterruptRoutine routine) {
    Console& console = machine().console;
    const bool interrupt = vector == dos::ctrl_c_vector;
    (interrupt ? console.interrupt_routine : console.quit_routine) = routine;
    host::set_break_disposition(vector, routine != nullptr);
}

void give_back_console() {
    Machine& m = machine();
    if (m.console.state != ConsoleState::taken) {
        return;
    }
    host::give_back_console(m.video);
    m.console.state = ConsoleState::given_back;
    m.video.pending_bells = 0;
}

} // namespace pc
