// Arguments in the PC's character set, and files opened by their own bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/machine.hpp"
#include "support/pty_session.hpp"

namespace {

TEST(CommandLine, ArgumentsInCodePage437) {
    struct Case {
        std::string given;
        std::string shown;
    };
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"r\xC3\xA9sum\xC3\xA9.txt", "r\x82sum\x82.txt"},       // é is 0x82
        {"\xE2\x95\x9A\xE2\x95\x90.txt", "\xC8\xCD.txt"},       // box drawing
        {"euro\xE2\x82\xAC.txt", "euro\xFE.txt"},               // no € on the PC
        {"bad\xFF\xC3.txt", "bad\xFE\xFE.txt"},                 // malformed bytes
        {"esc\x1B]0;title\x07.txt", "esc\x1B]0;title\x07.txt"}, // controls stay bytes
        {"emoji\xF0\x9F\x98\x80", "emoji\xFE"},
    };
    for (const Case& c : cases) {
        pc::reset_headless();
        std::vector<char> program(8, 'g');
        program.back() = '\0';
        std::vector<char> argument(c.given.begin(), c.given.end());
        argument.push_back('\0');
        char* argv[] = {program.data(), argument.data()};
        char** const own = pc::dos::take_command_line(2, argv);
        EXPECT_EQ(std::string(own[1]), c.shown) << c.given;
        EXPECT_EQ(own[2], nullptr);
        EXPECT_EQ(pc::dos::host_file_name(own[1]), c.given);
        // The process's own arguments stay as they were given.
        EXPECT_EQ(std::string(argv[1]), c.given);
    }
}

// Under another code page an argument takes that page's bytes: a Cyrillic
// name is Cyrillic under 866, and a character the page lacks is the square.
TEST(CommandLine, ArgumentsInTheDisplaysCodePage) {
    pc::reset_headless();
    pc::machine().video.code_page = 866;
    std::string program = "glancer";
    std::string given = "\xD0\xA7\xD0\x98\xD0\xA2\xD0\x90\xD0\x99 \xD0\xbc\xD0\xB5 \xC3\xA9.txt";
    std::string argument = given;
    char* argv[] = {program.data(), argument.data()};
    char** const own = pc::dos::take_command_line(2, argv);
    EXPECT_EQ(std::string(own[1]), "\x97\x88\x92\x80\x89 \xAC\xA5 \xFE.txt");
    EXPECT_EQ(pc::dos::host_file_name(own[1]), given);
    EXPECT_EQ(pc::dos::host_file_name("\x8F.txt"), "\xD0\x9F.txt"); // a name of the program's own
    pc::reset_headless();
}

TEST(CommandLine, AnArgumentOpensTheFileItNames) {
    pc::reset_headless();
    glancer_test::TempDir dir;
    const std::string path =
        dir.write("r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \"q\" \\b.txt", "hello\r\n");
    std::string program = "glancer";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data()};
    char** const own = pc::dos::take_command_line(2, argv);
    EXPECT_NE(std::string(own[1]), path);
    pc::dos::TextStream* file = pc::dos::open_text(own[1]);
    ASSERT_NE(file, nullptr);
    char line[32];
    EXPECT_EQ(pc::dos::read_line(*file, line, sizeof line), 6u);
    EXPECT_STREQ(line, "hello\n");
    pc::dos::close_text(file);
}

} // namespace
