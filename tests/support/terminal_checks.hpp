#pragma once
// Checks shared by the end-to-end tests: how the viewer must leave the
// terminal, and the screen's text as the machine holds it.

#include <string>

#include <termios.h>

#include "support/pty_session.hpp"

namespace glancer_test {

// The settings that matter for giving the terminal back are equal.
void expect_same_settings(const termios& before, const termios& after);

// The terminal as the viewer must leave it: blank, default colours, cursor
// visible at the top left, not on the alternate screen.
void expect_given_back(PtySession& session);

// The characters of one row (1-based) of the machine's video memory, from
// column `from` to column `to`.
std::string video_row_text(int row, int from = 1, int to = 80);

} // namespace glancer_test
