// Navigation: one table over (line_count, state, key) -> (state, bell).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc/boot.hpp"
#include "pc/host.hpp"
#include "pc/machine.hpp"
#include "viewer/view_loop.hpp"

namespace {

using namespace viewer;

struct KeyCase {
    std::int16_t line_count;
    ViewState before;
    console::KeyCode key;
    ViewState after;
    bool bell;
};

std::string describe(const KeyCase& c) {
    return "lines " + std::to_string(c.line_count) + " top " + std::to_string(c.before.top_line) +
           " col " + std::to_string(c.before.column_offset) + " key 0x" + [](unsigned k) {
               char b[8];
               std::snprintf(b, sizeof b, "%02X", k);
               return std::string(b);
           }(c.key);
}

TEST(ApplyKeyTable, EveryCase) {
    const KeyCase cases[] = {
        // Up and Page Up at and next to the top.
        {100, {0, 0}, key_up, {0, 0}, true},
        {100, {1, 0}, key_up, {0, 0}, false},
        {100, {24, 0}, key_page_up, {0, 0}, false},
        {100, {10, 0}, key_page_up, {0, 0}, true},
        {100, {1, 0}, key_page_up, {0, 0}, true},
        {100, {23, 0}, key_page_up, {0, 0}, true},
        {100, {50, 0}, key_page_up, {26, 0}, false},
        // Down and Page Down at and next to line_count - 12.
        {100, {87, 0}, key_down, {88, 0}, false},
        {100, {88, 0}, key_down, {88, 0}, true},
        {100, {64, 0}, key_page_down, {88, 0}, false},
        {100, {65, 0}, key_page_down, {88, 0}, true},
        {100, {88, 0}, key_page_down, {88, 0}, true},
        {100, {0, 0}, key_page_down, {24, 0}, false},
        // Home and End are silent, also when they change nothing.
        {100, {50, 30}, key_home, {0, 30}, false},
        {100, {0, 0}, key_home, {0, 0}, false},
        {100, {5, 30}, key_end, {88, 30}, false},
        {100, {88, 0}, key_end, {88, 0}, false},
        // Digits: product before division, in 32 bits, then the clamps.
        {15, {0, 0}, 0x35, {3, 0}, false}, // 75 / 10 = 7, clamped to 15 - 12
        {15, {0, 0}, 0x31, {1, 0}, false},
        {15, {0, 0}, 0x32, {3, 0}, false},
        {100, {0, 0}, 0x35, {50, 0}, false},
        {100, {0, 0}, 0x39, {88, 0}, false},
        {5, {0, 0}, 0x31, {0, 0}, false},
        {16249, {0, 0}, 0x39, {14624, 0}, false},
        {16249, {0, 0}, 0x31, {1624, 0}, false},
        {1000, {0, 0}, 0x35, {500, 0}, false},
        // Left and Right: steps of 10 in 0 .. 500.
        {100, {0, 490}, key_right, {0, 500}, false},
        {100, {0, 500}, key_right, {0, 500}, true},
        {100, {0, 0}, key_right, {0, 10}, false},
        {100, {0, 0}, key_left, {0, 0}, true},
        {100, {0, 10}, key_left, {0, 0}, false},
        {100, {7, 250}, key_left, {7, 240}, false},
        // The empty file: every line key keeps top_line at 0.
        {0, {0, 0}, key_up, {0, 0}, true},
        {0, {0, 0}, key_page_up, {0, 0}, true},
        {0, {0, 0}, key_down, {0, 0}, true},
        {0, {0, 0}, key_page_down, {0, 0}, true},
        {0, {0, 0}, key_home, {0, 0}, false},
        {0, {0, 0}, key_end, {0, 0}, false},
        {0, {0, 0}, 0x39, {0, 0}, false},
        {0, {0, 250}, key_right, {0, 260}, false},
        // 12 lines: top_line is always 0; 13 lines: 0 or 1.
        {12, {0, 0}, key_down, {0, 0}, true},
        {12, {0, 0}, key_page_down, {0, 0}, true},
        {12, {0, 0}, key_end, {0, 0}, false},
        {13, {0, 0}, key_down, {1, 0}, false},
        {13, {1, 0}, key_down, {1, 0}, true},
        {13, {0, 0}, key_end, {1, 0}, false},
        {13, {0, 0}, key_page_down, {1, 0}, true},
        {11, {0, 0}, key_down, {0, 0}, true},
        // Unlisted codes change nothing and are silent: 0, F1, Ctrl-C, q,
        // Ctrl-Z, character 0xE0, Ctrl+Page Up, the zero keystroke.
        {100, {40, 20}, 0x30, {40, 20}, false},
        {100, {40, 20}, 0xBB, {40, 20}, false},
        {100, {40, 20}, 0x03, {40, 20}, false},
        {100, {40, 20}, 0x71, {40, 20}, false},
        {100, {40, 20}, 0x1A, {40, 20}, false},
        {100, {40, 20}, 0xE0, {40, 20}, false},
        {100, {40, 20}, 0x84, {40, 20}, false},
        {100, {40, 20}, 0xFF, {40, 20}, false},
        {100, {40, 20}, key_escape, {40, 20}, false},
    };
    for (const KeyCase& c : cases) {
        pc::reset_headless();
        std::string out; // the bell is a BEL on standard output
        pc::dos::capture_stdout(&out);
        ViewState state = c.before;
        const bool going_on = apply_key(state, c.key, c.line_count);
        EXPECT_EQ(state.top_line, c.after.top_line) << describe(c);
        EXPECT_EQ(state.column_offset, c.after.column_offset) << describe(c);
        EXPECT_EQ(out, c.bell ? "\a" : "") << describe(c);
        EXPECT_EQ(going_on, c.key != key_escape) << describe(c);
    }
}

} // namespace
