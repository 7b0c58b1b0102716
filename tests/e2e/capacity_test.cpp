// The viewer at the edges of what a system can count and hold: a file
// larger than 32 bits can count, and an address space that runs out. A
// 32-bit build must show what a 64-bit one does.

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "e2e/e2e.hpp"

namespace {

using namespace glancer_e2e;

// The most lines the viewer holds, and the line End puts at the top then
// (the last one on the twelfth text row).
constexpr int line_limit = 16249;
constexpr int top_at_end = line_limit - 11;
// Lines in the files here: more than the viewer holds.
constexpr int lines_written = 16300;
// The longest line held whole.
constexpr int longest_line = 498;

// Text row r (0-based) of the screen, without its trailing blanks.
std::string body(PtySession& session, int r) {
    std::string text = session.screen().row_text(r + 1);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Types a key and waits for the whole answer.
void key(PtySession& session, std::string_view bytes) {
    const std::size_t before = session.output_size();
    session.send(bytes);
    ASSERT_TRUE(session.wait_response(before)) << "no answer to the key";
}

// Reads a field of /proc/PID/status, in kilobytes; -1 when there is none.
long status_kb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// The viewer started with its address space bound to `kb` kilobytes, as
// `ulimit -v` binds it.
std::vector<std::string> bound_to(long kb, const std::string& file) {
    return {"/bin/sh", "-c", "ulimit -v " + std::to_string(kb) + " && exec \"$0\" \"$1\"", binary,
            file};
}

// Screens of a 32-bit build past 4 GiB: the line store counts lines, never
// bytes, so a file of that size opens and shows what a small one of the
// same lines does. The file is the lines and then a hole: it takes only the
// lines' room on the disk.
TEST(Capacity, AFilePastFourGiBShowsAsASmallOneDoes) {
    TempDir dir;
    const std::string path = dir.path() + "/huge.txt";
    glancer_test::write_lines_file(path, lines_written, 40);
    constexpr off_t past_four_gib = (off_t{1} << 32) + 4096;
    ASSERT_EQ(::truncate(path.c_str(), past_four_gib), 0);

    PtySession session({binary, path});
    ASSERT_TRUE(wait_ready(session));
    EXPECT_EQ(line_field(session), "1");
    EXPECT_EQ(body(session, 0), glancer_test::sample_line(1, 40));
    // Digit 9 goes to nine tenths of the lines held: 16,249 * 9 / 10 + 1.
    key(session, "9");
    EXPECT_EQ(line_field(session), "14625");
    EXPECT_EQ(body(session, 0), glancer_test::sample_line(14625, 40));
    // End: the last line held on the twelfth row, nothing below it.
    key(session, end);
    EXPECT_EQ(line_field(session), std::to_string(top_at_end));
    EXPECT_EQ(body(session, 11), glancer_test::sample_line(line_limit, 40));
    EXPECT_EQ(body(session, 12), "");
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
}

// A bound on the address space binds the emulator, which reserves the
// guest's whole address space for itself, and the sanitizers, which reserve
// far more than any bound here for their shadow memory: neither leaves the
// program's own need to be measured.
bool address_space_is_the_programs() {
#if GLANCER_EMULATED || defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

// The address-space bound in kilobytes that a viewer showing a one-line
// file has used at its peak; -1 when it cannot be read.
long one_line_file_peak_kb(TempDir& dir) {
    PtySession session({binary, dir.write("small.txt", "one line\r\n")});
    if (!wait_ready(session)) {
        return -1;
    }
    const long peak = status_kb(session.pid(), "VmPeak");
    session.send(escape);
    return session.wait_exit() == 0 ? peak : -1;
}

// The largest file the viewer holds (16,249 lines of 498 characters, each
// line's block 499 bytes) loads whole, and needs no more address space than
// a one-line file: the far heap's first chunk takes every line. Where the
// address space is the program's own, it runs bound to that.
TEST(Capacity, TheLargestFileLoadsInTheRoomOfAOneLineFile) {
    TempDir dir;
    const std::string largest = dir.path() + "/largest.txt";
    glancer_test::write_lines_file(largest, lines_written, longest_line);
    std::vector<std::string> command = {binary, largest};
    if (address_space_is_the_programs()) {
        const long peak_kb = one_line_file_peak_kb(dir);
        ASSERT_GT(peak_kb, 0);
        // A margin for what the C library takes as it goes.
        command = bound_to(peak_kb + 2048, largest);
    }
    PtySession session(command);
    ASSERT_TRUE(session.wait_for_text("GLANCER Utility", std::chrono::seconds(20)));
    ASSERT_TRUE(session.wait_idle(std::chrono::seconds(20)));
    key(session, end);
    EXPECT_EQ(line_field(session), std::to_string(top_at_end));
    EXPECT_EQ(body(session, 11), glancer_test::sample_line(line_limit, longest_line).substr(0, 80));
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
}

// With less address space than the far heap's first chunk, of which the
// line table is the first block, the table cannot be had: the viewer says
// so as it does when the heap is short, waits for a key and gives the
// terminal back.
TEST(Capacity, AnAddressSpaceTooSmallForTheLineTableSaysFileTooLarge) {
    if (!address_space_is_the_programs()) {
        GTEST_SKIP() << "the address space is the emulator's or the sanitizer's";
    }
    TempDir dir;
    const long peak_kb = one_line_file_peak_kb(dir);
    ASSERT_GT(peak_kb, 0);
    constexpr long far_chunk_kb = 16 * 1024;
    PtySession session(bound_to(peak_kb - far_chunk_kb, dir.write("view.txt", "text\r\n")));
    const termios before = session.initial_settings();
    ASSERT_TRUE(session.wait_for_text("Press any key."));
    ASSERT_TRUE(session.wait_idle());
    EXPECT_EQ(session.screen().row_text(0).substr(0, 15), "File too large!");
    session.send("k");
    EXPECT_EQ(session.wait_exit(), 1);
    expect_given_back(session);
    expect_same_settings(before, session.terminal_settings());
}

} // namespace
