// The display's code page end to end: a file shows in the page it was
// written in, a name in the header follows the page, and a page the machine
// does not know ends the run before the terminal is touched.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <termios.h>

#include "e2e/code_page_rows.hpp"
#include "e2e/e2e.hpp"

namespace {

using namespace glancer_e2e;

// A terminal row's text without its trailing blanks.
std::string trimmed_row(PtySession& session, int row) {
    std::string text = session.screen().row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(CodePages, TheSampleShowsInThePageTheDisplayHasLoaded) {
    struct Case {
        std::vector<std::string> environment;
        const std::vector<ExpectedRow>* rows;
    };
    const Case cases[] = {
        {{"GLANCER_CODEPAGE=866"}, &sample_866_under_866},
        {{"GLANCER_CODEPAGE=437"}, &sample_866_under_437},
        {{"GLANCER_CODEPAGE="}, &sample_866_under_437},
        {{"GLANCER_CODEPAGE"}, &sample_866_under_437},
    };
    const std::string sample = read_file(sample_866_path);
    ASSERT_FALSE(sample.empty()) << sample_866_path;
    for (const Case& c : cases) {
        TempDir dir;
        dir.write(sample_866_name, sample);
        PtyOptions options;
        options.environment = c.environment;
        options.working_directory = dir.path();
        PtySession session({binary, sample_866_name}, options);
        ASSERT_TRUE(wait_ready(session)) << c.environment[0];
        for (const ExpectedRow& expected : *c.rows) {
            EXPECT_EQ(trimmed_row(session, expected.row), expected.text)
                << c.environment[0] << ", row " << expected.row;
        }
        // The marks are the same bytes in every page: both lines are marked.
        auto& screen = session.screen();
        for (const int marked : {sample_866_right_mark_row, sample_866_left_mark_row}) {
            EXPECT_NE(screen.foreground(marked, 4), screen.foreground(sample_866_plain_row, 4))
                << c.environment[0] << ", row " << marked;
        }
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0);
        expect_given_back(session);
    }
}

TEST(CodePages, AnUnknownPageEndsTheRunBeforeAnythingIsTouched) {
    TempDir dir;
    const std::string file = dir.write("a.txt", "text\r\n");
    const std::string known =
        " (known: 437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869)\n";
    // The value as the message repeats it: control bytes escaped, and a
    // long one cut after its first 20 bytes.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"864", "864"},
        {"cp866", "cp866"},
        {"0866", "0866"},
        {" 866", " 866"},
        {"x", "x"},
        {"\x1b[2J866", "\\x1B[2J866"},
        {"windows-1251-cyrilli", "windows-1251-cyrilli"},
        {"windows-1251-cyrillic", "windows-1251-cyrilli..."},
        {std::string(10000, '8'), std::string(20, '8') + "..."},
    };
    for (const auto& [value, shown] : values) {
        for (const std::vector<std::string>& argv :
             {std::vector<std::string>{binary, file}, {binary}, {binary, dir.path() + "/none"}}) {
            const auto result = run_piped(argv, {}, {"GLANCER_CODEPAGE=" + value});
            EXPECT_EQ(result.exit_code, 1) << shown;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "GLANCER_CODEPAGE: unknown code page " + shown + known);
        }
    }
    // On a terminal: the message alone, and the settings as they were.
    PtyOptions options;
    options.environment = {"GLANCER_CODEPAGE=864"};
    PtySession session({binary, file}, options);
    const termios before = session.initial_settings();
    EXPECT_EQ(session.wait_exit(), 1);
    // The terminal turns the line feed into CR LF, as for any program.
    EXPECT_EQ(session.output(), "GLANCER_CODEPAGE: unknown code page 864" +
                                    known.substr(0, known.size() - 1) + "\r\n");
    expect_same_settings(before, session.terminal_settings());
}

} // namespace
