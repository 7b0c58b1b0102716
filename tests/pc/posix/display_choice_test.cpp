// Which locales the environment names as UTF-8: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty decides.

#include "pc/posix/display_choice.hpp"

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

} // namespace
