#pragma once
// How the terminal is driven, chosen from what terminfo says of it and from
// the environment: one pure function, so that the tests judge the screen
// with the same choice the host makes.

#include <cstdint>

#include "pc/posix/terminfo.hpp"
#include "pc/vt/render.hpp"

namespace pc::posix {

// How the terminal is driven: what the presenter may rely on, and the video
// mode the machine starts in.
struct DisplayChoice {
    vt::DisplayCaps caps; // what the presenter may send and rely on
    std::int16_t mode;    // colour_text_mode, or monochrome_text_mode
};

// The display for terminfo's facts, the environment's COLORTERM and
// NO_COLOR (each null when unset), and whether the locale's character set
// is UTF-8.
DisplayChoice choose_display(const TerminfoFacts& facts, const char* colorterm,
                             const char* no_color, bool utf8);

// Whether the locale that the environment names has UTF-8 for its
// character set: the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty names it (each null when unset), and its name says the character
// set ("C.UTF-8", "en_US.utf8"). Glyphs go as UTF-8 only then; elsewhere
// the terminal takes bytes of 0x80 and above as its own 8-bit set, in which
// 0x80-0x9F are controls.
bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang);

// Whether the locale that the environment names (as for utf8_locale) is for
// Chinese, Japanese or Korean: its name's language is zh, ja or ko
// ("ja_JP.UTF-8"). Terminals set up for those languages may draw glyphs of
// ambiguous width two cells wide, so only there is the terminal asked.
bool cjk_locale(const char* lc_all, const char* lc_ctype, const char* lang);

} // namespace pc::posix
