// Which terminfo cursor addresses the presenter can speak to: only the
// ECMA-48 cursor position, with the row and the column from 1.

#include "pc/posix/terminfo.hpp"

#include <string_view>

#include <gtest/gtest.h>

namespace {

TEST(Terminfo, CursorAddressOnlyInTheEcma48Form) {
    struct Case {
        std::string_view cup;
        bool ansi;
    };
    const Case cases[] = {
        {"\x1b[%i%p1%d;%p2%dH", true},          // xterm, the Linux console, tmux
        {"\x9b%i%p1%d;%p2%dH", true},           // the 8-bit CSI
        {"\x1b[%i%p1%d;%p2%df", true},          // HVP
        {"\x1b[%i%p1%02d;%p2%03dH", true},      // numbers of a fixed width
        {"\x1bY%p1%' '%+%c%p2%' '%+%c", false}, // VT52: row and column as characters
        {"\x1b=%p1%' '%+%c%p2%' '%+%c", false}, // ADM-3A and the like
        {"\x1b[%p1%d;%p2%dH", false},           // counted from 0
        {"\x1b[%i%p2%d;%p1%dH", false},         // column first
        {"\x1b[%i%p1%d;%p2%dHx", false},        // something after it
        {"\x1b[%i%p1%d;%p2%d", false},          // no final byte
        {"\x1b[%i%p1%dH", false},               // the row alone
        {"", false},                            // none: a dumb terminal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::posix::ansi_cursor_address(c.cup), c.ansi) << c.cup.substr(1);
    }
}

} // namespace
