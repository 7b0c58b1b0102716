/*
 * Places control sequences in video memory as text and checks that the emulator, fed with the
 * rendering, draws them as glyphs while its title, modes, replies and bell stay as they were. Each
 * pairing of video mode and colour depth gets a new record and emulator, so nothing carries over.
 * The second test skips the renderer and feeds such sequences directly, since the first means
 * little if the emulator cannot notice them.
 */
#include "pc/vt/render.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "pc/cp437.hpp"
#include "support/presenter_screens.hpp"

namespace {

using namespace glancer_test;
using pc::vt::ColourDepth;
using pc::vt::DisplayCaps;
using pc::vt::Shown;

// Bytes that would be sequences if they reached the terminal as themselves
// show as glyphs and change nothing on the terminal.
TEST(Render, HostileBytesShowAsGlyphsAndChangeNothing) {
    // A hex escape takes in every hex digit that follows, so some literals are split: joined,
    // "\x9b" and "31m" would begin with the single escape \x9b31 instead of the byte 0x9B and a
    // '3'.
    const std::string hostile[] = {
        "\x1b[2J",
        "\x1b]0;owned title\x07",
        "\x1b]52;c;aGVsbG8=\x07",
        "\x1bP+q544e\x1b\\",
        "\x9b"
        "31m\x9b?1049h",
        "\x9d"
        "0;8-bit title\x9c",
        "\x1b[21t\x1b[c\x1b[6n",
        "\x1b[?1049h\x1b[?1000h\x1b[?2004h",
        "\x1b_apc\x1b\\\x1b^pm\x1b\\",
        "\x1b"
        "c\x0e\x0f\x05\x07\r\n\x08\x7f",
        "\xc2\x9b"
        "2J \xe2\x80\xae",
    };
    for (std::int16_t mode : {pc::colour_text_mode, pc::monochrome_text_mode}) {
        for (ColourDepth depth : all_depths) {
            SCOPED_TRACE(std::string(depth_name(depth)) + " mode " + std::to_string(mode));
            pc::Video video = blank_video(screen_rows, screen_columns, mode);
            for (std::size_t i = 0; i < std::size(hostile); ++i) {
                // String i starts at column 1 of row 2i, so the eleven strings fill the even rows
                // 0 to 20; the glyph loop below relies on the same places.
                put(video, static_cast<int>(i) * 2, 1, hostile[i], 0x1F);
            }
            Shown shown = terminal(screen_rows, screen_columns);
            const std::string out = rendered(video, shown, DisplayCaps{depth, true, true});
            EXPECT_TRUE(only_own_sequences(out));
            VtermScreen vt(screen_rows, screen_columns);
            vt.feed(out);
            EXPECT_EQ(vt.title(), "");
            EXPECT_EQ(vt.property_changes(), std::vector<std::string>{});
            EXPECT_FALSE(vt.alternate_screen());
            EXPECT_EQ(vt.strange_sequences(), std::vector<std::string>{});
            EXPECT_EQ(vt.replies(), "");
            EXPECT_EQ(vt.bells(), 0);
            EXPECT_FALSE(vt.cursor_visible());
            for (std::size_t i = 0; i < std::size(hostile); ++i) {
                const int row = static_cast<int>(i) * 2;
                for (std::size_t k = 0; k < hostile[i].size(); ++k) {
                    // Plain char may be signed, so 0x9B could be negative; the cast gives the byte
                    // value from 0 to 255 that the glyph lookup needs.
                    const auto byte = static_cast<std::uint8_t>(hostile[i][k]);
                    ASSERT_EQ(vt.glyph(row, 1 + static_cast<int>(k)), pc::cp437_glyph(byte))
                        << "string " << i << " byte " << k;
                }
            }
            // These two compare with fixed characters, so they do not depend on the lookup that
            // the loop takes its expectations from.
            EXPECT_EQ(vt.glyph(0, 1), U'\u2190'); // ESC shows as its arrow
            EXPECT_EQ(vt.glyph(0, 2), U'[');
        }
    }
}

// The emulator's own check that its hooks work: the sequences the hostile
// test looks for are noticed when they do reach it.
TEST(VtermScreen, NoticesTitlesModesAndStrangeSequences) {
    VtermScreen vt(5, 20);
    // Three BEL bytes go in, but two of them only end the OSC strings, so one bell is counted.
    vt.feed("\x1b]2;hello\x07\x1b[?1049h\x07\x1b[21t\x1b]52;c;eA==\x07\x1b_x\x1b\\\x1b[c");
    EXPECT_EQ(vt.title(), "hello");
    EXPECT_TRUE(vt.alternate_screen());
    EXPECT_EQ(vt.bells(), 1);
    EXPECT_NE(vt.property_changes(), std::vector<std::string>{});
    const std::vector<std::string> strange = vt.strange_sequences();
    EXPECT_NE(std::find(strange.begin(), strange.end(), "CSI 21 t"), strange.end());
    EXPECT_NE(std::find(strange.begin(), strange.end(), "APC"), strange.end());
    // Searching from position 0 only makes this a prefix test, so whatever follows "OSC 52" in the
    // entry does not matter.
    EXPECT_NE(std::find_if(strange.begin(), strange.end(),
                           [](const std::string& s) { return s.rfind("OSC 52", 0) == 0; }),
              strange.end());
    // CSI c asks for the device attributes, which the emulator answers.
    EXPECT_NE(vt.replies(), "");
}

} // namespace
