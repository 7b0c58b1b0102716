#include "viewer/view_loop.hpp"

#include <algorithm>

#include "pc/dos.hpp"

namespace viewer {

void sound_bell() {
    pc::dos::write_stdout("\a", 1);
}

bool apply_key(ViewState& state, console::KeyCode key, std::int16_t line_count) {
    const auto highest = static_cast<std::int16_t>(line_count - bottom_margin);
    switch (key) {
    case key_home:
        state.top_line = 0;
        break;
    case key_end:
        state.top_line = line_count;
        break;
    case key_up:
    case key_page_up:
        state.top_line =
            static_cast<std::int16_t>(state.top_line - (key == key_up ? 1 : page_step));
        if (state.top_line < 0) {
            sound_bell();
        }
        break;
    case key_down:
    case key_page_down:
        state.top_line =
            static_cast<std::int16_t>(state.top_line + (key == key_down ? 1 : page_step));
        if (state.top_line > highest) {
            sound_bell();
        }
        break;
    case key_left:
        state.column_offset = static_cast<std::int16_t>(state.column_offset - column_step);
        if (state.column_offset < 0) {
            sound_bell();
            state.column_offset = 0;
        }
        break;
    case key_right:
        state.column_offset = static_cast<std::int16_t>(state.column_offset + column_step);
        if (state.column_offset > column_limit) {
            sound_bell();
            state.column_offset = column_limit;
        }
        break;
    default:
        if (key >= key_digit_1 && key <= key_digit_9) {
            // The product can pass 16 bits (9 x 16,249); the quotient cannot.
            const std::int32_t product = static_cast<std::int32_t>(key - 0x30) * line_count;
            state.top_line = static_cast<std::int16_t>(product / 10);
        }
        break;
    }
    if (state.top_line > highest) {
        state.top_line = highest;
    }
    if (state.top_line < 0) {
        state.top_line = 0;
    }
    return key != key_escape;
}

bool key_decided(const ViewState& state, console::KeyCode key, const Loading& loading) {
    if (loading.ended) {
        return true;
    }
    const std::int32_t held = loading.line_count;
    switch (key) {
    case key_down:
        return held >= std::int32_t{state.top_line} + 1 + body_rows;
    case key_page_down:
        return held >= std::int32_t{state.top_line} + page_step + body_rows;
    case key_end:
        return false;
    default:
        return key < key_digit_1 || key > key_digit_9;
    }
}

namespace {

// Lines of the view's rows that are held.
std::int16_t view_lines_held(const ViewState& state, std::int16_t line_count) {
    const std::int32_t filled = std::int32_t{line_count} - state.top_line;
    return static_cast<std::int16_t>(filled < 0 ? 0 : filled > body_rows ? body_rows : filled);
}

} // namespace

bool load_ready_lines(Loading& loading, LineTable table, std::int16_t wanted, char* line_buffer) {
    const std::int32_t slice_end = std::int32_t{loading.line_count} + load_slice_lines;
    std::size_t bytes = 0; // characters of the lines loaded by this call
    while (!loading.ended && loading.line_count < wanted && loading.line_count < slice_end &&
           bytes < load_slice_bytes) {
        if (!pc::dos::line_buffered(*loading.file, line_buffer_bytes)) {
            if (!pc::dos::read_ready_data(*loading.file)) {
                return false;
            }
            continue; // the line may be whole now, or the data ended
        }
        const std::int16_t held = loading.line_count;
        loading.line_count = load_lines(*loading.file, table, line_buffer, held, held + 1, &bytes);
        loading.ended = loading.line_count == held;
    }
    return true;
}

console::KeyCode next_key(const ViewState& state, LineTable table, Loading& loading,
                          const ColourScheme& colours, char* line_buffer) {
    std::int16_t drawn = -1; // the lines held when the turn last drew the view; -1: not yet
    bool wait = false;       // the file has to be waited for
    bool waited = false;     // it has been, in this turn
    for (;;) {
        // The turn's one draw step: the whole view, and again whenever the
        // lines held fill more of its rows.
        if (drawn < 0 ||
            view_lines_held(state, loading.line_count) > view_lines_held(state, drawn)) {
            draw_view(state, table, loading.line_count, colours, line_buffer);
            drawn = loading.line_count;
        }
        if (wait) {
            pc::dos::wait_for_data(*loading.file);
            wait = false;
            waited = true;
        }
        if (loading.ended) {
            // Every key is decided: the next one is taken, with idle time
            // until it comes.
            return console::read_key();
        }
        const bool view_held = view_lines_held(state, loading.line_count) == body_rows;
        // Until its rows are held the view is not looked at by a key, so
        // that the first screen comes whole, unless the file has to be
        // waited for.
        if (view_held || waited) {
            const console::KeyCode key = console::waiting_key();
            if (key != 0 && key_decided(state, key, loading)) {
                return console::read_key();
            }
        }
        // The view's rows first, then the rest of the file.
        const std::int32_t wanted =
            view_held ? INT16_MAX : std::int32_t{state.top_line} + body_rows;
        if (load_ready_lines(loading, table, static_cast<std::int16_t>(wanted), line_buffer)) {
            continue;
        }
        // The file has to be waited for. Keys keep their order, but an
        // Escape does not wait behind keys that only the file's data can
        // decide, for as long as the file is silent: the reading ends as at
        // a read error, the keys before the Escape are then taken with the
        // lines held, and the Escape after them ends the viewing.
        if (console::escape_waiting()) {
            pc::dos::end_data(*loading.file);
        } else {
            wait = true;
        }
    }
}

void view_loop(ViewState& state, LineTable table, Loading& loading, const ColourScheme& colours,
               char* line_buffer) {
    for (;;) {
        // The key first: taking it draws the view and may load more lines.
        const console::KeyCode key = next_key(state, table, loading, colours, line_buffer);
        if (!apply_key(state, key, loading.line_count)) {
            return;
        }
    }
}

} // namespace viewer
