#include "pc/posix/display_choice.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace pc::posix {

DisplayChoice choose_display(const TerminfoFacts& facts, const char* colorterm,
                             const char* no_color, bool utf8) {
    DisplayChoice choice{};
    choice.caps.back_colour_erase = facts.back_colour_erase;
    choice.caps.scroll_region = facts.scroll_region;
    choice.caps.scroll_many = facts.scroll_many;
    // Where terminfo does not know the terminal, only the common forms are
    // assumed: CHA is one of them.
    choice.caps.absolute_column = facts.sets_column || !facts.known;
    choice.caps.eager_wrap = facts.eager_wrap;
    choice.caps.utf8 = utf8;
    // The line-drawing set is selected as G0 (ESC ( 0), which every
    // VT100-descended terminal keeps whatever its smacs; only the bytes that
    // acsc maps to themselves are used.
    const std::string& pairs = facts.line_drawing;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto byte = static_cast<unsigned char>(pairs[i]);
        if (byte < choice.caps.line_drawing.offered.size() && pairs[i + 1] == pairs[i]) {
            choice.caps.line_drawing.offered[byte] = true;
        }
    }
    const int colours = facts.colours;
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        choice.caps.depth = vt::ColourDepth::direct;
    } else if (colours >= 256) {
        choice.caps.depth = vt::ColourDepth::indexed256;
    } else if (colours >= 16) {
        choice.caps.depth = vt::ColourDepth::ansi16;
    } else {
        choice.caps.depth = vt::ColourDepth::ansi8;
    }
    const bool no_colour = no_color != nullptr && no_color[0] != '\0';
    choice.mode = colours < 8 || no_colour ? monochrome_text_mode : colour_text_mode;
    return choice;
}

namespace {

// The name of the locale for characters: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty, else "".
const char* locale_name(const char* lc_all, const char* lc_ctype, const char* lang) {
    for (const char* value : {lc_all, lc_ctype, lang}) {
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return "";
}

} // namespace

bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    // The name is read as tmux reads it, rather than loading the locale
    // (setlocale and nl_langinfo), which costs the process some 200 KiB of
    // locale data and, for a UTF-8 locale that is named but not installed,
    // would say ASCII of a terminal that takes UTF-8.
    const char* name = locale_name(lc_all, lc_ctype, lang);
    std::string folded;
    for (const char* p = name; *p != '\0'; ++p) {
        const char c = *p;
        folded += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return folded.find("UTF-8") != std::string::npos || folded.find("UTF8") != std::string::npos;
}

bool cjk_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    // language[_territory][.charset][@modifier]: the language ends the name
    // or is followed by one of those marks.
    const std::string_view name = locale_name(lc_all, lc_ctype, lang);
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    return language == "zh" || language == "ja" || language == "ko";
}

} // namespace pc::posix
