// The text-mode stream and the line store, on small fixture files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/machine.hpp"
#include "support/pty_session.hpp"
#include "support/sample_files.hpp"
#include "viewer/line_store.hpp"

namespace {

using glancer_test::TempDir;

// The stream buffer the tests use, so that a CR LF pair can fall across
// two fills.
constexpr std::size_t small_buffer = 512;

struct Loaded {
    // Copies of the texts, so they stay valid after the far blocks are released.
    std::vector<std::string> lines;
    std::size_t blocks_left = 0; // far blocks still in use after release
};

// Loads a file's bytes through the line store and releases them again;
// with first_call, in two calls: that many lines, then the rest.
Loaded load(const std::string& bytes, std::size_t buffer_bytes = small_buffer,
            std::size_t budget = SIZE_MAX, std::int16_t first_call = INT16_MAX) {
    pc::reset_headless();
    TempDir dir;
    const std::string path = dir.write("file.txt", bytes);
    pc::dos::TextStream* file = pc::dos::open_text(path.c_str(), buffer_bytes);
    EXPECT_NE(file, nullptr);
    // Allocated before the budget is set, so that a small budget is left entirely to the lines: 15
    // bytes hold three lines of 5 bytes.
    viewer::LineTable table{pc::dos::far_malloc(viewer::line_table_bytes)};
    EXPECT_TRUE(table.block);
    pc::dos::set_far_heap_budget(budget);
    char buffer[viewer::line_buffer_bytes];
    std::int16_t count = viewer::load_lines(*file, table, buffer, 0, first_call);
    EXPECT_LE(count, first_call);
    // Fewer lines than asked for means loading has already ended. With the default of 32767 this
    // is never equal, as the line limit is 16249, so one call does it all.
    if (count == first_call) {
        // The count passed in is the first free slot, and the result is the new total, not the
        // number of lines added.
        count = viewer::load_lines(*file, table, buffer, count);
    }
    Loaded result;
    for (std::int16_t i = 0; i < count; ++i) {
        result.lines.emplace_back(viewer::line_text(table, i));
    }
    viewer::release_lines(table, count);
    // Read after the release, so it counts the table block too if that was left behind.
    result.blocks_left = pc::dos::far_blocks_in_use();
    pc::dos::close_text(file);
    return result;
}

using Lines = std::vector<std::string>;

TEST(LineStore, TextModeTranslation) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    // The literal is split after \x1A because the hex escape would otherwise take the letters
    // "abc" as further digits. The zero byte case gives its length, 9, since a plain literal would
    // end at the zero.
    const Case cases[] = {
        {"empty file", "", {}},
        {"Ctrl-Z first",
         "\x1A"
         "abc\r\n",
         {}},
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"bare LF", "one\ntwo\n", {"one", "two"}},
        {"lone CR stays", "a\rb\r\nc\r", {"a\rb", "c\r"}},
        {"Ctrl-Z in the middle", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
        {"CR before Ctrl-Z", "ab\r\x1A", {"ab\r"}},
        {"one empty line", "\r\n", {""}},
        {"last line without line end", "one\r\ntwo", {"one", "two"}},
        {"one character, no line end", "x", {"x"}},
        {"zero byte held as blank", std::string("ab\0cd\r\nef", 9), {"ab cd", "ef"}},
        {"bytes kept as they are",
         "\x01\x10\x11\x7F\x80\xFF\t\x1B[2J\r\n",
         {"\x01\x10\x11\x7F\x80\xFF\t\x1B[2J"}},
    };
    for (const Case& c : cases) {
        const Loaded loaded = load(c.bytes);
        EXPECT_EQ(loaded.lines, c.lines) << c.name;
        EXPECT_EQ(loaded.blocks_left, 0u) << c.name;
    }
}

TEST(LineStore, CrLfSplitBetweenTwoFills) {
    // The raw buffer holds 511 bytes: put the CR at the last one, the LF at
    // the first byte of the next fill; then the same around many positions.
    for (std::size_t first = 500; first < 530; ++first) {
        const std::string a(first, 'a');
        // The break after 400 characters keeps both parts below 499, so no line is cut into
        // pieces. The second CR is at byte first + 2, counted from 0: with first = 508 it is byte
        // 510, the last of the first fill.
        const Loaded loaded = load(a.substr(0, 400) + "\r\n" + a.substr(400) + "\r\nz\r\n");
        ASSERT_EQ(loaded.lines, (Lines{a.substr(0, 400), a.substr(400), "z"})) << first;
    }
    const std::string pair_at_edge = std::string(510, 'x') + "\r\n" + "next\r\n";
    // The 510 characters put the CR on the last byte of the fill, but they exceed one piece, so
    // they come back as 499 and 11.
    EXPECT_EQ(load(pair_at_edge).lines,
              (Lines{std::string(499, 'x'), std::string(11, 'x'), "next"}));
}

TEST(LineStore, LongLinesInPiecesOf499) {
    const std::string c498(498, 'a');
    const std::string c499(499, 'b');
    const std::string c500(500, 'c');
    const std::string c998(998, 'd');
    EXPECT_EQ(load(c498 + "\r\n" + "end\r\n").lines, (Lines{c498, "end"}));
    // A line of exactly 499 characters must not leave an empty piece behind when its line end is
    // read; the same holds for 998, which gives two full pieces and no third.
    EXPECT_EQ(load(c499 + "\r\n" + "end\r\n").lines, (Lines{c499, "end"}));
    EXPECT_EQ(load(c500 + "\r\n" + "end\r\n").lines, (Lines{c500.substr(0, 499), "c", "end"}));
    EXPECT_EQ(load(c998 + "\r\n" + "end\r\n").lines,
              (Lines{c998.substr(0, 499), c998.substr(499), "end"}));
    EXPECT_EQ(load(c499).lines, (Lines{c499}));
    EXPECT_EQ(load(c998 + "\n").lines, (Lines{c998.substr(0, 499), c998.substr(499)}));
}

TEST(LineStore, LineLimitFromTheTableSize) {
    EXPECT_EQ(viewer::line_limit(), 16249);
    // Uses the default stream buffer, as the small one serves only to place bytes at a fill edge.
    const Loaded at_limit =
        load(glancer_test::lines_file(16249, 3), pc::dos::default_stream_buffer_bytes);
    ASSERT_EQ(at_limit.lines.size(), 16249u);
    EXPECT_EQ(at_limit.lines.back(), glancer_test::sample_line(16249, 3));
    const Loaded over =
        load(glancer_test::lines_file(16300, 3), pc::dos::default_stream_buffer_bytes);
    // The last 51 lines of the file are dropped without an error, and the last one kept is number
    // 16249, so no earlier slot is overwritten.
    ASSERT_EQ(over.lines.size(), 16249u);
    EXPECT_EQ(over.lines.back(), glancer_test::sample_line(16249, 3));
    EXPECT_EQ(over.blocks_left, 0u);
}

TEST(LineStore, ASecondCallGoesOnWhereTheFirstStopped) {
    const std::string c500(500, 'c');
    const std::string at_fill_edge = std::string(510, 'x') + "\r\n" + "next\r\n";
    const std::string lines = glancer_test::lines_file(40, 30);
    const std::string ctrl_z = "one\r\ntwo\r\nthr\x1A"
                               "ee\r\nfour\r\n";
    // Loads as five lines: 499 characters, "c", 499 characters, "c" and "end". Stopping after one
    // line leaves the stream inside a long line, and the second call has to begin with the
    // leftover "c".
    const std::string pieces = c500 + "\r\n" + c500 + "\n" + "end";
    for (const std::string* bytes : {&at_fill_edge, &lines, &ctrl_z, &pieces}) {
        const Lines whole = load(*bytes).lines;
        // The small numbers stop inside the files. 40 takes all of the 40-line file, so the second
        // call must add nothing, and 41 is never reached. With the Ctrl-Z text, 3 stops at "thr",
        // and the second call must not read on to "ee".
        for (const std::int16_t first : {1, 2, 3, 23, 40, 41}) {
            const Loaded twice = load(*bytes, small_buffer, SIZE_MAX, first);
            EXPECT_EQ(twice.lines, whole) << first;
            EXPECT_EQ(twice.blocks_left, 0u) << first;
        }
    }
    // Stopped exactly at the line limit: the second call keeps no more.
    const std::string over = glancer_test::lines_file(16300, 3);
    for (const std::int16_t first : {23, 16248, 16249}) {
        const Loaded twice = load(over, pc::dos::default_stream_buffer_bytes, SIZE_MAX, first);
        ASSERT_EQ(twice.lines.size(), 16249u) << first;
        EXPECT_EQ(twice.lines.back(), glancer_test::sample_line(16249, 3)) << first;
    }
}

TEST(LineStore, RefusedLineBlockEndsLoadingWithTheLinesBefore) {
    // Each line "NNNN" takes 5 bytes of the heap; room for three.
    const Loaded loaded = load("aaaa\r\nbbbb\r\ncccc\r\ndddd\r\neeee\r\n", small_buffer, 15);
    EXPECT_EQ(loaded.lines, (Lines{"aaaa", "bbbb", "cccc"}));
    EXPECT_EQ(loaded.blocks_left, 0u);
}

TEST(TextStream, DirectoryAndMissingFileCannotBeOpened) {
    pc::reset_headless();
    TempDir dir;
    EXPECT_EQ(pc::dos::open_text(dir.path().c_str()), nullptr);
    EXPECT_EQ(pc::dos::open_text((dir.path() + "/missing").c_str()), nullptr);
}

TEST(FarHeap, RequestsAboveTheLargestBlockAndOverBudgetGiveNull) {
    pc::reset_headless();
    EXPECT_FALSE(pc::dos::far_malloc(pc::dos::far_heap_max_request + 1));
    const pc::dos::FarPointer largest = pc::dos::far_malloc(pc::dos::far_heap_max_request);
    EXPECT_TRUE(largest);
    // Set while the largest block is still held; that block stays valid and is freed as usual
    // below.
    pc::dos::set_far_heap_budget(64999);
    EXPECT_FALSE(pc::dos::far_malloc(65000));
    pc::dos::far_free(largest);
    // Refused requests must not be counted as blocks: only the one successful request had to be
    // freed.
    EXPECT_EQ(pc::dos::far_blocks_in_use(), 0u);
}

} // namespace
