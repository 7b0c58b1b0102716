#include "pc/vt/render.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "pc/code_page.hpp"
#include "pc/vt/glyph.hpp"
#include "support/presenter_screens.hpp"

namespace {

using namespace glancer_test;
using pc::vt::ColourDepth;
using pc::vt::DisplayCaps;
using pc::vt::Shown;

// The VT100's special graphics set (ESC ( 0): the glyph it shows for each
// byte from 0x5F to 0x7E. The five scan lines and the control pictures are
// bytes that no PC glyph goes to.
constexpr char32_t special_graphics[32] = {
    U' ', U'◆', U'▒', U'␉', U'␌', U'␍', U'␊', U'°', U'±', U'␤', U'␋', U'┘', U'┐', U'┌', U'└', U'┼',
    U'⎺', U'⎻', U'─', U'⎼', U'⎽', U'├', U'┤', U'┴', U'┬', U'│', U'≤', U'≥', U'π', U'≠', U'£', U'·',
};

// The code page 437 bytes that a terminal with the whole VT100 set shows
// through it, by the byte of the set: every line and corner as the single
// line with the same arms, the shades as the checkerboard, the symbols the
// set has.
struct SpecialGraphicsForm {
    char byte;      // in the special graphics set
    const char* pc; // the code page 437 bytes it stands for
};
constexpr SpecialGraphicsForm special_graphics_forms[] = {
    {'x', "\xB3\xBA"},         // vertical
    {'q', "\xC4\xCD"},         // horizontal
    {'l', "\xC9\xD5\xD6\xDA"}, // down and right
    {'k', "\xB7\xB8\xBB\xBF"}, // down and left
    {'m', "\xC0\xC8\xD3\xD4"}, // up and right
    {'j', "\xBC\xBD\xBE\xD9"}, // up and left
    {'t', "\xC3\xC6\xC7\xCC"}, // vertical and right
    {'u', "\xB4\xB5\xB6\xB9"}, // vertical and left
    {'w', "\xC2\xCB\xD1\xD2"}, // down and horizontal
    {'v', "\xC1\xCA\xCF\xD0"}, // up and horizontal
    {'n', "\xC5\xCE\xD7\xD8"}, // vertical and horizontal
    {'a', "\xB0\xB1\xB2"},     // the three shades
    {'`', "\x04"},             // diamond
    {'f', "\xF8"},             // degree
    {'g', "\xF1"},             // plus-minus
    {'y', "\xF3"},             // less or equal
    {'z', "\xF2"},             // greater or equal
    {'{', "\xE3"},             // pi
    {'}', "\x9C"},             // pound
    {'~', "\x07\xF9\xFA"},     // bullet and the middle dots
};

// The glyph that a 7-bit terminal should show for a code page 437 byte:
// where the terminal offers the VT100 set, the set's glyph for the byte that
// stands for it; 0 where the byte goes as an ASCII character instead.
char32_t expected_special_graphics(std::uint8_t pc_byte, const pc::vt::LineDrawing& offered) {
    for (const SpecialGraphicsForm& form : special_graphics_forms) {
        const std::string_view bytes(form.pc);
        if (bytes.find(static_cast<char>(pc_byte)) != std::string_view::npos &&
            offered.offered[static_cast<std::size_t>(form.byte)]) {
            return special_graphics[form.byte - 0x5F];
        }
    }
    return 0;
}

// On a terminal that is not in UTF-8 no byte of 0x80 or above is sent: every
// byte of the PC character set, in a walk that changes them, shows as an
// ASCII character or a line-drawing glyph, a box as single lines where the
// terminal has the line-drawing set and as - | + where it has not; the
// ASCII set is selected again whenever text follows.
TEST(Render, SevenBitTerminalGetsNoByteAbove127) {
    pc::vt::LineDrawing vt100{};
    for (const char byte : std::string_view("`afgjklmnqtuvwxyz{|}~")) {
        vt100.offered[static_cast<std::size_t>(byte)] = true;
    }
    struct Case {
        const char* name;
        pc::vt::LineDrawing line_drawing;
        char32_t double_corner; // how 0xC9 shows
        char32_t shade;         // how 0xB1 shows
    };
    const Case cases[] = {{"line drawing", vt100, U'┌', U'▒'}, {"none", {}, U'+', U'#'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayCaps caps{ColourDepth::ansi16, true, true, true};
        caps.utf8 = false;
        caps.line_drawing = c.line_drawing;
        pc::Video video = blank_video();
        for (int byte = 0; byte < 256; ++byte) {
            video.at(1 + byte / 64, byte % 64) = {static_cast<std::uint8_t>(byte), 0x1F};
        }
        Shown shown = terminal(screen_rows, screen_columns);
        StrictTerminal strict(screen_rows, screen_columns, true, true);
        std::string out = rendered(video, shown, caps);
        strict.feed(out);
        // A change in a row that holds line drawing and text.
        video.at(4, 3) = {'q', 0x1F};
        video.at(4, 4) = {0xCD, 0x1F};
        const std::string step = rendered(video, shown, caps);
        strict.feed(step);
        out += step;
        EXPECT_EQ(out.find_first_of(std::string(1, '\0') + "\x80"), std::string::npos);
        for (const char byte : out) {
            ASSERT_LT(static_cast<unsigned char>(byte), 0x80);
        }
        EXPECT_EQ(strict.faults(), std::vector<std::string>{});
        const auto glyphs = pc::vt::glyphs_shown(caps, pc::default_code_page);
        for (int byte = 0; byte < 256; ++byte) {
            const int row = 1 + byte / 64;
            const int column = byte % 64;
            ASSERT_EQ(strict.cell(row, column).glyph, glyphs[video.at(row, column).character])
                << "byte " << byte;
        }
        // And as a terminal shows them, by the set's own glyphs.
        for (int cell = 0; cell < 256; ++cell) {
            const int row = 1 + cell / 64;
            const int column = cell % 64;
            const std::uint8_t byte = video.at(row, column).character;
            const char32_t shown = strict.cell(row, column).glyph;
            const char32_t drawn = expected_special_graphics(byte, c.line_drawing);
            if (drawn != 0) {
                EXPECT_EQ(shown, drawn) << "byte " << int{byte};
            } else if (byte >= 0x20 && byte < 0x7F) {
                EXPECT_EQ(shown, char32_t{byte}) << "byte " << int{byte};
            } else {
                EXPECT_TRUE(shown >= 0x20 && shown < 0x7F) << "byte " << int{byte};
            }
        }
        EXPECT_EQ(strict.cell(4, 3).glyph, U'q');
        EXPECT_EQ(glyphs[0xC9], c.double_corner);
        EXPECT_EQ(glyphs[0xB1], c.shade);
        EXPECT_EQ(glyphs[0x82], U'e'); // é
        EXPECT_EQ(glyphs[0x10], U'>'); // the right mark
        EXPECT_EQ(glyphs[' '], U' ');
        EXPECT_EQ(glyphs['A'], U'A');
    }
}

// The cells of a strict terminal that do not show the glyph of their byte
// as the presenter means it, as "row,column" lines, at most ten.
std::vector<std::string> misplaced(const StrictTerminal& strict, const pc::Video& video,
                                   const DisplayCaps& caps) {
    const auto glyphs = pc::vt::glyphs_shown(caps, video.code_page);
    std::vector<std::string> wrong;
    for (int row = 0; row < video.rows && wrong.size() < 10; ++row) {
        for (int column = 0; column < video.columns && wrong.size() < 10; ++column) {
            if (strict.cell(row, column).glyph != glyphs[video.at(row, column).character]) {
                wrong.push_back(std::to_string(row) + "," + std::to_string(column));
            }
        }
    }
    return wrong;
}

// On a terminal that draws glyphs of ambiguous width two cells wide, every
// byte of every page keeps its cell, in a first rendering and in a
// scroll; those glyphs go as ASCII and the rest as UTF-8. The same screen in
// the page's own glyphs falls apart there, so the model does catch it.
TEST(Render, AmbiguousWideTerminalKeepsEveryGlyphInItsCell) {
    for (const pc::CodePage& page : pc::code_pages()) {
        SCOPED_TRACE("code page " + std::to_string(page.number));
        DisplayCaps caps{ColourDepth::indexed256, true, true, true};
        caps.ambiguous_wide = true;
        pc::Video from = viewer_screen(10, 0, pc::colour_text_mode);
        pc::Video to = viewer_screen(11, 0, pc::colour_text_mode);
        for (pc::Video* video : {&from, &to}) {
            video->code_page = page.number;
            for (int byte = 0; byte < 256; ++byte) {
                video->at(20 + byte / 64, byte % 64) = {static_cast<std::uint8_t>(byte), 0x1F};
            }
        }
        Shown shown = terminal(screen_rows, screen_columns);
        StrictTerminal strict(screen_rows, screen_columns);
        strict.draw_ambiguous_wide();
        const std::string first = rendered(from, shown, caps);
        strict.feed(first);
        EXPECT_EQ(misplaced(strict, from, caps), std::vector<std::string>{});
        strict.feed(rendered(to, shown, caps));
        EXPECT_EQ(misplaced(strict, to, caps), std::vector<std::string>{});
        EXPECT_EQ(strict.faults(), std::vector<std::string>{});

        const auto glyphs = pc::vt::glyphs_shown(caps, page.number);
        for (int byte = 0; byte < 256; ++byte) {
            EXPECT_EQ(glyphs[byte], page.ambiguous[byte] ? static_cast<char32_t>(page.ascii[byte])
                                                         : page.glyphs[byte]);
        }

        DisplayCaps own = caps;
        own.ambiguous_wide = false;
        Shown own_shown = terminal(screen_rows, screen_columns);
        StrictTerminal broken(screen_rows, screen_columns);
        broken.draw_ambiguous_wide();
        broken.feed(rendered(from, own_shown, own));
        EXPECT_NE(misplaced(broken, from, own), std::vector<std::string>{});
    }
}

// Whether two glyph tables send every byte alike.
bool same_glyphs(const pc::vt::GlyphTable& a, const pc::vt::GlyphTable& b) {
    for (std::size_t byte = 0; byte < a.size(); ++byte) {
        if (a[byte].bytes != b[byte].bytes || a[byte].length != b[byte].length ||
            a[byte].line_drawing != b[byte].line_drawing) {
            return false;
        }
    }
    return true;
}

// The glyph table kept from one rendering to the next is made again when
// the code page or any ability it reads changes, and never stays stale.
TEST(Render, KeptGlyphTableFollowsThePageAndTheAbilities) {
    DisplayCaps utf8{};
    DisplayCaps narrowed = utf8;
    narrowed.ambiguous_wide = true;
    DisplayCaps seven_bit = utf8;
    seven_bit.utf8 = false;
    DisplayCaps seven_bit_lines = seven_bit;
    seven_bit_lines.line_drawing.offered.fill(true);
    const pc::CodePage& pc437 = pc::code_page(437);
    const pc::CodePage& other = pc::code_pages()[1];
    struct Step {
        const pc::CodePage* page;
        const DisplayCaps* caps;
    };
    const Step steps[] = {
        {&pc437, &utf8},
        {&other, &utf8},
        {&other, &narrowed},
        {&other, &seven_bit},
        {&other, &seven_bit_lines},
        {&pc437, &seven_bit_lines},
        {&pc437, &utf8},
    };
    pc::vt::GlyphCache cache;
    for (const Step& step : steps) {
        SCOPED_TRACE("code page " + std::to_string(step.page->number));
        const pc::vt::GlyphTable& kept = pc::vt::cached_glyph_table(cache, *step.page, *step.caps);
        EXPECT_TRUE(same_glyphs(kept, pc::vt::glyph_table(*step.page, *step.caps)));
    }
}

} // namespace
