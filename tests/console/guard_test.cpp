// The console guard on a real pseudo-terminal, inside this process: the
// break signals do nothing while the console is taken, and the signal
// dispositions and the terminal's ISIG flag are exactly as before after.

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "console/guard.hpp"
#include "pc/boot.hpp"
#include "pc/machine.hpp"
#include "pc/posix/host_state.hpp"

namespace {

// A pseudo-terminal whose output is read and thrown away, so that writes
// to it never block.
struct Terminal {
    int master = -1;
    int slave = -1;
    std::thread drain;
    Terminal() {
        winsize size{25, 80, 0, 0};
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        drain = std::thread([fd = master] {
            char bytes[4096];
            while (::read(fd, bytes, sizeof bytes) > 0) {
            }
        });
    }
    ~Terminal() {
        ::close(slave);
        drain.join(); // the read ends once the slave side is closed
        ::close(master);
    }
    termios settings() const {
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }
};

// The C library adds its own restorer flag whenever it sets an action; it is
// not part of what the program chose.
constexpr int restorer_flag = 0x04000000;

bool same_disposition(const struct sigaction& a, const struct sigaction& b) {
    return a.sa_handler == b.sa_handler &&
           (a.sa_flags & ~restorer_flag) == (b.sa_flags & ~restorer_flag);
}

struct sigaction disposition(int signal_number) {
    struct sigaction action {};
    ::sigaction(signal_number, nullptr, &action);
    return action;
}

TEST(Guard, BreakSignalsDoNothingAndEverythingComesBack) {
    for (const bool isig : {true, false}) {
        Terminal terminal;
        termios start = terminal.settings();
        if (!isig) {
            start.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        }
        ::tcsetattr(terminal.slave, TCSANOW, &start);
        const auto interrupt_before = disposition(SIGINT);
        const auto quit_before = disposition(SIGQUIT);

        pc::reset_headless();
        pc::posix::host_state().terminal = ::ttyname(terminal.slave);
        pc::boot();
        const pc::dos::FarAddress int1b = pc::dos::get_vector(0x1B);
        const pc::dos::FarAddress int23 = pc::dos::get_vector(0x23);
        console::screen_open();
        EXPECT_EQ(terminal.settings().c_lflag & ISIG, 0u);
        EXPECT_NE(pc::dos::get_vector(0x1B), int1b);
        EXPECT_EQ(pc::dos::get_vector(0x23), pc::dos::address_of(console::break_handler));
        // Both signals arrive and nothing happens: the test goes on.
        ::raise(SIGINT);
        ::raise(SIGQUIT);
        EXPECT_EQ(console::guard_state().saved_break_check, isig ? 1 : 0);
        console::screen_close();

        EXPECT_EQ(pc::dos::get_vector(0x1B), int1b);
        EXPECT_EQ(pc::dos::get_vector(0x23), int23);
        EXPECT_TRUE(same_disposition(disposition(SIGINT), interrupt_before)) << isig;
        EXPECT_TRUE(same_disposition(disposition(SIGQUIT), quit_before)) << isig;
        const termios after = terminal.settings();
        EXPECT_EQ(after.c_lflag, start.c_lflag) << isig;
        EXPECT_EQ(after.c_iflag, start.c_iflag) << isig;
        EXPECT_EQ(after.c_oflag, start.c_oflag) << isig;
        pc::reset_headless();
    }
}

} // namespace
