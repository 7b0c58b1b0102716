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
    if (!pc::dos::console_present()) {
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
        while (!pc::dos::stdin_status()) {
        }
        console::screen_close();
        return 1;
    }
    char line_buffer[line_buffer_bytes];
    draw_frame(argv[1], colours, line_buffer);
    // The first view is drawn as soon as the lines of its rows are held: its
    // rows and its position fields depend on no line after them, so a slow
    // file shows its start at once. The rest is loaded before the first key
    // is read, so that End and the digits see the whole file; keys typed
    // meanwhile wait in their queue.
    ViewState state;
    std::int16_t line_count = load_lines(*file, table, line_buffer, 0, body_rows);
    draw_view(state, table, line_count, colours, line_buffer);
    if (line_count == body_rows) {
        line_count = load_lines(*file, table, line_buffer, line_count);
    }
    view_loop(state, table, line_count, colours, line_buffer);
    release_lines(table, line_count);
    console::screen_close();
    return 0;
}

} // namespace viewer
