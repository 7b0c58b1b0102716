#pragma once
// The viewing loop: draw the view, read a key, move the view, until Escape.

#include <cstddef>
#include <cstdint>

#include "console/keys.hpp"
#include "viewer/layout.hpp"
#include "viewer/line_store.hpp"
#include "viewer/view_state.hpp"

namespace viewer {

// The last line may rise to the twelfth body row and no further.
inline constexpr std::int16_t bottom_margin = 12;
// One more than the 23 body rows.
inline constexpr std::int16_t page_step = 24;
inline constexpr std::int16_t column_step = 10;
inline constexpr std::int16_t column_limit = 500;

// KeyCodes the viewer acts on.
inline constexpr console::KeyCode key_escape = 0x1B;
inline constexpr console::KeyCode key_digit_1 = 0x31;
inline constexpr console::KeyCode key_digit_9 = 0x39;
inline constexpr console::KeyCode key_home = 0xC7;
inline constexpr console::KeyCode key_up = 0xC8;
inline constexpr console::KeyCode key_page_up = 0xC9;
inline constexpr console::KeyCode key_left = 0xCB;
inline constexpr console::KeyCode key_right = 0xCD;
inline constexpr console::KeyCode key_end = 0xCF;
inline constexpr console::KeyCode key_down = 0xD0;
inline constexpr console::KeyCode key_page_down = 0xD1;

// Lines, and characters of text, loaded at most between two looks at the
// keyboard while the rest of the file is loaded: whatever the lines'
// length, a key waits for no more than this much reading (a slice ends
// with the line that reaches the characters' bound).
inline constexpr std::int16_t load_slice_lines = 1024;
inline constexpr std::size_t load_slice_bytes = 32 * 1024;

// One turn per key until Escape; every turn draws the whole view first.
// The rest of the file is loaded while no key waits.
void view_loop(ViewState& state, LineTable table, Loading& loading, const ColourScheme& colours,
               char* line_buffer);

// Whether the lines held decide key as the whole file would: the moves up
// and sideways and Escape at once, Down and Page Down once every row of the
// view they lead to is held, End and the digits once the loading has ended.
bool key_decided(const ViewState& state, console::KeyCode key, const Loading& loading);

// One slice of the loading: lines while the file gives them without
// waiting, until `wanted` are held, the loading ends, or the slice's bounds
// (load_slice_lines lines, load_slice_bytes characters) are reached. A line is taken once it lies whole
// in the stream's buffer, what the file gives at once added to it until
// then, so that no read waits in the middle of a line. False when the file
// has to be waited for.
bool load_ready_lines(Loading& loading, LineTable table, std::int16_t wanted, char* line_buffer);

// The next key for apply_key, with the view drawn first: taken once the
// lines held decide it; until then, and while no key waits, the file is
// loaded in slices. While the file has to be waited for, the view shows the
// lines held, redrawn as more come, and keys that the lines decide are
// still taken; an Escape typed behind keys they cannot decide ends the
// reading, so that those keys are taken with the lines held, and then the
// Escape.
console::KeyCode next_key(const ViewState& state, LineTable table, Loading& loading,
                          const ColourScheme& colours, char* line_buffer);

// Applies one key to the view, sounding the bell at the edges, then clamps
// top_line to 0 .. line_count - 12. False for Escape.
bool apply_key(ViewState& state, console::KeyCode key, std::int16_t line_count);

// One BEL on standard output, at once on the console.
void sound_bell();

} // namespace viewer
