#include "pc/posix/terminfo.hpp"

#include <cstring>

#include <curses.h>
#include <term.h>

namespace pc::posix {

std::vector<KeySequence> terminfo_key_sequences() {
    std::vector<KeySequence> sequences;
    if (cur_term == nullptr) {
        return sequences;
    }
    for (const KeyCapability& capability : key_capabilities()) {
        const char* bytes = ::tigetstr(capability.name.c_str());
        // Null: the terminal has no such key; -1: not a string capability.
        if (bytes != nullptr && bytes != reinterpret_cast<char*>(-1)) {
            sequences.push_back({bytes, capability.word});
        }
    }
    return sequences;
}

TerminfoFacts read_terminfo(int descriptor) {
    TerminfoFacts facts;
    int error = 0;
    if (::setupterm(nullptr, descriptor, &error) != OK) {
        return facts;
    }
    facts.known = true;
    facts.colours = ::tigetnum(const_cast<char*>("colors"));
    auto has = [](const char* name) {
        const char* value = ::tigetstr(const_cast<char*>(name));
        return value != nullptr && value != reinterpret_cast<char*>(-1);
    };
    auto flag = [](const char* name) { return ::tigetflag(const_cast<char*>(name)) > 0; };
    facts.back_colour_erase = flag("bce");
    facts.moves_cursor = has("cup");
    // The presenter sends the ECMA-48 forms that every VT100-descended
    // terminal uses for these (DECSTBM, IND as LF, RI as ESC M, SU, SD, CHA);
    // terminfo says only whether the terminal has them. The Linux console
    // and the VT100 set regions and index in them but have no SU or SD.
    facts.scroll_many = has("indn") && has("rin");
    facts.scroll_region = has("csr") && (facts.scroll_many || (has("ind") && has("ri")));
    facts.sets_column = has("hpa");
    facts.eager_wrap = flag("am") && !flag("xenl");
    if (has("acsc") && has("smacs")) {
        facts.line_drawing = ::tigetstr(const_cast<char*>("acsc"));
    }
    facts.keys = terminfo_key_sequences();
    ::del_curterm(cur_term);
    return facts;
}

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
