// How the host drives the terminal: the display chosen from terminfo and
// the environment, and which locales the environment names as UTF-8.

#include "pc/posix/display_choice.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(DisplayChoice, Utf8LocaleFromTheFirstVariableSet) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    };
    const Case cases[] = {
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "en_US.utf8", true},
        {nullptr, nullptr, "de_DE.Utf-8@euro", true},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, "en_US", false},
        {nullptr, nullptr, "en_US.ISO-8859-1", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "C.UTF-8", false},            // LC_ALL first
        {"", "C.UTF-8", "C", true},                  // an empty one is passed over
        {nullptr, "ru_RU.KOI8-R", "C.UTF-8", false}, // LC_CTYPE before LANG
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::posix::utf8_locale(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// Only Chinese, Japanese and Korean locales ask the terminal how wide it
// draws glyphs of ambiguous width; the language is the name's first part.
TEST(DisplayChoice, CjkLocaleByTheLanguageOfTheFirstVariableSet) {
    struct Case {
        const char* lc_all;
        const char* lang;
        bool cjk;
    };
    const Case cases[] = {
        {nullptr, "ja_JP.UTF-8", true},
        {nullptr, "zh_CN.utf8", true},
        {nullptr, "zh_TW", true},
        {nullptr, "ko_KR.UTF-8@x", true},
        {nullptr, "ko", true},
        {nullptr, "C.UTF-8", false},
        {nullptr, "en_US.UTF-8", false},
        {nullptr, "jam_JM.UTF-8", false},
        {nullptr, "kok_IN", false},
        {nullptr, nullptr, false},
        {"C.UTF-8", "ja_JP.UTF-8", false},
        {"", "ja_JP.UTF-8", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::posix::cjk_locale(c.lc_all, nullptr, c.lang), c.cjk)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lang ? c.lang : "-");
    }
    EXPECT_TRUE(pc::posix::cjk_locale(nullptr, "ja_JP.UTF-8", "C"));
}

using pc::posix::TerminfoFacts;
using pc::vt::ColourDepth;

// A terminal that terminfo knows, with the given number of colours.
TerminfoFacts known_terminal(int colours) {
    TerminfoFacts facts;
    facts.known = true;
    facts.colours = colours;
    return facts;
}

// The colour depth follows COLORTERM first, then terminfo's count; the
// machine starts in monochrome mode where fewer than 8 colours are known or
// NO_COLOR is set and not empty, whatever the depth.
TEST(DisplayChoice, DepthAndModeFromColoursAndTheEnvironment) {
    struct Case {
        int colours;
        const char* colorterm;
        const char* no_color;
        ColourDepth depth;
        std::int16_t mode;
    };
    constexpr std::int16_t colour = pc::colour_text_mode;
    constexpr std::int16_t mono = pc::monochrome_text_mode;
    const Case cases[] = {
        {-1, nullptr, nullptr, ColourDepth::ansi8, mono}, // terminfo does not say
        {0, nullptr, nullptr, ColourDepth::ansi8, mono},
        {2, nullptr, nullptr, ColourDepth::ansi8, mono},
        {7, nullptr, nullptr, ColourDepth::ansi8, mono},
        {8, nullptr, nullptr, ColourDepth::ansi8, colour},
        {15, nullptr, nullptr, ColourDepth::ansi8, colour},
        {16, nullptr, nullptr, ColourDepth::ansi16, colour},
        {88, nullptr, nullptr, ColourDepth::ansi16, colour},
        {255, nullptr, nullptr, ColourDepth::ansi16, colour},
        {256, nullptr, nullptr, ColourDepth::indexed256, colour},
        {0x1000000, nullptr, nullptr, ColourDepth::indexed256, colour},
        {256, "truecolor", nullptr, ColourDepth::direct, colour},
        {8, "24bit", nullptr, ColourDepth::direct, colour},
        {256, "", nullptr, ColourDepth::indexed256, colour},
        {256, "yes", nullptr, ColourDepth::indexed256, colour},
        {256, "TRUECOLOR", nullptr, ColourDepth::indexed256, colour},
        {256, "truecolour", nullptr, ColourDepth::indexed256, colour},
        {256, nullptr, "1", ColourDepth::indexed256, mono},
        {256, nullptr, "0", ColourDepth::indexed256, mono}, // any value that is not empty
        {256, nullptr, "", ColourDepth::indexed256, colour},
        {256, "truecolor", "1", ColourDepth::direct, mono},
        {2, "truecolor", nullptr, ColourDepth::direct, mono},
    };
    for (const Case& c : cases) {
        const pc::posix::DisplayChoice choice =
            pc::posix::choose_display(known_terminal(c.colours), c.colorterm, c.no_color, true);
        SCOPED_TRACE(std::to_string(c.colours) + " colours, COLORTERM " +
                     (c.colorterm ? c.colorterm : "unset") + ", NO_COLOR " +
                     (c.no_color ? c.no_color : "unset"));
        EXPECT_EQ(choice.caps.depth, c.depth);
        EXPECT_EQ(choice.mode, c.mode);
    }
}

// Of the line-drawing pairs only a byte that the set shows as itself is
// used; a pair that maps a byte to another, a byte out of the 7-bit range
// and a last byte without its pair are passed over.
TEST(DisplayChoice, LineDrawingOnlyWhereAByteMapsToItself) {
    struct Case {
        std::string pairs;
        std::string offered;
    };
    const Case cases[] = {
        {"", ""},
        {"``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "`afgjklmnopqrstuvwxyz{|}~"},
        {"jjkkqx", "jk"},    // q is shown as x: not the line-drawing q
        {"+>,<-^.v0#", ""},  // the arrows and block of another mapping
        {"qqx", "q"},        // the last byte has no pair
        {"\xb0\xb0qq", "q"}, // 0xB0 is outside the 7-bit set
        {"xxxq", "x"},       // a later pair does not take back an earlier one
        {"00", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("acsc \"" + c.pairs + "\"");
        TerminfoFacts facts = known_terminal(8);
        facts.line_drawing = c.pairs;
        const pc::posix::DisplayChoice choice =
            pc::posix::choose_display(facts, nullptr, nullptr, false);
        for (std::size_t byte = 0; byte < choice.caps.line_drawing.offered.size(); ++byte) {
            EXPECT_EQ(choice.caps.line_drawing.offered[byte],
                      c.offered.find(static_cast<char>(byte)) != std::string::npos)
                << "byte " << byte;
        }
    }
}

// The presenter's abilities come from terminfo as they stand; where
// terminfo does not know the terminal, setting the column alone is
// assumed, as every common terminal has it.
TEST(DisplayChoice, AbilitiesFromTerminfo) {
    struct Case {
        const char* name;
        TerminfoFacts facts;
        bool utf8;
        pc::vt::DisplayCaps caps; // depth and line drawing not judged here
    };
    TerminfoFacts unknown;
    TerminfoFacts bare = known_terminal(8);
    TerminfoFacts all = known_terminal(8);
    all.back_colour_erase = all.scroll_region = all.scroll_many = all.sets_column = all.eager_wrap =
        all.moves_cursor = true;
    TerminfoFacts erase_only = bare;
    erase_only.back_colour_erase = true;
    TerminfoFacts region_only = bare;
    region_only.scroll_region = true;
    TerminfoFacts many_only = bare;
    many_only.scroll_many = true;
    TerminfoFacts column_only = bare;
    column_only.sets_column = true;
    TerminfoFacts wrap_only = bare;
    wrap_only.eager_wrap = true;
    using Caps = pc::vt::DisplayCaps;
    const auto caps = [](bool bce, bool region, bool many, bool column, bool wrap, bool utf8) {
        Caps c;
        c.back_colour_erase = bce;
        c.scroll_region = region;
        c.scroll_many = many;
        c.absolute_column = column;
        c.eager_wrap = wrap;
        c.utf8 = utf8;
        return c;
    };
    const Case cases[] = {
        {"unknown", unknown, true, caps(false, false, false, true, false, true)},
        {"bare", bare, true, caps(false, false, false, false, false, true)},
        {"bare, not UTF-8", bare, false, caps(false, false, false, false, false, false)},
        {"all", all, true, caps(true, true, true, true, true, true)},
        {"bce", erase_only, true, caps(true, false, false, false, false, true)},
        {"csr", region_only, true, caps(false, true, false, false, false, true)},
        {"indn", many_only, true, caps(false, false, true, false, false, true)},
        {"hpa", column_only, false, caps(false, false, false, true, false, false)},
        {"am", wrap_only, true, caps(false, false, false, false, true, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Caps got = pc::posix::choose_display(c.facts, nullptr, nullptr, c.utf8).caps;
        EXPECT_EQ(got.back_colour_erase, c.caps.back_colour_erase);
        EXPECT_EQ(got.scroll_region, c.caps.scroll_region);
        EXPECT_EQ(got.scroll_many, c.caps.scroll_many);
        EXPECT_EQ(got.absolute_column, c.caps.absolute_column);
        EXPECT_EQ(got.eager_wrap, c.caps.eager_wrap);
        EXPECT_EQ(got.utf8, c.caps.utf8);
    }
}

} // namespace
