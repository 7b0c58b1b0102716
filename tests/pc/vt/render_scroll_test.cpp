#include "pc/vt/render.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "support/presenter_screens.hpp"

namespace {

using namespace glancer_test;
using pc::vt::ColourDepth;
using pc::vt::DisplayCaps;
using pc::vt::Shown;

// Whether the bytes set a scroll region (CSI top;bottom r).
bool sets_region(std::string_view bytes) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string_view::npos && bytes[end] == 'r' && end > at + 2) {
            return true;
        }
    }
    return false;
}

// A strict terminal of the caps' erase rule that brings lines in by a
// scroll in its own colours, as kitty does under xterm's TERM.
StrictTerminal scrolling_in_own_colours(int rows, int columns, const DisplayCaps& caps) {
    StrictTerminal kitty(rows, columns, caps.back_colour_erase);
    kitty.scroll_in_own_colours();
    return kitty;
}

// Moves of the view: after each, the terminal shows exactly what a full
// repaint shows, in fewer bytes, also where lines scrolled in come in the
// terminal's own colours; whole-body moves of up to 11 rows use the scroll
// region and beat the plain difference.
TEST(Render, ViewMovesMatchAFullRepaint) {
    struct Move {
        const char* name;
        int from_top, from_offset, to_top, to_offset;
        int line_count;
        int marked_line; // a line that takes a mark in the new view
        bool scrolls;
    };
    const Move moves[] = {
        {"down 1", 10, 0, 11, 0, 200, -1, true},
        {"down 3", 10, 0, 13, 0, 200, -1, true},
        {"down 11", 10, 0, 21, 0, 200, -1, true},
        {"up 1", 10, 0, 9, 0, 200, -1, true},
        {"up 5", 10, 0, 5, 0, 200, -1, true},
        {"down 12", 10, 0, 22, 0, 200, -1, false},
        {"page down", 10, 0, 33, 0, 200, -1, false},
        {"right 1", 10, 0, 10, 1, 200, -1, false},
        {"mark colour", 10, 0, 10, 0, 200, 15, false},
        {"down 1 near the end", 20, 0, 21, 0, 30, -1, true},
    };
    const DisplayCaps caps_list[] = {
        {ColourDepth::direct, true, true, true},
        {ColourDepth::indexed256, false, true, true},
        {ColourDepth::ansi16, true, true, false},
        {ColourDepth::ansi8, false, true, false, false},
    };
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        for (const DisplayCaps& caps : caps_list) {
            for (const Move& move : moves) {
                SCOPED_TRACE(std::string(move.name) + ", " + depth_name(caps.depth) +
                             (caps.back_colour_erase ? " bce" : "") +
                             (caps.scroll_many ? " SU/SD" : " IND/RI") + ", mode " +
                             std::to_string(mode));
                const pc::Video from =
                    viewer_screen(move.from_top, move.from_offset, mode, move.line_count);
                const pc::Video to = viewer_screen(move.to_top, move.to_offset, mode,
                                                   move.line_count, move.marked_line);
                DisplayCaps plain_caps = caps;
                plain_caps.scroll_region = false;

                Shown shown = terminal(screen_rows, screen_columns);
                Shown plain_shown = terminal(screen_rows, screen_columns);
                VtermScreen vt(screen_rows, screen_columns);
                VtermScreen plain_vt(screen_rows, screen_columns);
                StrictTerminal strict(screen_rows, screen_columns, caps.back_colour_erase);
                StrictTerminal kitty = scrolling_in_own_colours(screen_rows, screen_columns, caps);
                const std::string first = rendered(from, shown, caps);
                vt.feed(first);
                strict.feed(first);
                kitty.feed(first);
                plain_vt.feed(rendered(from, plain_shown, plain_caps));
                const std::string step = rendered(to, shown, caps);
                const std::string plain = rendered(to, plain_shown, plain_caps);
                vt.feed(step);
                strict.feed(step);
                kitty.feed(step);
                plain_vt.feed(plain);

                EXPECT_TRUE(only_own_sequences(step));
                EXPECT_TRUE(matches_full_repaint(vt, strict, to, caps));
                EXPECT_TRUE(matches_full_repaint(vt, kitty, to, caps));
                const auto full = repainted(to, screen_rows, screen_columns, caps);
                EXPECT_EQ(screen_differences(plain_vt, full->screen), std::vector<std::string>{});
                EXPECT_LT(step.size(), full->bytes);
                EXPECT_EQ(sets_region(step), move.scrolls);
                if (move.scrolls) {
                    EXPECT_LT(step.size(), plain.size());
                }
            }
        }
    }
}

// One rendering after another on the same record, walking through a
// file on a terminal of some size: the record stays true to the terminal
// through scrolls and erases, on either rule for lines scrolled in.
void walk_through(int rows, int columns, std::int16_t mode, const DisplayCaps& caps) {
    const int walk[][2] = {{0, 0},   {1, 0},  {2, 0},   {5, 0},   {16, 0},  {15, 0},  {15, 3},
                           {26, 3},  {25, 0}, {14, 0},  {3, 0},   {0, 0},   {0, 430}, {1, 430},
                           {1, 500}, {0, 0},  {170, 0}, {177, 0}, {176, 0}, {165, 0}};
    Shown shown = terminal(rows, columns);
    VtermScreen vt(rows, columns);
    StrictTerminal strict(rows, columns, caps.back_colour_erase);
    StrictTerminal kitty = scrolling_in_own_colours(rows, columns, caps);
    for (const auto& [top, offset] : walk) {
        SCOPED_TRACE("top " + std::to_string(top) + " offset " + std::to_string(offset));
        const pc::Video video = viewer_screen(top, offset, mode, 180);
        const std::string step = rendered(video, shown, caps);
        vt.feed(step);
        strict.feed(step);
        kitty.feed(step);
        ASSERT_TRUE(matches_full_repaint(vt, strict, video, caps));
        ASSERT_TRUE(matches_full_repaint(vt, kitty, video, caps));
    }
}

// The walk on the PC's size, a larger terminal, one just tall enough for
// the body and one too short for it.
TEST(Render, LongWalkStaysTrueToTheTerminal) {
    const int sizes[][2] = {{25, 80}, {30, 100}, {24, 80}, {20, 60}};
    for (const auto& [rows, columns] : sizes) {
        for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
            for (bool bce : {false, true}) {
                for (bool scroll_many : {false, true}) {
                    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns) + " mode " +
                                 std::to_string(mode) + (bce ? " bce" : "") +
                                 (scroll_many ? " SU/SD" : " IND/RI"));
                    walk_through(rows, columns, mode,
                                 DisplayCaps{ColourDepth::indexed256, bce, true, scroll_many});
                }
            }
        }
    }
}

} // namespace
