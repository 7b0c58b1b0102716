#include "viewer/view_loop.hpp"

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

void view_loop(ViewState& state, LineTable table, std::int16_t line_count,
               const ColourScheme& colours, char* line_buffer) {
    do {
        draw_view(state, table, line_count, colours, line_buffer);
    } while (apply_key(state, console::read_key(), line_count));
}

} // namespace viewer
