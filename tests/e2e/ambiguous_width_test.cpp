// Terminals that draw glyphs of ambiguous width two cells wide: in a
// Japanese, Chinese or Korean locale the viewer asks the terminal where a
// probe left its cursor, reads the answer among the typed keys, and on a
// wide terminal shows those glyphs as ASCII.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e.hpp"
#include "support/strict_terminal.hpp"

namespace {

using namespace glancer_e2e;
using namespace std::chrono_literals;
using glancer_test::StrictTerminal;

constexpr std::string_view ask_cursor = "\x1b[6n";
// Where the probe leaves the cursor on a terminal that draws it narrow, and
// on one that draws it wide.
constexpr std::string_view narrow_answer = "\x1b[2;3R";
constexpr std::string_view wide_answer = "\x1b[2;5R";

const std::string sample = std::string(GLANCER_SOURCE_DIR) + "/examples/sample.txt";

// The cells in which a terminal that draws ambiguous glyphs wide, fed the
// same bytes, shows something else than the narrow emulator: "row,column".
std::vector<std::string> wide_differences(PtySession& session) {
    StrictTerminal wide(25, 80);
    wide.draw_ambiguous_wide();
    wide.feed(session.output());
    std::vector<std::string> differ;
    for (int row = 0; row < 25 && differ.size() < 10; ++row) {
        for (int column = 0; column < 80 && differ.size() < 10; ++column) {
            if (wide.cell(row, column).glyph != session.screen().glyph(row, column)) {
                differ.push_back(std::to_string(row) + "," + std::to_string(column));
            }
        }
    }
    return differ;
}

// Starts the viewer on the sample in a Japanese locale, on a terminal that
// answers only when the test says, and waits until it has asked.
struct Asked {
    explicit Asked(std::vector<std::string> argv = {binary, sample})
        : session(std::move(argv), options()) {}
    static PtyOptions options() {
        PtyOptions options;
        options.environment = {"LANG=ja_JP.UTF-8"};
        return options;
    }
    // Pumps the output until the question is there; false when it never came.
    bool wait_question() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (session.output().find(ask_cursor) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            session.wait_response(session.output_size(), 20ms);
        }
        return true;
    }
    PtySession session;
};

// An answer split over reads, and one that comes long after the first wait,
// is still taken: the screen goes narrow (the title box's corner is a
// plus), and no byte of it is a key (its 5 would jump to half the file).
TEST(AmbiguousWidth, ALateOrSplitAnswerIsTakenWhole) {
    struct Case {
        const char* name;
        std::chrono::milliseconds late; // from the question to the first piece
        std::string first;
        std::chrono::milliseconds gap; // between the pieces
        std::string second;
    };
    const Case cases[] = {
        {"split across the end of the first wait", 60ms, "\x1b[2", 60ms, ";5R"},
        {"half a second late, split", 500ms, "\x1b[2;", 60ms, "5R"},
        {"split before its ESC's end", 500ms, "\x1b", 60ms, "[2;5R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Asked asked;
        PtySession& session = asked.session;
        ASSERT_TRUE(asked.wait_question());
        std::this_thread::sleep_for(c.late);
        session.send(c.first);
        std::this_thread::sleep_for(c.gap);
        session.send(c.second);
        ASSERT_TRUE(session.wait_for_text("GLANCER Utility"));
        ASSERT_TRUE(session.wait_idle());
        EXPECT_EQ(session.screen().glyph(1, 1), U'+');
        EXPECT_EQ(line_field(session), "1");
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0);
    }
}

// A report in a form the question does not allow, typed while the answer
// is due, is no answer: the full glyphs stay, and the real answer after it
// still counts.
TEST(AmbiguousWidth, AReportOfAnotherFormIsNoAnswer) {
    Asked asked;
    PtySession& session = asked.session;
    ASSERT_TRUE(wait_ready(session));
    for (const std::string_view forged : {"\x1b[2;9R", "\x1b[7;5R", "\x1b[2;2R"}) {
        session.send(forged);
        ASSERT_TRUE(session.wait_idle());
        EXPECT_EQ(session.screen().glyph(1, 1), U'╔') << forged.substr(1);
    }
    EXPECT_EQ(line_field(session), "1");
    session.send(wide_answer);
    ASSERT_TRUE(session.wait_idle());
    EXPECT_EQ(session.screen().glyph(1, 1), U'+');
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
}

// The viewer ends while the answer is still due: it waits for the answer
// and reads it, and no further, so that neither the shell nor the echo of
// the terminal given back gets a byte of it; what was typed after it stays
// queued for the shell, and what was typed before it, or instead of it, is
// put back there.
TEST(AmbiguousWidth, AnAnswerDueAtTheEndReachesNoOneElse) {
    struct Case {
        const char* name;
        bool terminate;                   // ended by SIGTERM, else by Escape
        std::chrono::milliseconds ending; // from the question to the end
        std::chrono::milliseconds typing; // from the end to keys typed before the answer
        std::chrono::milliseconds answer; // from those keys to the answer (and the keys after)
        std::string typed_before;         // typed before the answer
        bool answered;                    // whether the answer comes at all
        int exit_code;
    };
    // A key typed within the Escape delay would make Alt and that key of
    // the Escape: keys typed after an Escape wait past it.
    const Case cases[] = {
        {"Escape", false, 0ms, 400ms, 0ms, "", true, 0},
        {"SIGTERM", true, 30ms, 30ms, 0ms, "", true, 128 + SIGTERM},
        {"Escape, keys typed before the answer", false, 0ms, 250ms, 100ms, "cd", true, 0},
        {"Escape, keys typed and no answer", false, 0ms, 250ms, 100ms, "cd", false, 0},
        {"SIGTERM, keys typed before the answer", true, 30ms, 30ms, 60ms, "cd", true,
         128 + SIGTERM},
    };
    const std::string typed_after = "ls";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Asked asked;
        PtySession& session = asked.session;
        ASSERT_TRUE(asked.wait_question());
        std::this_thread::sleep_for(c.ending);
        if (c.terminate) {
            session.signal(SIGTERM);
        } else {
            session.send(escape);
        }
        std::this_thread::sleep_for(c.typing);
        if (!c.typed_before.empty()) {
            session.send(c.typed_before);
        }
        std::this_thread::sleep_for(c.answer);
        session.send((c.answered ? std::string(wide_answer) : std::string()) + typed_after);
        EXPECT_EQ(session.wait_exit(), c.exit_code);
        EXPECT_EQ(session.wait_pending_input(c.typed_before.size() + typed_after.size()),
                  c.typed_before.size() + typed_after.size());
        expect_same_settings(session.initial_settings(), session.terminal_settings());
        EXPECT_EQ(session.output().find("2;5R"), std::string::npos) << "echoed";
        EXPECT_EQ(session.screen().dump().find("2;5R"), std::string::npos);
    }
}

// The terminal's answer, keys typed before the viewer started and keys that
// came with the answer: every key counts, and the glyphs follow the answer.
TEST(AmbiguousWidth, TheAnswerChoosesTheGlyphsAndNoTypedKeyIsLost) {
    struct Case {
        const char* name;
        std::string reply; // typed when the viewer asks; "" never answers
        bool wide;
        int downs; // Down keys typed in all
    };
    const std::string around_wide =
        std::string(down) + std::string(wide_answer) + std::string(down);
    const Case cases[] = {
        {"wide", around_wide, true, 3},
        {"narrow", std::string(down) + std::string(narrow_answer), false, 2},
        {"never answers", "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.environment = {"LANG=ja_JP.UTF-8"};
        options.cursor_reply = c.reply;
        PtySession session({binary, sample}, options);
        session.send(down);
        ASSERT_TRUE(wait_ready(session));
        EXPECT_EQ(line_field(session), std::to_string(1 + c.downs));
        EXPECT_NE(session.output().find(ask_cursor), std::string::npos);
        // The sample's title box has double sides.
        EXPECT_EQ(session.screen().glyph(1, 1), c.wide ? U'|' : U'║');
        if (c.wide) {
            EXPECT_EQ(wide_differences(session), std::vector<std::string>{});
        } else {
            EXPECT_NE(wide_differences(session), std::vector<std::string>{});
        }
        // An answer that comes after the wait is no key. Where none came in
        // time, a wide one repaints in the narrow form; a second answer
        // changes nothing.
        const std::string before = session.screen().dump();
        session.send(wide_answer);
        ASSERT_TRUE(session.wait_idle());
        if (c.reply.empty()) {
            EXPECT_EQ(session.screen().glyph(1, 1), U'|');
            EXPECT_EQ(wide_differences(session), std::vector<std::string>{});
        } else {
            EXPECT_EQ(session.screen().dump(), before);
        }
        EXPECT_EQ(line_field(session), std::to_string(1 + c.downs));
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0);
        // The user's screen shows the echo of the key typed before the start.
        expect_same_settings(session.initial_settings(), session.terminal_settings());
        EXPECT_FALSE(session.screen().alternate_screen());
    }
}

// Outside the three languages, and where terminfo has no way to ask, the
// terminal is not asked and the glyphs go as they are.
TEST(AmbiguousWidth, NoQuestionOutsideTheLanguagesOrWithoutTheCapability) {
    const std::vector<std::vector<std::string>> environments = {
        {"LANG=C.UTF-8"}, {"LANG=en_US.UTF-8"}, {"LANG=ko_KR.UTF-8", "TERM=sun"}};
    for (const auto& environment : environments) {
        SCOPED_TRACE(environment.back());
        PtyOptions options;
        options.environment = environment;
        options.cursor_reply = std::string(wide_answer);
        PtySession session({binary, sample}, options);
        ASSERT_TRUE(wait_ready(session));
        EXPECT_EQ(session.output().find(ask_cursor), std::string::npos);
        EXPECT_EQ(session.screen().glyph(1, 1), U'╔');
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0);
    }
}

} // namespace
