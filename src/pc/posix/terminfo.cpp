#include "pc/posix/terminfo.hpp"

#include <cstring>
#include <curses.h>
#include <string_view>
#include <term.h>

namespace pc::posix {

namespace {

// A string capability of the terminal; null where the entry lacks it
// (terminfo gives -1 for a name that is no string capability).
const char* string_capability(const char* name) {
    const char* value = ::tigetstr(const_cast<char*>(name));
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// A string capability as it goes to a terminal that needs no padding: the
// delays ($<5>, $<2/>) are left out. Empty where the entry lacks it.
std::string unpadded(const char* name) {
    const char* value = string_capability(name);
    std::string text;
    if (value == nullptr) {
        return text;
    }
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        text += *p;
    }
    return text;
}

// Takes a decimal parameter of terminfo's language from the front of text:
// %pN, then %d or a width (%2d, %02d, %3d, ...); false when it is not there.
bool take_decimal_parameter(std::string_view& text, char number) {
    const char push[] = {'%', 'p', number, '%'};
    if (text.substr(0, sizeof push) != std::string_view(push, sizeof push)) {
        return false;
    }
    text.remove_prefix(sizeof push);
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() != 'd') {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

} // namespace

bool ansi_cursor_address(std::string_view cup) {
    if (cup.substr(0, 2) == "\x1b[") {
        cup.remove_prefix(2);
    } else if (cup.substr(0, 1) == "\x9b") {
        cup.remove_prefix(1);
    } else {
        return false;
    }
    // %i: the row and the column count from 1.
    if (cup.substr(0, 2) != "%i") {
        return false;
    }
    cup.remove_prefix(2);
    if (!take_decimal_parameter(cup, '1') || cup.substr(0, 1) != ";") {
        return false;
    }
    cup.remove_prefix(1);
    if (!take_decimal_parameter(cup, '2')) {
        return false;
    }
    return cup == "H" || cup == "f";
}

std::vector<KeySequence> terminfo_key_sequences() {
    std::vector<KeySequence> sequences;
    if (cur_term == nullptr) {
        return sequences;
    }
    for (const KeyCapability& capability : key_capabilities()) {
        // Null: the terminal has no such key.
        if (const char* bytes = string_capability(capability.name.c_str()); bytes != nullptr) {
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
    auto has = [](const char* name) { return string_capability(name) != nullptr; };
    auto flag = [](const char* name) { return ::tigetflag(const_cast<char*>(name)) > 0; };
    facts.back_colour_erase = flag("bce");
    facts.moves_cursor = ansi_cursor_address(unpadded("cup"));
    // The presenter sends the ECMA-48 forms that every VT100-descended
    // terminal uses for these (DECSTBM, IND as LF, RI as ESC M, SU, SD, CHA);
    // terminfo says only whether the terminal has them. The Linux console
    // and the VT100 set regions and index in them but have no SU or SD.
    facts.scroll_many = has("indn") && has("rin");
    facts.scroll_region = has("csr") && has("ind") && has("ri");
    facts.sets_column = has("hpa");
    facts.eager_wrap = flag("am") && !flag("xenl");
    if (has("acsc") && has("smacs")) {
        facts.line_drawing = string_capability("acsc");
    }
    // Both or neither: entering a screen that cannot be left is not done.
    facts.enter_alternate = unpadded("smcup");
    facts.leave_alternate = unpadded("rmcup");
    if (facts.enter_alternate.empty() || facts.leave_alternate.empty()) {
        facts.enter_alternate.clear();
        facts.leave_alternate.clear();
    }
    // Only the answer every VT100-descended terminal gives is understood.
    const char* answer = string_capability("u6");
    if (answer != nullptr && std::strcmp(answer, "\x1b[%i%d;%dR") == 0) {
        facts.ask_cursor = unpadded("u7");
    }
    facts.keys = terminfo_key_sequences();
    ::del_curterm(cur_term);
    return facts;
}

} // namespace pc::posix
