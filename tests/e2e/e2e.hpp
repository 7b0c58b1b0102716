#pragma once
// What every end-to-end test of the viewer uses: the binary under test, the
// harness and the checks of how the terminal is left.

#include <string_view>

#include "support/pty_session.hpp"
#include "support/sample_files.hpp"
#include "support/terminal_checks.hpp"

namespace glancer_e2e {

using glancer_test::expect_given_back;
using glancer_test::expect_same_settings;
using glancer_test::PtyOptions;
using glancer_test::PtySession;
using glancer_test::run_piped;
using glancer_test::TempDir;

// The viewer as built.
inline constexpr const char* binary = GLANCER_BINARY;

// Keys as an xterm sends them.
inline constexpr std::string_view escape = "\x1b";

} // namespace glancer_e2e
