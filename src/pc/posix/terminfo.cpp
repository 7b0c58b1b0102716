#include "pc/posix/terminfo.hpp"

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
