/*
 * Backs end-to-end tests with gtest checks on the terminal a program leaves behind, and copies
 * rows of the machine's video memory into strings to compare with a screen.
 */
#include "support/terminal_checks.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/machine.hpp"

namespace glancer_test {

void expect_same_settings(const termios& before, const termios& after) {
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_EQ(before.c_oflag, after.c_oflag);
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    // The control characters form an array, which == would compare by address, so the bytes are
    // compared.
    EXPECT_EQ(0, std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc));
}

void expect_given_back(PtySession& session) {
    auto& screen = session.screen();
    for (int row = 0; row < screen.rows(); ++row) {
        // ASSERT_EQ returns from the function at the first row with text, so the checks below are
        // then skipped.
        ASSERT_EQ(screen.row_text(row).find_first_not_of(' '), std::string::npos) << "row " << row;
    }
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(screen.cursor_row(), 0);
    EXPECT_EQ(screen.cursor_column(), 0);
    EXPECT_EQ(screen.background(screen.rows() / 2, screen.columns() / 2),
              screen.default_background());
    EXPECT_FALSE(screen.alternate_screen());
}

std::string video_row_text(int row, int from, int to) {
    const pc::Video& video = pc::machine().video;
    std::string text;
    for (int c = from; c <= to; ++c) {
        // Row 1, column 1 is at(0, 0); from > to gives an empty string.
        text.push_back(static_cast<char>(video.at(row - 1, c - 1).character));
    }
    return text;
}

} // namespace glancer_test
