/*
 * Builds the text screen in memory, writes bytes into it and maps a screen row to the row it
 * shows. Writing keeps the cursor inside the cells: a full row and a line feed share one step
 * down, which scrolls at the last row. The mapping depends on sizes alone.
 */
#include "pc/video.hpp"

#include <algorithm>

namespace pc {

Video make_video(std::int16_t rows, std::int16_t columns, std::int16_t mode) {
    Video video;
    video.mode = mode;
    video.rows = std::clamp<std::int16_t>(rows, 1, max_rows);
    video.columns = std::clamp<std::int16_t>(columns, 1, max_columns);
    video.cells.assign(static_cast<std::size_t>(video.rows * video.columns), Cell{});
    video.text.window_bottom = video.rows;
    video.text.window_right = video.columns;
    return video;
}

namespace {

// Moves every row up by one and blanks the last, as the BIOS scrolls.
void scroll_up(Video& video) {
    const auto width = static_cast<std::size_t>(video.columns);
    // The ranges overlap, which a forward copy allows as the destination starts first; a single
    // row is only blanked.
    std::copy(video.cells.begin() + static_cast<std::ptrdiff_t>(width), video.cells.end(),
              video.cells.begin());
    std::fill(video.cells.end() - static_cast<std::ptrdiff_t>(width), video.cells.end(), Cell{});
}

// One line down from the cursor, scrolling at the last row.
void line_feed(Video& video) {
    if (video.cursor_row + 1 < video.rows) {
        ++video.cursor_row;
    } else {
        scroll_up(video);
    }
}

} // namespace

void teletype(Video& video, const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        switch (byte) {
        case 0x0D:
            video.cursor_column = 0;
            break;
        case 0x0A:
            line_feed(video);
            break;
        case 0x08:
            if (video.cursor_column > 0) {
                --video.cursor_column;
            }
            break;
        case 0x07:
            ++video.pending_bells;
            continue; // a bell changes nothing on the screen
        default:
            video.at(video.cursor_row, video.cursor_column).character = byte;
            // The wrap comes at once: on 25 x 80, a byte written at row 24, column 79 scrolls up
            // to row 23 straight away.
            if (++video.cursor_column == video.columns) {
                video.cursor_column = 0;
                line_feed(video);
            }
            break;
        }
        video.changed = true;
    }
}

int shown_video_row(const Video& video, int height, int shown_row) {
    const int shown = std::min<int>(height, video.rows);
    if (shown_row < 0 || shown_row >= shown) {
        return -1;
    }
    const int screen_last = std::min<int>(video.rows, default_rows) - 1;
    // With 25 rows at height 20, row 19 shows row 24 and rows 19 to 23 are left out; at height 25
    // every row shows itself.
    if (shown_row == shown - 1 && shown <= screen_last) {
        return screen_last;
    }
    return shown_row;
}

} // namespace pc
