#pragma once
// Screens and checks shared by the presenter's tests: video memory laid out
// as the viewer lays it out, one rendering into a fresh or a known terminal,
// and what the bytes a presenter sends may hold.

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/video.hpp"
#include "pc/vt/render.hpp"
#include "support/strict_terminal.hpp"
#include "support/vterm_screen.hpp"

namespace glancer_test {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr int body_rows = 23;
inline constexpr int pc_colours = 16;

// The PC's colours as the VGA shows them, in PC order.
inline constexpr VtColour vga[pc_colours] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

inline constexpr pc::vt::ColourDepth all_depths[] = {
    pc::vt::ColourDepth::direct, pc::vt::ColourDepth::indexed256, pc::vt::ColourDepth::ansi16,
    pc::vt::ColourDepth::ansi8};

// The depth's name, for traces.
const char* depth_name(pc::vt::ColourDepth depth);

// A blank video memory with the cursor hidden.
pc::Video blank_video(int rows = screen_rows, int columns = screen_columns,
                      std::int16_t mode = pc::colour_text_mode);

// What is known of a terminal of this size that was never drawn on.
pc::vt::Shown terminal(int rows, int columns);

// The bytes of one rendering.
std::string rendered(const pc::Video& video, pc::vt::Shown& shown, const pc::vt::DisplayCaps& caps);

// An emulator of the shown terminal's size after a full repaint of video.
struct Repainted {
    Repainted(int rows, int columns) : screen(rows, columns) {}
    VtermScreen screen;
    std::size_t bytes = 0;
};

// The screen and size of a full repaint, the reference for every other way.
std::unique_ptr<Repainted> repainted(const pc::Video& video, int rows, int columns,
                                     const pc::vt::DisplayCaps& caps);

// Whether both emulators that took every rendering so far show what a
// full repaint of video shows on fresh ones of their kind, and the strict
// one met nothing it would not take; the differences and faults when not.
testing::AssertionResult matches_full_repaint(const VtermScreen& vt, const StrictTerminal& strict,
                                              const pc::Video& video,
                                              const pc::vt::DisplayCaps& caps);

// Writes text into video memory at a cell in one attribute.
void put(pc::Video& video, int row, int column, std::string_view text, std::uint8_t attribute);

// The bytes are well-formed UTF-8 whose only controls are the presenter's
// own sequences (cursor moves, SGR, erases, scroll region, IND and RI,
// cursor visibility): no other control, no C1, nothing a file could smuggle
// in.
testing::AssertionResult only_own_sequences(std::string_view bytes);

// The viewer's usual look: frame rows, body rows with text, a marked row.
pc::Video sample_screen(std::int16_t mode);

// The viewer's screen over a made-up file of line_count lines, from
// top_line on, cut at column_offset: rows holding 0x11 in the mark colour.
pc::Video viewer_screen(int top_line, int column_offset, std::int16_t mode, int line_count = 200,
                        int extra_marked_line = -1);

} // namespace glancer_test
