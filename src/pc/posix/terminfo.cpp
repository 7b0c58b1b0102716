#include "pc/posix/terminfo.hpp"

#include <cstring>

#include <curses.h>
#include <term.h>

namespace pc::posix {

TerminfoFacts read_terminfo(int descriptor) {
    TerminfoFacts facts;
    int error = 0;
    if (::setupterm(nullptr, descriptor, &error) != OK) {
        return facts;
    }
    facts.known = true;
    facts.colours = ::tigetnum(const_cast<char*>("colors"));
    facts.back_colour_erase = ::tigetflag(const_cast<char*>("bce")) > 0;
    // Moving a region takes setting it and scrolling it by n rows both ways;
    // the Linux console sets regions but ignores the scroll sequences.
    auto has = [](const char* name) {
        const char* value = ::tigetstr(const_cast<char*>(name));
        return value != nullptr && value != reinterpret_cast<char*>(-1);
    };
    facts.scroll_region = has("csr") && has("indn") && has("rin");
    facts.keys = terminfo_key_sequences();
    ::del_curterm(cur_term);
    return facts;
}

DisplayChoice choose_display(const TerminfoFacts& facts, const char* colorterm,
                             const char* no_color) {
    DisplayChoice choice{};
    choice.caps.back_colour_erase = facts.back_colour_erase;
    choice.caps.scroll_region = facts.scroll_region;
    const int colours = facts.colours;
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        choice.caps.depth = ColourDepth::direct;
    } else if (colours >= 256) {
        choice.caps.depth = ColourDepth::indexed256;
    } else if (colours >= 16) {
        choice.caps.depth = ColourDepth::ansi16;
    } else {
        choice.caps.depth = ColourDepth::ansi8;
    }
    const bool no_colour = no_color != nullptr && no_color[0] != '\0';
    choice.mode = colours < 8 || no_colour ? monochrome_text_mode : colour_text_mode;
    return choice;
}

} // namespace pc::posix
