#include "pc/posix/terminfo.hpp"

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

} // namespace pc::posix
