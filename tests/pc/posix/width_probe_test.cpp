// The probe of how wide a terminal draws glyphs of ambiguous width: the
// answer is found among typed bytes and taken out of them, and only the
// answer for the probe's row counts.

#include "pc/posix/width_probe.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/posix/key_decoder.hpp"

namespace {

TEST(WidthProbe, WritesTwoAmbiguousGlyphsOnItsRowThenAsks) {
    EXPECT_EQ(pc::posix::width_probe("\x1b[6n"), "\x1b[2;1H\u2500\u03b1\x1b[6n");
}

TEST(WidthProbe, TakesTheAnswerAndLeavesTheTypedBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        int column;       // 0: no answer
        std::string left; // what stays for the key decoder
    };
    const Case cases[] = {
        {"alone", "\x1b[2;3R", 3, ""},
        {"among keys", "ab\x1b[2;5Rcd", 5, "abcd"},
        {"after an Escape", "\x1b\x1b[2;5R\x1b", 5, "\x1b\x1b"},
        {"after a key sequence", "\x1b[B\x1b[2;3R", 3, "\x1b[B"},
        // Shift-F3 reads as an answer on row 1, which the probe never asks.
        {"shift F3", "\x1b[1;2R", 0, "\x1b[1;2R"},
        {"after shift F3", "\x1b[1;2R\x1b[2;4R", 4, "\x1b[1;2R"},
        {"unfinished", "\x1b[2;", 0, "\x1b[2;"},
        {"no column", "\x1b[2R", 0, "\x1b[2R"},
        {"too long a number", "\x1b[2;123456R", 0, "\x1b[2;123456R"},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(pc::posix::take_cursor_report(bytes), c.column) << c.name;
        EXPECT_EQ(bytes, c.left) << c.name;
    }
}

TEST(WidthProbe, WideWhenTheGlyphsTookMoreThanACellEach) {
    EXPECT_FALSE(pc::posix::drawn_wide(0)); // no answer
    EXPECT_FALSE(pc::posix::drawn_wide(3));
    EXPECT_TRUE(pc::posix::drawn_wide(4)); // one of the two drawn wide
    EXPECT_TRUE(pc::posix::drawn_wide(5));
}

// An answer that comes after the wait reaches the key decoder, which makes
// no key of it, whole or split.
TEST(WidthProbe, ALateAnswerIsNoKey) {
    pc::posix::KeyDecoder decoder = pc::posix::make_key_decoder({});
    std::vector<std::uint16_t> words;
    pc::posix::decode_keys(decoder, "\x1b[2;5R", 0, words);
    pc::posix::decode_keys(decoder, "\x1b[2;", 10, words);
    pc::posix::decode_keys(decoder, "3R", 12, words);
    pc::posix::decode_expire(decoder, 100, words);
    EXPECT_EQ(words, std::vector<std::uint16_t>{});
}

} // namespace
