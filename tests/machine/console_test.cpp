// The console's rules, run against a host that only keeps a log: when the
// console is taken, shown, waited on and given back, where typed keys go,
// and when a break key's routine runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/stand_in_host.hpp"
#include "pc/bios.hpp"
#include "pc/boot.hpp"
#include "pc/console.hpp"
#include "pc/dos.hpp"
#include "pc/machine.hpp"

namespace {

using Calls = std::vector<std::string>;

// A fresh machine booted on the stand-in, with or without a console.
void boot_on_stand_in(bool console = true) {
    // The order matters: the reset replaces the whole host record, so the console flag is set
    // after it, and the boot comes last because it leaves the address of its break events in that
    // record, where a later reset would put null.
    pc::reset_headless();
    stand_in::reset();
    stand_in::host().console = console;
    pc::boot();
}

// A break routine that counts its runs.
int routine_runs = 0;
void count_run() {
    ++routine_runs;
}

// Keys typed: the Down arrow n times.
std::vector<std::uint16_t> downs(std::size_t n) {
    return std::vector<std::uint16_t>(n, pc::keystroke(0x50, 0));
}

// Three calls reach the host: the poll logs a look without the word console, the first touch takes
// the console, and the first giving back returns it. Repeating either logs nothing, and after the
// giving back a touch, a showing and a wait leave the log as it was.
TEST(ConsoleRules, TakenOnceOnTheFirstTouchAndNeverAgainAfterGivingBack) {
    boot_on_stand_in();
    pc::idle();       // not taken: no wait, nothing shown
    pc::poll_input(); // not taken: the look leaves the console alone
    pc::touched_video();
    pc::touched_video();
    EXPECT_TRUE(pc::console_taken());
    pc::give_back_console();
    pc::give_back_console();
    pc::touched_video();
    pc::present_drawn();
    pc::idle();
    EXPECT_FALSE(pc::console_taken());
    EXPECT_EQ(stand_in::host().calls, (Calls{"look", "take", "give back"}));
}

TEST(ConsoleRules, WithoutAConsoleNothingIsTakenShownOrWaitedFor) {
    boot_on_stand_in(false);
    pc::touched_video();
    pc::present_drawn();
    pc::idle();
    pc::give_back_console();
    EXPECT_FALSE(pc::console_taken());
    EXPECT_EQ(stand_in::host().calls, (Calls{}));
}

TEST(ConsoleRules, EveryWaitAndLookShowsTheScreenFirst) {
    struct Case {
        const char* name;
        std::function<void()> call;
        Calls expected;
    };
    // The wording follows the arguments of the host's wait_for_input: wait or look for its last
    // one, console when the console is included, and file=5 for a descriptor that is not negative.
    const std::vector<Case> cases = {
        {"idle", [] { pc::idle(); }, {"show bells=0", "wait console"}},
        {"poll", [] { pc::poll_input(); }, {"show bells=0", "look console"}},
        {"file", [] { pc::wait_for_file(5); }, {"show bells=0", "wait console file=5"}},
        {"stdin", [] { pc::wait_for_stdin(-1); }, {"show bells=0", "stdin"}},
        {"stdin with a Ctrl-C routine",
         [] {
             pc::set_break_routine(pc::dos::ctrl_c_vector, count_run);
             pc::wait_for_stdin(-1);
         },
         {"break 35 caught", "show bells=0", "stdin taking Ctrl-C"}},
        {"peek",
         [] {
             std::uint16_t word = 0;
             pc::bios_peek_key(word);
         },
         {"show bells=0", "look console"}},
    };
    for (const Case& c : cases) {
        boot_on_stand_in();
        // The touch takes the console, without which idle would not wait; clearing the log then
        // drops that take, so the list compared holds only what the call caused.
        pc::touched_video();
        stand_in::host().calls.clear();
        c.call();
        EXPECT_EQ(stand_in::host().calls, c.expected) << c.name;
    }
}

TEST(ConsoleRules, AFileReadyAtOnceIsNotWaitedFor) {
    boot_on_stand_in();
    pc::touched_video();
    stand_in::host().file_ready = true;
    stand_in::host().calls.clear();
    EXPECT_TRUE(pc::wait_for_file(5));
    // Now the wait is made, and as nothing in it makes the file ready, the answer is still false.
    stand_in::host().file_ready = false;
    EXPECT_FALSE(pc::wait_for_file(5));
    EXPECT_EQ(stand_in::host().calls,
              (Calls{"show bells=0", "show bells=0", "wait console file=5"}));
}

TEST(ConsoleRules, BellsAreRungByOneShowingAndNotAgain) {
    boot_on_stand_in();
    pc::touched_video().pending_bells = 2;
    pc::present_drawn();
    pc::touched_video();
    pc::present_drawn();
    // Nothing is presented after this bell, so giving the console back has to bring the count to
    // zero by itself, with no further showing expected.
    pc::touched_video().pending_bells = 1;
    pc::give_back_console();
    EXPECT_EQ(pc::machine().video.pending_bells, 0u);
    EXPECT_EQ(stand_in::host().calls, (Calls{"take", "show bells=2", "show bells=0", "give back"}));
}

TEST(ConsoleRules, TypedKeysFillTheBufferAndTheRestWaitsInOrder) {
    boot_on_stand_in();
    pc::touched_video();
    std::vector<std::uint16_t> typed = downs(pc::keyboard_buffer_keys + 2);
    typed.push_back(pc::escape_keystroke);
    typed.push_back(pc::keystroke(0x48, 0)); // Up, after the Escape
    // The single inner list is handed over whole by the first wait. With N for the buffer's
    // capacity, N + 4 keys come at once: N Downs fill the buffer, and two Downs, the Escape and
    // the Up wait behind it.
    stand_in::host().typed = {typed};
    pc::idle();
    pc::Keyboard& keyboard = pc::machine().keyboard;
    EXPECT_EQ(keyboard.count, pc::keyboard_buffer_keys);
    // The Escape is taken out of those waiting; the keys around it stay.
    EXPECT_TRUE(pc::take_queued_escape());
    EXPECT_FALSE(pc::take_queued_escape());
    // This reads two keys more than the buffer holds, so the last Downs must come from those
    // waiting, ahead of the Up.
    for (std::size_t i = 0; i < pc::keyboard_buffer_keys + 2; ++i) {
        EXPECT_EQ(pc::bios_read_key(), pc::keystroke(0x50, 0)) << i;
    }
    EXPECT_EQ(pc::bios_read_key(), pc::keystroke(0x48, 0));
    // Every key after the first wait came from those waiting: no other wait.
    EXPECT_EQ(stand_in::host().calls, (Calls{"take", "show bells=0", "wait console"}));
}

TEST(ConsoleRules, ABreakKeyRunsItsRoutineOnceAfterTheWaitItEnded) {
    struct Case {
        const char* name;
        std::uint8_t vector;
        std::function<void()> wait;
    };
    const std::vector<Case> cases = {
        {"Ctrl-C in idle", pc::dos::ctrl_c_vector, [] { pc::idle(); }},
        {"Ctrl-Break in idle", pc::dos::ctrl_break_vector, [] { pc::idle(); }},
        {"Ctrl-C in a file's wait", pc::dos::ctrl_c_vector, [] { pc::wait_for_file(5); }},
        {"Ctrl-C in the stdin status", pc::dos::ctrl_c_vector, [] { pc::wait_for_stdin(-1); }},
    };
    for (const Case& c : cases) {
        boot_on_stand_in();
        pc::touched_video();
        pc::set_break_routine(c.vector, count_run);
        routine_runs = 0;
        const bool interrupt = c.vector == pc::dos::ctrl_c_vector;
        // Starting from -1 lets the check for 0 also prove that the hook ran during the wait.
        int runs_in_wait = -1;
        stand_in::host().during_wait = [&] {
            runs_in_wait = routine_runs;
            pc::BreakEvents& breaks = *stand_in::host().breaks;
            (interrupt ? breaks.interrupt : breaks.quit) = true;
        };
        c.wait();
        EXPECT_EQ(runs_in_wait, 0) << c.name << ": the routine ran inside the host";
        EXPECT_EQ(routine_runs, 1) << c.name;
        // The hook refers to this turn's locals, and left in place it would raise the flag again
        // in the look below, causing a second run.
        stand_in::host().during_wait = nullptr;
        pc::present_drawn();
        pc::poll_input();
        EXPECT_EQ(routine_runs, 1) << c.name << ": one key, one run";
    }
}

TEST(ConsoleRules, ABreakKeyWithoutARoutineIsLeftToTheHost) {
    boot_on_stand_in();
    pc::set_break_routine(pc::dos::ctrl_c_vector, count_run);
    pc::set_break_routine(pc::dos::ctrl_c_vector, nullptr);
    // The other vector keeps its routine, so a Ctrl-C passed to the wrong one would show up as a
    // run.
    pc::set_break_routine(pc::dos::ctrl_break_vector, count_run);
    routine_runs = 0;
    stand_in::host().breaks->interrupt = true;
    pc::poll_input();
    EXPECT_EQ(routine_runs, 0);
    EXPECT_EQ(stand_in::host().calls,
              (Calls{"break 35 caught", "break 35 as found", "break 27 caught", "look"}));
}

} // namespace
