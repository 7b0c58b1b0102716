// Faults of the system that a real file cannot show: reads that fail, are
// interrupted or come back short, memory that cannot be mapped, and a signal
// at the one moment of the start when only Ctrl-C has been turned off.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console/guard.hpp"

#include "faults/scripted_system.hpp"
#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/machine.hpp"
#include "pc/posix/host_state.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_checks.hpp"
#include "viewer/line_store.hpp"

namespace {

using glancer_test::ReadFault;
using glancer_test::scripted_faults;
using glancer_test::TempDir;

// A stream buffer small enough that the fixtures take several fills.
constexpr std::size_t small_buffer = 8;

const std::string fixture = "one\r\ntwo\r\nthree\r\nfour\r\n";
const std::vector<std::string> fixture_lines = {"one", "two", "three", "four"};

struct Loaded {
    std::vector<std::string> lines; // the lines the store holds
    std::size_t reads_made = 0;     // reads of the file, faults included
};

// Loads bytes through the line store with the file's reads following script.
Loaded load_with(const std::string& bytes, std::deque<ReadFault> script, std::size_t buffer_bytes) {
    pc::reset_headless();
    TempDir dir;
    const std::string path = dir.write("file.txt", bytes);
    pc::dos::TextStream* file = pc::dos::open_text(path.c_str(), buffer_bytes);
    EXPECT_NE(file, nullptr);
    scripted_faults().read_descriptor = scripted_faults().last_opened;
    scripted_faults().reads = std::move(script);
    scripted_faults().reads_made = 0;
    viewer::LineTable table{pc::dos::far_malloc(viewer::line_table_bytes)};
    char buffer[viewer::line_buffer_bytes];
    const std::int16_t count = viewer::load_lines(*file, table, buffer);
    Loaded result;
    for (std::int16_t n = 0; n < count; ++n) {
        result.lines.emplace_back(viewer::line_text(table, n));
    }
    // Asked again after the end, the stream reads no more.
    EXPECT_EQ(pc::dos::read_line(*file, buffer, sizeof buffer), 0u);
    result.reads_made = scripted_faults().reads_made;
    viewer::release_lines(table, count);
    scripted_faults() = {};
    pc::reset_headless();
    return result;
}

TEST(ReadFaults, AnErrorDropsThePartLineAndEndsTheDataAsItsEndDoes) {
    // The first read gives "one\r\ntwo\r\nth", then the file fails.
    const Loaded loaded = load_with(fixture, {{0, 12}, {EIO, 0}}, 64);
    EXPECT_EQ(loaded.lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(loaded.reads_made, 2u);
}

TEST(ReadFaults, AnErrorRightAfterACarriageReturnKeepsTheLinesBeforeIt) {
    // "one\r" ends the first fill: the CR is held back, and the error that
    // follows drops the line it began to end.
    const Loaded loaded = load_with(fixture, {{0, 4}, {EIO, 0}}, 64);
    EXPECT_EQ(loaded.lines, std::vector<std::string>{});
    const Loaded later = load_with(fixture, {{0, 9}, {EIO, 0}}, 64);
    EXPECT_EQ(later.lines, (std::vector<std::string>{"one"}));
}

TEST(ReadFaults, InterruptedAndShortReadsLoseNothing) {
    struct Case {
        const char* what;
        std::deque<ReadFault> script;
    };
    const std::vector<Case> cases = {
        {"interrupted first", {{EINTR, 0}}},
        {"interrupted between fills", {{0, 3}, {EINTR, 0}, {EINTR, 0}, {0, 2}}},
        {"one byte at a time, CR and LF apart",
         std::deque<ReadFault>(fixture.size() + 1, ReadFault{0, 1})},
        {"short, then interrupted", {{0, 4}, {EINTR, 0}, {0, 1}, {0, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load_with(fixture, c.script, small_buffer).lines, fixture_lines);
    }
}

TEST(MemoryFaults, NoAddressSpaceGivesNoBlockAndTheHeapRecovers) {
    pc::reset_headless();
    pc::dos::release_far_memory(); // no chunk left to give from
    scripted_faults().map_fails = true;
    EXPECT_FALSE(pc::dos::far_malloc(100));
    scripted_faults().map_fails = false;
    const pc::dos::FarPointer block = pc::dos::far_malloc(100);
    EXPECT_TRUE(block);
    pc::dos::far_free(block);
    pc::reset_headless();
}

TEST(StartFaults, ASignalRightAfterCtrlCIsTurnedOffStillGivesTheSettingsBack) {
    // The console's take-over turns the Ctrl-C signal off before it takes
    // the terminal; an ending signal in between must find its handler.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave_path = ::ptsname(master);
    const int slave = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    ASSERT_NE(before.c_lflag & ISIG, 0u);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        ::setenv("TERM", "xterm-256color", 1);
        scripted_faults().signal_after_isig_off = SIGTERM;
        pc::posix::host_state().terminal = slave_path;
        pc::boot();
        console::screen_open();
        ::_exit(0); // the signal ends the run before this
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    glancer_test::expect_same_settings(before, after);
    ::close(slave);
    ::close(master);
}

} // namespace
