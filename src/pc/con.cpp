#include "pc/con.hpp"

#include <algorithm>

#include "pc/host.hpp"
#include "pc/machine.hpp"

namespace pc {

namespace {

// Runs the routines of the break keys that came since the last time, each
// once however often its key came meanwhile.
void run_break_routines(Con& con) {
    if (con.breaks.interrupt.exchange(false) && con.interrupt_routine != nullptr) {
        con.interrupt_routine();
    }
    if (con.breaks.quit.exchange(false) && con.quit_routine != nullptr) {
        con.quit_routine();
    }
}

// The one moment the screen reaches the console: the video memory is
// rendered, with the bells rung since the last showing, if CON is
// taken and anything is to be rendered: the video memory was written since
// it was last shown, a bell waits, or the console itself asked for a
// rendering (a new size, a continue after a stop). The break keys recorded
// meanwhile act first, whether or not anything is rendered.
void show(Machine& m) {
    run_break_routines(m.con);
    if (m.con.state != ConState::taken) {
        return;
    }
    if (!m.video.changed && m.video.pending_bells == 0 && !host::render_due()) {
        return;
    }
    host::render(m.video);
    m.video.changed = false;
    m.video.pending_bells = 0;
}

// Whether a keystroke waits: in the keyboard buffer, or typed and not yet
// moved into it.
bool key_waiting(const Machine& m) {
    return m.keyboard.count != 0 || !m.con.typed.empty();
}

// Takes what the host found waiting or waits for it: the console's input
// (while it is taken), the file (unless -1), a break key or another signal.
// What was typed fills the keyboard buffer, and the break keys act.
void take_input(Machine& m, int file, bool wait) {
    host::wait_for_input(m.con.typed, m.con.state == ConState::taken, file, wait);
    keyboard_fill(m.keyboard, m.con.typed);
    run_break_routines(m.con);
}

} // namespace

bool con_taken() {
    return machine().con.state == ConState::taken;
}

Video& touched_video() {
    Machine& m = machine();
    if (m.con.state == ConState::free && host::has_console()) {
        host::take_console(m.con.typed);
        m.con.state = ConState::taken;
    }
    // Whatever the screen layer does next may write it.
    m.video.changed = true;
    return m.video;
}

void write_con(const char* text, std::size_t length) {
    teletype(machine().video, text, length);
}

void idle() {
    Machine& m = machine();
    keyboard_fill(m.keyboard, m.con.typed);
    if (m.keyboard.count != 0 || m.con.state != ConState::taken) {
        return;
    }
    // Keys typed while the program worked are taken first: keys typed
    // ahead are all applied before the screen is shown once.
    take_input(m, -1, false);
    if (key_waiting(m)) {
        return;
    }
    show(m);
    take_input(m, -1, true);
}

void poll_input() {
    take_input(machine(), -1, false);
}

void show_when_no_key() {
    Machine& m = machine();
    if (!key_waiting(m)) {
        show(m);
    }
}

bool wait_for_file(int descriptor) {
    Machine& m = machine();
    // The keys that wait here are ones that the file's data must decide:
    // the screen shows what the program drew meanwhile. Showing also acts
    // on what ended the last wait: a continue after a stop shows the screen
    // again at once.
    show(m);
    if (host::file_ready(descriptor)) {
        return true;
    }
    take_input(m, descriptor, true);
    return false;
}

bool wait_for_stdin(int wait_ms) {
    Machine& m = machine();
    show(m);
    const bool ready = host::stdin_ready(wait_ms);
    run_break_routines(m.con);
    return ready;
}

bool escape_typed() {
    const Machine& m = machine();
    for (std::size_t k = 0; k < m.keyboard.count; ++k) {
        if (is_escape(m.keyboard.words[(m.keyboard.head + k) % keyboard_buffer_keys])) {
            return true;
        }
    }
    return std::any_of(m.con.typed.begin(), m.con.typed.end(), is_escape);
}

void set_break_routine(std::uint8_t vector, dos::InterruptRoutine routine) {
    Con& con = machine().con;
    const bool interrupt = vector == dos::ctrl_c_vector;
    (interrupt ? con.interrupt_routine : con.quit_routine) = routine;
    host::set_break_disposition(vector, routine != nullptr);
}

void give_back_con() {
    Machine& m = machine();
    if (m.con.state != ConState::taken) {
        return;
    }
    host::give_back_console(m.video);
    m.con.state = ConState::given_back;
    m.video.changed = false;
    m.video.pending_bells = 0;
}

} // namespace pc
