#include "pc/boot.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/code_page.hpp"
#include "pc/dos.hpp"
#include "pc/host.hpp"
#include "pc/machine.hpp"

namespace pc {

namespace {

// The environment variable that names the code page the display has loaded.
constexpr const char* code_page_variable = "GLANCER_CODEPAGE";
// The most bytes of an unknown value that its message repeats: enough for
// any name of a code page mistyped, and a value of any length still gives
// a message of one short line.
constexpr std::size_t shown_value_max = 20;

// A setting's value as it may be shown on a terminal: its first
// shown_value_max bytes, followed by "..." when there are more, printable
// ASCII as itself and every other byte as \xHH, so that no value can move
// the cursor or change a mode of the terminal.
std::string printable(std::string_view value) {
    constexpr char hex_digits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : value.substr(0, shown_value_max)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += hex_digits[byte >> 4];
            shown += hex_digits[byte & 0x0F];
        }
    }
    if (value.size() > shown_value_max) {
        shown += "...";
    }
    return shown;
}

// The code page the environment names. A name that is no known page ends the
// run at once, before any file or the console is touched.
const CodePage& code_page_from_environment() {
    const char* value = std::getenv(code_page_variable);
    const CodePage* page = find_code_page(value == nullptr ? "" : value);
    if (page == nullptr) {
        const std::string message = std::string(code_page_variable) + ": unknown code page " +
                                    printable(value) + " (known: " + code_page_list() + ")\n";
        host::write_stderr(message.data(), message.size());
        host::exit_process(1);
    }
    return *page;
}

} // namespace

void reset_headless(std::int16_t rows, std::int16_t columns, std::int16_t mode) {
    host::reset_headless();
    dos::close_all_files();
    Machine& m = machine();
    m.video = make_video(rows, columns, mode);
    m.keyboard = Keyboard{};
    m.con.state = ConState::free;
    m.con.typed.clear();
    m.con.breaks.interrupt = false;
    m.con.breaks.quit = false;
    m.con.interrupt_routine = nullptr;
    m.con.quit_routine = nullptr;
    // Far memory already taken stays with the process; only the books restart.
    m.dos.heap.budget = SIZE_MAX;
    m.dos.heap.blocks_in_use = 0;
    m.dos.break_check = true;
    m.dos.routines = {};
    m.dos.arguments.clear();
    m.dos.argument_vector.clear();
    m.dos.stdout_held.clear();
    m.dos.stdout_capture = nullptr;
    reset_vectors(m.dos);
}

void boot() {
    const CodePage& page = code_page_from_environment();
    reset_vectors(machine().dos);
    const host::ConsoleFound found = host::boot(page.number, machine().con.breaks);
    machine().video = make_video(
        static_cast<std::int16_t>(std::clamp<int>(found.rows, min_rows, max_rows)),
        static_cast<std::int16_t>(std::clamp<int>(found.columns, min_columns, max_columns)),
        found.mode);
    machine().video.code_page = page.number;
}

void terminate(int exit_code) {
    dos::close_all_files();
    dos::release_far_memory();
    dos::flush_stdout();
    host::exit_process(exit_code);
}

} // namespace pc
