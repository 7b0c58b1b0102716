// Key records read from the console: a held key that the console reports
// once with a repeat count gives that many keystrokes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <windows.h>

#include "pc/windows/host_state.hpp"
#include "pc/windows/input.hpp"

namespace {

// A key-down record of the Down arrow, repeated `repeat` times.
INPUT_RECORD down_arrow(WORD repeat, bool down = true) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = repeat;
    record.Event.KeyEvent.wVirtualKeyCode = VK_DOWN;
    record.Event.KeyEvent.wVirtualScanCode = 0x50;
    record.Event.KeyEvent.dwControlKeyState = ENHANCED_KEY;
    return record;
}

// The console's input, opened for writing records as well as reading them;
// invalid when the process has no console.
HANDLE console_input() {
    return CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(WindowsInput, ARepeatCountGivesThatManyKeystrokes) {
    const HANDLE input = console_input();
    if (input == INVALID_HANDLE_VALUE) {
        // Run on a terminal (windows_console_input), the tests have one.
        if (std::getenv("GLANCER_CONSOLE_REQUIRED") != nullptr) {
            FAIL() << "no console";
        }
        GTEST_SKIP() << "no console to write records into";
    }
    FlushConsoleInputBuffer(input);
    // Released keys give nothing; a count of 0 is taken as one press.
    const INPUT_RECORD records[] = {down_arrow(3), down_arrow(1, false), down_arrow(0),
                                    down_arrow(2)};
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(input, records, 4, &written));
    ASSERT_EQ(written, 4u);
    pc::windows::HostState h;
    h.input = input;
    pc::KeyQueue typed;
    pc::windows::read_console_input(h, typed);
    const std::vector<std::uint16_t> words(typed.begin(), typed.end());
    EXPECT_EQ(words, std::vector<std::uint16_t>(6, 0x5000));
    CloseHandle(input);
}

} // namespace
