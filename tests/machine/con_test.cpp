// CON's rules, run against a host that only keeps a log: when the console
// is taken, shown, rendered, waited on and given back, where typed keys go,
// and when a break key's routine runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/stand_in_host.hpp"
#include "pc/bios.hpp"
#include "pc/boot.hpp"
#include "pc/con.hpp"
#include "pc/dos.hpp"
#include "pc/machine.hpp"

namespace {

using Calls = std::vector<std::string>;

// A fresh machine booted on the stand-in, with or without a console.
void boot_on_stand_in(bool console = true) {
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

TEST(ConRules, TakenOnceOnTheFirstTouchAndNeverAgainAfterGivingBack) {
    boot_on_stand_in();
    pc::idle();       // not taken: no wait, nothing shown
    pc::poll_input(); // not taken: the look leaves the console alone
    pc::touched_video();
    pc::touched_video();
    EXPECT_TRUE(pc::con_taken());
    pc::give_back_con();
    pc::give_back_con();
    pc::touched_video();
    pc::show_when_no_key();
    pc::idle();
    EXPECT_FALSE(pc::con_taken());
    EXPECT_EQ(stand_in::host().calls, (Calls{"look", "take", "give back"}));
}

TEST(ConRules, WithoutAConsoleNothingIsTakenShownOrWaitedFor) {
    boot_on_stand_in(false);
    pc::touched_video();
    pc::show_when_no_key();
    pc::idle();
    pc::give_back_con();
    EXPECT_FALSE(pc::con_taken());
    EXPECT_EQ(stand_in::host().calls, (Calls{}));
}

// The screen is shown before each wait, and when a look at the keyboard
// finds no key; a key waiting holds the showing back, but for a file's wait
// or the standard input's: a key that waits there is one that the program
// cannot take yet.
TEST(ConRules, EveryWaitShowsTheScreenFirstAndAKeyTypedAheadHoldsItBack) {
    struct Case {
        const char* name;
        std::function<void()> call;
        Calls expected;
        Calls with_key_waiting;
    };
    const auto peek = [] {
        std::uint16_t word = 0;
        pc::bios_peek_key(word);
    };
    const std::vector<Case> cases = {
        {"idle", [] { pc::idle(); }, {"look console", "render bells=0", "wait console"}, {}},
        {"poll", [] { pc::poll_input(); }, {"look console"}, {"look console"}},
        {"peek", peek, {"look console", "render bells=0"}, {"look console"}},
        // The keys that wait in a file's wait are ones its data must decide.
        {"file",
         [] { pc::wait_for_file(5); },
         {"render bells=0", "wait console file=5"},
         {"render bells=0", "wait console file=5"}},
        {"stdin",
         [] { pc::wait_for_stdin(-1); },
         {"render bells=0", "stdin"},
         {"render bells=0", "stdin"}},
    };
    for (const Case& c : cases) {
        boot_on_stand_in();
        pc::touched_video();
        EXPECT_TRUE(pc::keyboard_push(pc::machine().keyboard, pc::keystroke(0x50, 0)));
        stand_in::host().calls.clear();
        c.call();
        EXPECT_EQ(stand_in::host().calls, c.with_key_waiting) << c.name << ", a key waiting";
    }
    for (const Case& c : cases) {
        boot_on_stand_in();
        pc::touched_video();
        stand_in::host().calls.clear();
        c.call();
        EXPECT_EQ(stand_in::host().calls, c.expected) << c.name;
    }
}

TEST(ConRules, AFileReadyAtOnceIsNotWaitedFor) {
    boot_on_stand_in();
    pc::touched_video();
    stand_in::host().file_ready = true;
    stand_in::host().calls.clear();
    EXPECT_TRUE(pc::wait_for_file(5));
    stand_in::host().file_ready = false;
    EXPECT_FALSE(pc::wait_for_file(5));
    // The second wait finds the video memory as it was shown: nothing is
    // rendered.
    EXPECT_EQ(stand_in::host().calls, (Calls{"render bells=0", "wait console file=5"}));
}

// Only a write to video memory, a bell, or the console's own asking makes a
// showing render.
TEST(ConRules, AShowingRendersOnlyWhatIsNew) {
    struct Case {
        const char* name;
        std::function<void()> between;
        bool rendered;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"the screen layer's touch", [] { pc::touched_video(); }, true},
        {"text at the cursor", [] { pc::write_con("x", 1); }, true},
        {"a bell alone", [] { pc::write_con("\a", 1); }, true},
        {"the console asks", [] { stand_in::host().render_due = true; }, true},
    };
    for (const Case& c : cases) {
        boot_on_stand_in();
        pc::touched_video();
        pc::show_when_no_key();
        stand_in::host().calls.clear();
        c.between();
        pc::show_when_no_key();
        EXPECT_EQ(stand_in::host().calls.size(), c.rendered ? 1u : 0u) << c.name;
    }
    // A bell alone is rung without marking the screen written.
    boot_on_stand_in();
    pc::touched_video();
    pc::show_when_no_key();
    pc::write_con("\a", 1);
    EXPECT_FALSE(pc::machine().video.changed);
}

TEST(ConRules, BellsAreRungByOneShowingAndNotAgain) {
    boot_on_stand_in();
    pc::touched_video().pending_bells = 2;
    pc::show_when_no_key();
    pc::touched_video();
    pc::show_when_no_key();
    pc::touched_video().pending_bells = 1;
    pc::give_back_con();
    EXPECT_EQ(pc::machine().video.pending_bells, 0u);
    EXPECT_EQ(stand_in::host().calls,
              (Calls{"take", "render bells=2", "render bells=0", "give back"}));
}

TEST(ConRules, TypedKeysFillTheBufferAndTheRestWaitsInOrder) {
    boot_on_stand_in();
    pc::touched_video();
    std::vector<std::uint16_t> typed = downs(pc::keyboard_buffer_keys + 2);
    typed.push_back(pc::escape_keystroke);
    typed.push_back(pc::keystroke(0x48, 0)); // Up, after the Escape
    stand_in::host().typed = {typed};
    pc::idle();
    pc::Keyboard& keyboard = pc::machine().keyboard;
    EXPECT_EQ(keyboard.count, pc::keyboard_buffer_keys);
    // The Escape behind the full buffer is seen, and stays in its place.
    EXPECT_TRUE(pc::escape_typed());
    for (std::size_t i = 0; i < pc::keyboard_buffer_keys + 2; ++i) {
        EXPECT_EQ(pc::bios_read_key(), pc::keystroke(0x50, 0)) << i;
    }
    EXPECT_TRUE(pc::escape_typed());
    EXPECT_EQ(pc::bios_read_key(), pc::escape_keystroke);
    EXPECT_FALSE(pc::escape_typed());
    EXPECT_EQ(pc::bios_read_key(), pc::keystroke(0x48, 0));
    // Every key came from the first look, before any showing or wait.
    EXPECT_EQ(stand_in::host().calls, (Calls{"take", "look console"}));
}

TEST(ConRules, ABreakKeyRunsItsRoutineOnceAfterTheWaitItEnded) {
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
        int runs_in_wait = -1;
        stand_in::host().during_wait = [&] {
            if (runs_in_wait < 0) {
                runs_in_wait = routine_runs;
                pc::BreakEvents& breaks = *stand_in::host().breaks;
                (interrupt ? breaks.interrupt : breaks.quit) = true;
            }
        };
        c.wait();
        EXPECT_EQ(runs_in_wait, 0) << c.name << ": the routine ran inside the host";
        EXPECT_EQ(routine_runs, 1) << c.name;
        stand_in::host().during_wait = nullptr;
        pc::show_when_no_key();
        pc::poll_input();
        EXPECT_EQ(routine_runs, 1) << c.name << ": one key, one run";
    }
}

// A break key recorded while the program worked runs its routine at the
// next showing, before the console is waited on, also when nothing is
// rendered.
TEST(ConRules, ABreakKeyThatCameMeanwhileRunsAtTheNextShowing) {
    const std::vector<std::function<void()>> showings = {
        [] { pc::idle(); },
        [] { pc::wait_for_file(5); },
        [] { pc::wait_for_stdin(-1); },
        [] { pc::show_when_no_key(); },
    };
    for (std::size_t s = 0; s < showings.size(); ++s) {
        boot_on_stand_in();
        pc::touched_video();
        pc::show_when_no_key(); // nothing left to render
        pc::set_break_routine(pc::dos::ctrl_c_vector, count_run);
        routine_runs = 0;
        int runs_in_wait = -1;
        stand_in::host().during_wait = [&] { runs_in_wait = routine_runs; };
        stand_in::host().breaks->interrupt = true;
        showings[s]();
        EXPECT_EQ(routine_runs, 1) << "showing " << s;
        EXPECT_NE(runs_in_wait, 0) << "showing " << s << ": it ran only after the wait";
    }
}

TEST(ConRules, ABreakKeyWithoutARoutineIsLeftToTheHost) {
    boot_on_stand_in();
    pc::set_break_routine(pc::dos::ctrl_c_vector, count_run);
    pc::set_break_routine(pc::dos::ctrl_c_vector, nullptr);
    pc::set_break_routine(pc::dos::ctrl_break_vector, count_run);
    routine_runs = 0;
    stand_in::host().breaks->interrupt = true;
    pc::poll_input();
    EXPECT_EQ(routine_runs, 0);
    EXPECT_EQ(stand_in::host().calls,
              (Calls{"break 35 caught", "break 35 as found", "break 27 caught", "look"}));
}

} // namespace
