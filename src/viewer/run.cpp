#include "viewer/run.hpp"

#include <string_view>

#include "console/guard.hpp"
#include "pc/dos.hpp"
#include "viewer/layout.hpp"
#include "viewer/line_store.hpp"
#include "viewer/view_loop.hpp"

namespace viewer {

namespace {

void write_message(std::string_view text) {
    pc::dos::write_stdout(text.data(), text.size());
}

} // namespace

int run(int argc, char** argv) {
    if (argc != 2) {
        write_message("Usage: GLANCER filename.ext\n");
        return 0;
    }
    // Closed by the machine when the program ends.
    pc::dos::TextStream* file = pc::dos::open_text(argv[1]);
    if (file == nullptr) {
        write_message("Can't open file\n");
        return 1;
    }
    if (!pc::dos::has_console()) {
        constexpr std::string_view no_terminal = "Can't open terminal\n";
        pc::dos::write_stderr(no_terminal.data(), no_terminal.size());
        return 1;
    }
    console::screen_open();
    const ColourScheme colours = viewer::choose_colours();
    const LineTable table{pc::dos::far_malloc(line_table_bytes)};
    if (!table.block) {
        write_message("File too large!\nPress any key.\n");
        // The key is not read: it stays queued for whatever runs next.
        while (!pc::dos::wait_for_stdin_input()) {
        }
        console::screen_close();
        return 1;
    }
    char line_buffer[line_buffer_bytes];
    draw_frame(argv[1], colours, line_buffer);
    // The view loop starts at once: the first view is shown as soon as the
    // lines of its rows are held, and the rest of the file is loaded while
    // no key waits. Each key is taken once the lines held decide it as the
    // whole file would, so every screen is the one the whole file gives.
    ViewState state;
    Loading loading{file};
    view_loop(state, table, loading, colours, line_buffer);
    release_lines(table, loading.line_count);
    console::screen_close();
    return 0;
}

} // namespace viewer
