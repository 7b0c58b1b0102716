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
    const char* csr = ::tigetstr(const_cast<char*>("csr"));
    facts.scroll_region = csr != nullptr && csr != reinterpret_cast<char*>(-1);
    facts.keys = terminfo_key_sequences();
    ::del_curterm(cur_term);
    return facts;
}

} // namespace pc::posix
