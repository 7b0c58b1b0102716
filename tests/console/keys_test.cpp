// read_key over a scripted BIOS keyboard buffer.

#include <gtest/gtest.h>

#include <cstdint>

#include "console/keys.hpp"
#include "pc/boot.hpp"
#include "pc/keyboard.hpp"
#include "pc/machine.hpp"

namespace {

TEST(ReadKey, KeyCodeRules) {
    struct Case {
        const char* name;
        std::uint16_t word;
        console::KeyCode key;
    };
    // A non-zero low byte is the key code itself. With a zero low byte, the scan code in the high
    // byte is returned with bit 7 set: 0x4800 gives 0x48 | 0x80 = 0xC8, while 0x8400 already has
    // the bit and stays 0x84. The all-zero word is the exception and gives 0xFF. Codes are not
    // unique: Up and Alt+keypad 200 both give 0xC8.
    const Case cases[] = {
        {"Escape", 0x011B, 0x1B},
        {"digit 5", 0x0635, 0x35},
        {"Up arrow", 0x4800, 0xC8},
        {"Page Down", 0x5100, 0xD1},
        {"character 0xE0 with the scan code of Up", 0x48E0, 0xE0},
        {"a zero keystroke", 0x0000, 0xFF},
        {"Ctrl+Page Up keeps its scan code", 0x8400, 0x84},
        {"Ctrl-C", 0x2E03, 0x03},
        {"F1", 0x3B00, 0xBB},
        {"F10", 0x4400, 0xC4},
        {"Alt+keypad 200", 0x00C8, 0xC8},
    };
    for (const Case& c : cases) {
        pc::reset_headless();
        ASSERT_TRUE(pc::keyboard_push(pc::machine().keyboard, c.word));
        // Asking must not consume the key, since the read that follows still has to return it.
        EXPECT_EQ(console::key_ready(), 1) << c.name;
        EXPECT_EQ(console::read_key(), c.key) << c.name;
        EXPECT_EQ(console::key_ready(), 0) << c.name;
    }
}

TEST(ReadKey, TypedAheadComeOneAtATimeInOrder) {
    pc::reset_headless();
    for (const std::uint16_t word : {0x5100, 0x4F00, 0x0231, 0x011B}) {
        ASSERT_TRUE(pc::keyboard_push(pc::machine().keyboard, word));
    }
    EXPECT_EQ(console::read_key(), 0xD1);
    EXPECT_EQ(console::read_key(), 0xCF);
    EXPECT_EQ(console::read_key(), 0x31);
    EXPECT_EQ(console::read_key(), 0x1B);
}

TEST(BiosKeyboard, BufferHoldsSixteenAndRefusesMore) {
    pc::Keyboard keyboard;
    for (std::uint16_t i = 1; i <= pc::keyboard_buffer_keys; ++i) {
        ASSERT_TRUE(pc::keyboard_push(keyboard, i));
    }
    // The refused 99 must leave the buffer untouched; the pops below would expose it.
    EXPECT_FALSE(pc::keyboard_push(keyboard, 99));
    EXPECT_EQ(pc::keyboard_pop(keyboard), 1);
    // One pop frees exactly one place, so 17 goes in behind 2 to 16.
    EXPECT_TRUE(pc::keyboard_push(keyboard, 17));
    for (std::uint16_t i = 2; i <= 17; ++i) {
        EXPECT_EQ(pc::keyboard_pop(keyboard), i);
    }
}

// Keys decoded past a full buffer wait in the host's queue: they fill the
// buffer in order as it empties.
TEST(BiosKeyboard, QueuedKeysFillInOrder) {
    pc::KeyQueue queue = {0x4D00, 0x4D00, 0x011B, 0x4B00};

    pc::Keyboard keyboard;
    // Stops at 15 keys, one short of full, so that the first fill has room for a single key.
    for (std::uint16_t i = 1; i < pc::keyboard_buffer_keys; ++i) {
        ASSERT_TRUE(pc::keyboard_push(keyboard, i));
    }
    pc::keyboard_fill(keyboard, queue);
    // Only one of the two equal 0x4D00 keys has moved; repeats are not merged.
    EXPECT_EQ(queue, (pc::KeyQueue{0x4D00, 0x011B, 0x4B00}));
    EXPECT_EQ(pc::keyboard_pop(keyboard), 1);
    pc::keyboard_fill(keyboard, queue);
    EXPECT_EQ(queue, (pc::KeyQueue{0x011B, 0x4B00}));
}

} // namespace
