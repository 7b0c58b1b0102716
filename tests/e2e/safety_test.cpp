// What a real system, a real terminal and hostile files do to the viewer:
// signals from outside, odd sizes, odd files and names. The terminal always
// comes back and no byte of a file reaches it as itself.

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "e2e/e2e.hpp"

namespace {

using namespace glancer_e2e;

std::vector<std::string> directory_listing(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Signals, EndingSignalsGiveTheTerminalBackThenEndByTheSameSignal) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    // Every signal whose default action ends the process, SIGPIPE sent
    // from outside among them, the real-time ones at both ends of their
    // range and one between.
    const int signals[] = {SIGTERM, SIGHUP,  SIGSEGV,  SIGABRT,      SIGBUS,  SIGFPE,
                           SIGILL,  SIGUSR1, SIGUSR2,  SIGALRM,      SIGPIPE, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGXFSZ,  SIGSYS,       SIGTRAP, SIGSTKFLT,
                           SIGPWR,  SIGPOLL, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
    for (const int signal_number : signals) {
        PtySession session({binary, file});
        const termios before = session.initial_settings();
        ASSERT_TRUE(wait_ready(session));
        session.signal(signal_number);
        EXPECT_EQ(session.wait_exit(), 128 + signal_number) << strsignal(signal_number);
        expect_given_back(session);
        expect_same_settings(before, session.terminal_settings());
    }
}

TEST(Signals, SignalsIgnoredByTheParentStayIgnored) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    PtySession session(
        {"/bin/sh", "-c",
         std::string("trap '' TSTP HUP TERM USR1 ALRM; exec ") + binary + " " + file});
    ASSERT_TRUE(wait_ready(session));
    for (const int signal_number : {SIGTSTP, SIGHUP, SIGTERM, SIGUSR1, SIGALRM}) {
        session.signal(signal_number);
    }
    EXPECT_TRUE(session.wait_idle()) << "still running";
    EXPECT_TRUE(taken(session)) << "still taken";
    const std::size_t before_bytes = session.output_size();
    session.send("\x1b[B");
    ASSERT_TRUE(session.wait_response(before_bytes));
    EXPECT_EQ(session.screen().row_text(1).substr(0, 40), glancer_test::sample_line(2, 40));
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(Terminals, NoScrollSequencesWhereTheTerminalLacksThem) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    for (const char* term : {"xterm-256color", "linux", "vt100"}) {
        PtyOptions options;
        options.environment = {std::string("TERM=") + term};
        PtySession session({binary, file}, options);
        ASSERT_TRUE(wait_ready(session));
        const std::size_t before_bytes = session.output_size();
        session.send("\x1b[B");
        ASSERT_TRUE(session.wait_response(before_bytes));
        const std::string answer = session.output().substr(before_bytes);
        // One row moves by IND at the bottom margin on every terminal with a
        // region; SU and SD, which the Linux console and the VT100 lack,
        // are kept for larger moves where terminfo has them.
        EXPECT_NE(answer.find("\x1b[2;24r"), std::string::npos) << term;
        EXPECT_EQ(answer.find("\x1b[S"), std::string::npos) << term;
        EXPECT_EQ(answer.find("\x1b[T"), std::string::npos) << term;
        EXPECT_EQ(session.screen().row_text(1).substr(0, 40), glancer_test::sample_line(2, 40));
        EXPECT_EQ(session.screen().row_text(23).substr(0, 40), glancer_test::sample_line(24, 40));
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0);
    }
}

TEST(Signals, StopFromOutsideThenContinueRepaints) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    PtySession session({binary, file});
    const termios before = session.initial_settings();
    ASSERT_TRUE(wait_ready(session));
    const std::string view = session.screen().dump();
    std::size_t before_bytes = session.output_size();
    session.signal(SIGTSTP);
    session.signal(SIGCONT);
    ASSERT_TRUE(session.wait_response(before_bytes));
    EXPECT_EQ(session.screen().dump(), view);
    EXPECT_TRUE(taken(session)) << "taken again";
    // A stop that cannot be caught, while which a shell resets the terminal
    // and clears the screen: continuing takes it again and repaints it all.
    session.signal(SIGSTOP);
    session.set_terminal_settings(before);
    session.screen().feed("\x1b[2J");
    before_bytes = session.output_size();
    session.signal(SIGCONT);
    ASSERT_TRUE(session.wait_response(before_bytes));
    EXPECT_EQ(session.screen().dump(), view);
    EXPECT_TRUE(taken(session)) << "taken again";
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
    expect_same_settings(before, session.terminal_settings());
}

TEST(Terminals, OddSizesAndAResize) {
    TempDir dir;
    // Line 22, the last one a 24-row terminal shows above the status row,
    // and line 24 below it, whose lone CR must not bring its text back onto
    // a visible row.
    std::string text = glancer_test::lines_file(22, 200);
    text += glancer_test::sample_line(23, 200) + "\r\n";
    text += std::string(100, 'h') + "\rHIDDEN\r\n";
    text += glancer_test::lines_file(300, 200).substr(text.size());
    const std::string file = dir.write("a.txt", text);
    struct Size {
        int rows, columns;
    };
    for (const Size size : {Size{25, 40}, Size{24, 80}, Size{50, 132}, Size{5, 20}}) {
        PtyOptions options;
        options.rows = size.rows;
        options.columns = size.columns;
        PtySession session({binary, file}, options);
        ASSERT_TRUE(session.wait_for_text(" Line:"));
        ASSERT_TRUE(session.wait_idle());
        auto& screen = session.screen();
        const int width = std::min(size.columns, 80);
        // The header holds the labels and the name and nothing else; a
        // 40-column terminal shows the screen's first 40 columns, up to the
        // blank before the name.
        const std::string header = screen.row_text(0);
        EXPECT_EQ(header.find("ESC=Quit"), std::string::npos) << size.rows << "x" << size.columns;
        if (size.columns == 40) {
            EXPECT_EQ(header.substr(34), "File: ");
        }
        if (size.rows < 25) {
            // The status row stays on the terminal's last row.
            EXPECT_EQ(screen.row_text(size.rows - 1).substr(0, 9), " ESC=Quit");
        }
        if (size.rows == 24) {
            EXPECT_EQ(screen.row_text(22).substr(0, 80),
                      glancer_test::sample_line(22, 200).substr(0, 80));
            EXPECT_EQ(screen.dump().find("HIDDEN"), std::string::npos);
        }
        // The first body row is line 1, cut at the terminal's (or the layout's) edge.
        EXPECT_EQ(screen.row_text(1).substr(0, static_cast<std::size_t>(width)),
                  glancer_test::sample_line(1, 200).substr(0, static_cast<std::size_t>(width)))
            << size.rows << "x" << size.columns;
        if (size.rows > 25) {
            EXPECT_EQ(screen.row_text(25).find_first_not_of(' '), std::string::npos);
        }
        if (size.columns > 80) {
            EXPECT_EQ(screen.row_text(1).substr(80).find_first_not_of(' '), std::string::npos);
        }
        session.send("\x1b[6~");
        ASSERT_TRUE(session.wait_idle());
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0) << size.rows << "x" << size.columns;
    }
    // Shrink, then grow: the view is cut, then the new area stays blank.
    PtySession session({binary, file});
    ASSERT_TRUE(wait_ready(session));
    std::size_t before_bytes = session.output_size();
    session.resize(10, 30);
    ASSERT_TRUE(session.wait_response(before_bytes));
    EXPECT_EQ(session.screen().row_text(1), glancer_test::sample_line(1, 200).substr(0, 30));
    before_bytes = session.output_size();
    session.resize(40, 120);
    session.send("\x1b[B");
    ASSERT_TRUE(session.wait_response(before_bytes));
    auto& screen = session.screen();
    EXPECT_EQ(screen.row_text(1).substr(0, 80), glancer_test::sample_line(2, 200).substr(0, 80));
    EXPECT_EQ(screen.row_text(1).substr(80).find_first_not_of(' '), std::string::npos);
    EXPECT_NE(screen.row_text(24).find("GLANCER Utility"), std::string::npos);
    EXPECT_EQ(screen.row_text(30).find_first_not_of(' '), std::string::npos);
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(HostileInput, FileAndNameCannotReachTheTerminal) {
    TempDir dir;
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        if (b != 0x0A && b != 0x0D && b != 0x1A) {
            bytes.push_back(static_cast<char>(b));
        }
    }
    bytes += "\r\n";
    const char* attacks[] = {
        "\x1b[2J\x1b[H",                             // clear and home
        "\x1b[21t\x1b[14t",                          // report the title and the size
        "\x1b]0;owned\x07\x1b]2;owned\x1b\\",        // window title
        "\x1b]8;;http://x/\x1b\\link\x1b]8;;\x1b\\", // hyperlink
        "\x1b]52;c;b3duZWQ=\x07",                    // clipboard
        "\x1bP+q544e\x1b\\",                         // device control string
        "\x1b_apc\x1b\\",                            // application program command
        "\x9b"
        "2J\x9d"
        "0;owned\x9c",                                   // 8-bit CSI and OSC
        "\x1b[?1049h\x1b[?25h\x1b]4;1;rgb:ff/00/00\x07", // alternate screen, cursor, palette
    };
    for (const char* attack : attacks) {
        bytes += attack;
        bytes += "\r\n";
    }
    const std::string name = "\x1b]0;owned\x07\x1b[2J.txt";
    dir.write(name, bytes);
    PtyOptions options;
    options.working_directory = dir.path();
    PtySession session({binary, name}, options);
    ASSERT_TRUE(wait_ready(session));
    auto& screen = session.screen();
    EXPECT_EQ(screen.title(), "");
    // Nothing strange but the title-stack saves of xterm's own smcup and rmcup.
    for (const std::string& sequence : screen.strange_sequences()) {
        EXPECT_TRUE(sequence == "CSI 22;0;0 t" || sequence == "CSI 23;0;0 t") << sequence;
    }
    EXPECT_FALSE(screen.cursor_visible());
    // The glyphs show: ESC as a left arrow, the rest of each attack as text.
    EXPECT_NE(screen.row_text(2).find("\xE2\x86\x90[2J\xE2\x86\x90[H"), std::string::npos);
    EXPECT_NE(screen.row_text(0).find("\xE2\x86\x90]0;OWNED\xE2\x80\xA2\xE2\x86\x90[2J.TXT"),
              std::string::npos)
        << screen.row_text(0);
    // Control bytes of the first line show as the PC's graphics: 0x01 is a face.
    EXPECT_EQ(screen.glyph(1, 1), U'\u263A');
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(screen.title(), "");
    // The viewer's own alternate screen, left again at the end; no title,
    // mouse or reverse screen from the file.
    EXPECT_FALSE(screen.alternate_screen());
    for (const std::string& change : screen.property_changes()) {
        EXPECT_TRUE(change.rfind("alternate_screen=", 0) == 0 || change.rfind("cursor_", 0) == 0)
            << change;
    }
    EXPECT_TRUE(screen.replies().empty()) << "the terminal was asked nothing";
}

// Under a locale whose character set is not UTF-8 no byte of 0x80 or above
// reaches the terminal, where 0x80-0x9F would be controls: a box goes
// through the line-drawing set, other glyphs as ASCII.
TEST(HostileInput, NoByteAbove127WhereTheLocaleIsNotUtf8) {
    TempDir dir;
    std::string bytes = "\xC9\xCD\xBB box \x82t\xE9\r\n";
    for (int b = 0x80; b < 0x100; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    bytes += "\r\n\x9D"
             "0;owned\x07\r\n";
    const std::string file = dir.write("a.txt", bytes);
    for (const char* term : {"xterm-256color", "vt100"}) {
        PtyOptions options;
        options.environment = {"LANG=C", "LC_ALL=C", std::string("TERM=") + term};
        PtySession session({binary, file}, options);
        ASSERT_TRUE(wait_ready(session));
        session.send("\x1b[C");
        ASSERT_TRUE(session.wait_idle());
        session.send("\x1b[D");
        ASSERT_TRUE(session.wait_idle());
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0) << term;
        const std::string& out = session.output();
        const auto high = std::find_if(
            out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        EXPECT_EQ(high, out.end()) << term << ": byte at " << (high - out.begin());
        EXPECT_EQ(session.screen().title(), "") << term;
    }
    // The screen while it runs: the box in single lines, letters without accents.
    PtyOptions options;
    options.environment = {"LANG=C", "LC_ALL=C"};
    PtySession session({binary, file}, options);
    ASSERT_TRUE(wait_ready(session));
    // 0x82 is e with an accent, 0xE9 a capital theta.
    EXPECT_EQ(session.screen().row_text(1).substr(0, 17), "\u250C\u2500\u2510 box etT");
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(HostileInput, EndlessAndHugeFilesStopAtTheLineLimit) {
    TempDir dir;
    const std::string sparse = dir.path() + "/sparse.bin";
    {
        const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 1L << 30), 0);
        ::close(fd);
    }
    for (const std::string& file :
         {sparse, std::string("/dev/zero"), std::string("/dev/urandom")}) {
        PtySession session({binary, file});
        ASSERT_TRUE(session.wait_for_text("GLANCER Utility", std::chrono::seconds(20))) << file;
        ASSERT_TRUE(session.wait_idle(std::chrono::seconds(20))) << file;
        const std::size_t before_bytes = session.output_size();
        session.send("\x1b[F"); // End: the last line held is 16,249
        if (file == "/dev/urandom") {
            // Random bytes hold a Ctrl-Z soon enough: End may change nothing.
            ASSERT_TRUE(session.wait_idle());
        } else {
            ASSERT_TRUE(session.wait_response(before_bytes)) << file;
            EXPECT_NE(session.screen().row_text(0).find("16238"), std::string::npos) << file;
        }
        // 16,249 pieces of 499 characters and the machine itself.
        EXPECT_LT(peak_resident_kb(session.pid()), 48 * 1024) << file;
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0) << file;
    }
}

TEST(HostileInput, FifoUnreadableAndTruncatedFiles) {
    TempDir dir;
    // A FIFO: the frame is on the screen while the viewer waits for the
    // data, and then it shows what the writer sent.
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        PtySession session({binary, fifo});
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        EXPECT_TRUE(session.wait_for_text("GLANCER Utility"));
        EXPECT_EQ(session.screen().row_text(1).find_first_not_of(' '), std::string::npos);
        const std::string line = "through a pipe\r\n";
        ASSERT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(writer);
        EXPECT_TRUE(session.wait_for_text("through a pipe"));
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0);
    }

    // A writer that has sent two lines and holds the FIFO open: both show at
    // once with the position fields. With the writer silent in the middle of
    // the third line, a key that moves sideways applies at once and one that
    // moves down waits for the lines of its view, the keys after it with it;
    // an Escape behind them ends the loading, they are taken with the lines
    // read, and the Escape then ends the viewer.
    {
        PtySession session({binary, fifo});
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const auto send_file = [writer](const std::string& bytes) {
            return ::write(writer, bytes.data(), bytes.size()) ==
                   static_cast<ssize_t>(bytes.size());
        };
        ASSERT_TRUE(send_file(glancer_test::lines_file(2, 30)));
        ASSERT_TRUE(session.wait_for_text(glancer_test::sample_line(2, 30)));
        EXPECT_EQ(session.screen().row_text(1).find(glancer_test::sample_line(1, 30)), 0u);
        EXPECT_EQ(session.screen().row_text(0).substr(0, 27), " Line:  1         Col: 0   ");
        const std::string third = glancer_test::sample_line(3, 30);
        ASSERT_TRUE(send_file(third.substr(0, 12)));
        // The viewer has taken the start of the line and waits for its end.
        ASSERT_TRUE(session.wait_idle());
        session.send("\x1b[C"); // Right
        EXPECT_TRUE(session.wait_for_text("Col: 10"));
        session.send("\x1b[B\x1b[C"); // Down, then Right
        ASSERT_TRUE(session.wait_idle());
        EXPECT_EQ(session.screen().row_text(0).substr(0, 27), " Line:  1         Col: 10  ");
        ASSERT_TRUE(send_file(third.substr(12) + "\r\n"));
        ASSERT_TRUE(session.wait_for_text(third.substr(10)));
        EXPECT_EQ(session.screen().bells(), 0);
        session.send(escape);
        // The loading ends: Down meets the end of the three lines (no move,
        // the bell), the Right after it applies, and the Escape ends it.
        EXPECT_EQ(session.wait_exit(), 0);
        EXPECT_EQ(session.screen().bells(), 1);
        ::close(writer);
    }

    // A writer that has sent more than a screenful and holds the FIFO open:
    // the first view shows at once, a key typed meanwhile waits until the
    // file has ended, and then it applies to the whole file.
    {
        PtySession session({binary, fifo});
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const std::string first = glancer_test::lines_file(30, 30);
        ASSERT_EQ(::write(writer, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        ASSERT_TRUE(session.wait_for_text(glancer_test::sample_line(23, 30)));
        EXPECT_EQ(session.screen().row_text(1).find(glancer_test::sample_line(1, 30)), 0u);
        session.send("\x1b[F"); // End, while the rest is still to come
        ASSERT_TRUE(session.wait_idle());
        EXPECT_EQ(session.screen().row_text(1).find(glancer_test::sample_line(1, 30)), 0u);
        std::string rest;
        for (int n = 31; n <= 60; ++n) {
            rest += glancer_test::sample_line(n, 30) + "\r\n";
        }
        ASSERT_EQ(::write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
        ::close(writer);
        // End puts line 60 on the twelfth body row: line 49 at the top.
        EXPECT_TRUE(session.wait_for_text(glancer_test::sample_line(60, 30)));
        ASSERT_TRUE(session.wait_idle());
        EXPECT_EQ(session.screen().row_text(1).find(glancer_test::sample_line(49, 30)), 0u);
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0);
    }

    // No read permission: the message, as a user who is not root.
    const std::string secret = dir.write("secret.txt", "hidden\r\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::vector<std::string> argv = {binary, secret};
    if (::geteuid() == 0) {
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    const auto refused = run_piped(argv);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "Can't open file\r\n");

    // Truncated while it is read: whatever was read is shown, nothing breaks.
    const std::string big = dir.path() + "/big.txt";
    glancer_test::write_lines_file(big, 16249, 499);
    PtySession session({binary, big});
    ASSERT_EQ(::truncate(big.c_str(), 1000), 0);
    ASSERT_TRUE(session.wait_for_text("GLANCER Utility"));
    ASSERT_TRUE(session.wait_idle());
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST(NothingWritten, FileUnchangedNothingCreated) {
    TempDir dir;
    const std::string file = dir.write("keep.txt", glancer_test::lines_file(40, 30));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const auto listing = directory_listing(dir.path());
    PtyOptions options;
    options.working_directory = dir.path();
    PtySession session({binary, file}, options);
    ASSERT_TRUE(wait_ready(session));
    // The file is open for reading only.
    bool read_only = false;
    const std::string fds = "/proc/" + std::to_string(session.pid()) + "/fdinfo";
    for (const std::string& entry : directory_listing(fds)) {
        std::ifstream info(fds + "/" + entry);
        std::string line;
        std::string target(256, '\0');
        const std::string link = "/proc/" + std::to_string(session.pid()) + "/fd/" + entry;
        const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
        if (n <= 0 || target.substr(0, static_cast<std::size_t>(n)) != file) {
            continue;
        }
        while (std::getline(info, line)) {
            if (line.rfind("flags:", 0) == 0) {
                read_only = (std::stoul(line.substr(6), nullptr, 8) & O_ACCMODE) == O_RDONLY;
            }
        }
    }
    EXPECT_TRUE(read_only);
    session.send("\x1b[6~\x1b[C");
    ASSERT_TRUE(session.wait_idle());
    session.send(escape);
    EXPECT_EQ(session.wait_exit(), 0);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(directory_listing(dir.path()), listing);
}

TEST(Names, OddNamesOpenByTheirOwnBytesAndShowAsTyped) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string header; // columns 41 on, as the terminal shows them
    };
    const Case cases[] = {
        {"r\xC3\xA9sum\xC3\xA9.txt", "R\xC3\xA9SUM\xC3\xA9.TXT"},
        {"with blanks \"quoted\" back\\slash.txt", "WITH BLANKS \"QUOTED\" BACK\\SLASH.TXT"},
        {"price \xE2\x82\xAC 5.txt", "PRICE \xE2\x96\xA0 5.TXT"}, // no euro sign on the PC
    };
    for (const Case& c : cases) {
        dir.write(c.name, "contents of " + c.name + "\r\n");
        PtyOptions options;
        options.working_directory = dir.path();
        PtySession session({binary, c.name}, options);
        ASSERT_TRUE(wait_ready(session)) << c.name;
        const std::string header = session.screen().row_text(0);
        EXPECT_EQ(header.substr(header.find("File: ") + 6, c.header.size()), c.header);
        EXPECT_NE(session.screen().row_text(1).find("contents of"), std::string::npos) << c.name;
        session.send(escape);
        EXPECT_EQ(session.wait_exit(), 0);
    }
}

TEST(Signals, StopFromOutsideGivesTheTerminalBackWhileStopped) {
    TempDir dir;
    const std::string file = dir.write("a.txt", glancer_test::lines_file(50, 40));
    // A shell with job control runs the viewer in a process group of its
    // own, as an interactive shell does, so that a stop really stops it.
    PtySession session(
        {"/bin/sh", "-c", std::string("set -m; ") + binary + " " + file + "; exec sleep 30"});
    ASSERT_TRUE(wait_ready(session));
    const pid_t viewer = only_child(session.pid());
    ASSERT_GT(viewer, 0);
    const std::size_t before_bytes = session.output_size();
    ::kill(viewer, SIGTSTP);
    ASSERT_TRUE(session.wait_response(before_bytes));
    EXPECT_TRUE(wait_for_state(viewer, 'T'));
    expect_given_back(session);
    expect_same_settings(session.initial_settings(), session.terminal_settings());
    ::kill(viewer, SIGKILL);
}

} // namespace
