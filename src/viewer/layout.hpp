#pragma once
// The view's own drawing on the 80 x 25 text screen: the colour scheme, the
// frame (header and status rows) and the view (position fields and 23 body
// rows), all through the text-screen operations.

#include <cstdint>

#include "viewer/line_store.hpp"
#include "viewer/view_state.hpp"

namespace viewer {

inline constexpr std::int16_t screen_rows = 25;
inline constexpr std::int16_t screen_columns = 80;
inline constexpr std::int16_t body_rows = 23;
inline constexpr std::int16_t first_body_row = 2;
inline constexpr std::int16_t status_row = 25;

// Bytes that mark a line: the PC shows them as left- and right-pointing
// triangles.
inline constexpr char left_mark = 0x11;
inline constexpr char right_mark = 0x10;

// Colour numbers of the PC text palette.
struct ColourScheme {
    std::int16_t frame_background; // header and status rows
    std::int16_t frame_text;
    std::int16_t body_background; // body rows
    std::int16_t body_text;       // ordinary body rows
    std::int16_t left_mark_text;  // body rows that hold 0x11
    std::int16_t right_mark_text; // body rows that hold 0x10 and not 0x11
    friend bool operator==(const ColourScheme&, const ColourScheme&) = default;
};

// The monochrome scheme for video mode 7, the colour one for every other.
ColourScheme choose_colours();

// Draws the header (labels and the file name in capitals) and the status
// row, and leaves the body colours selected.
void draw_frame(const char* file_name, const ColourScheme& colours, char* line_buffer);

// Draws the line field, the column field and the 23 body rows.
void draw_view(const ViewState& state, LineTable table, std::int16_t line_count,
               const ColourScheme& colours, char* line_buffer);

} // namespace viewer
