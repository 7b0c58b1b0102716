/*
 * Turns terminfo's facts and the environment's variables into the display mode, which is returned,
 * and the capabilities, screen switches and key decoder, which stay in the host state for later
 * rendering and reading.
 */
#include "pc/posix/terminal_facts.hpp"

#include <cstdlib>

#include <sys/ioctl.h>

#include "pc/posix/display_choice.hpp"
#include "pc/posix/terminfo.hpp"
#include "pc/video.hpp"

namespace pc::posix {

void terminal_size(int descriptor, int& rows, int& columns) {
    winsize size{};
    // The defaults stand unless both numbers are positive: a reply of 0 rows and 132 columns still
    // gives 25 by 80.
    rows = default_rows;
    columns = default_columns;
    if (::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
}

std::int16_t read_display(HostState& h, std::uint16_t code_page) {
    const TerminfoFacts facts = read_terminfo(h.tty);
    // A terminal without a terminfo entry goes on; only a known one is refused, before h is
    // changed.
    if (facts.known && !facts.moves_cursor) {
        return -1;
    }
    const bool utf8 =
        utf8_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    const DisplayChoice choice =
        choose_display(facts, std::getenv("COLORTERM"), std::getenv("NO_COLOR"), utf8);
    h.caps = choice.caps;
    if (utf8 && cjk_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))) {
        h.ask_cursor = facts.ask_cursor;
    }
    // The way back from the alternate screen must fit the record beside the
    // rest of the undo, or the alternate screen is not used.
    if (facts.leave_alternate.size() <= alternate_bytes_max) {
        h.enter_alternate = facts.enter_alternate;
        h.leave_alternate = facts.leave_alternate;
    }
    // This replaces the whole decoder, so the code page and delay must be set after it.
    h.decoder = make_key_decoder(facts.keys);
    h.decoder.code_page = code_page;
    h.decoder.escape_delay_ms = escape_delay_from(std::getenv("ESCDELAY"));
    return choice.mode;
}

} // namespace pc::posix
