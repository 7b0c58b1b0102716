#pragma once
// Decoding a terminal's input bytes into PC keystroke words (scan code high,
// character code low). Pure: bytes and the time come in as data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/code_page.hpp"

namespace pc::posix {

// How long a lone ESC waits for the rest of a sequence before it is Escape,
// unless ESCDELAY says otherwise. A terminal sends a key's bytes in one
// write, but a hop on the way (a congested radio link, a loaded relay) may
// deliver them in two packets tens of milliseconds apart; 150 ms lets such
// a split through, and Escape still leaves the viewer before a user waits
// on it.
inline constexpr int default_escape_delay_ms = 150;
// The longest escape delay ESCDELAY may set: a larger value, as a mistyped
// one, would leave a lone Escape waiting so long that it never quits.
inline constexpr int max_escape_delay_ms = 10000;

// Longest escape sequence kept whole, and the longest known sequence; a
// longer one is still dropped whole, but only its first bytes are held
// while it is unfinished, and a string's last ESC, which may begin its end.
inline constexpr std::size_t max_sequence_bytes = 32;
inline constexpr std::size_t max_pending_bytes = max_sequence_bytes + 1;

// The longest number of a row or column read from a cursor report.
inline constexpr std::size_t report_digits_max = 5;
// The longest cursor report taken: ESC [ row ; column R.
inline constexpr std::size_t report_bytes_max = 2 + report_digits_max + 1 + report_digits_max + 1;

// How long an awaited cursor report may take from its first byte to its
// last: longer than the escape delay, since a report split by a slow link
// is no key that a user waits on.
inline constexpr int report_piece_wait_ms = 1000;

// A cursor position report that a question asked for and the decoder takes
// out of the input (ESC [ row ; column R), in the one form the question
// allows: that row and a column in a range. Any other report, and any
// report while none is awaited, is decoded as the key sequence it is.
struct AwaitedReport {
    bool awaited = false; // a question is outstanding
    int row = 0;          // the row its answer names
    int first_column = 0; // the columns its answer may name
    int last_column = 0;
};

// How the start of some bytes meets an awaited report.
struct ReportMatch {
    enum class Kind {
        none,    // they cannot begin the awaited report
        partial, // they begin it, and it is not yet whole
        whole,   // the report is there, `length` bytes long
    };
    Kind kind = Kind::none;
    std::size_t length = 0;
    int column = 0; // the column it names, when whole
};

// Matches the start of bytes against the report awaited (whether or not it
// is still awaited). Allocates nothing: async-signal-safe.
ReportMatch match_report(const AwaitedReport& report, std::string_view bytes);

struct KeySequence {
    std::string bytes;  // what the terminal sends
    std::uint16_t word; // the PC keystroke it stands for
};

struct KeyDecoder {
    std::vector<KeySequence> sequences;            // terminfo's and the common xterm forms
    std::string pending;                           // bytes of an unfinished sequence or character
    std::int64_t pending_since_ms = 0;             // when the first pending byte came
    std::uint16_t code_page = default_code_page;   // typed characters map back to its bytes
    int escape_delay_ms = default_escape_delay_ms; // a lone ESC is Escape after this long
    AwaitedReport report;                          // a cursor report to take out of the input
    int reported_column = 0; // the awaited report's column once it came; 0 before
};

// The escape delay an ESCDELAY value names: a whole number of
// milliseconds, from 0, in decimal digits alone, held to the maximum; null,
// empty or anything else gives the default.
int escape_delay_from(const char* value);

// A decoder that knows these sequences (from terminfo) and the common
// xterm CSI and SS3 forms.
KeyDecoder make_key_decoder(std::vector<KeySequence> terminfo_keys);

// Feeds bytes that came at now_ms; appends every keystroke they complete.
void decode_keys(KeyDecoder& decoder, std::string_view bytes, std::int64_t now_ms,
                 std::vector<std::uint16_t>& out);

// Milliseconds until pending bytes must be resolved; -1 when none wait. The
// start of an awaited report waits report_piece_wait_ms when that is the
// longer.
int decode_timeout(const KeyDecoder& decoder, std::int64_t now_ms);

// Resolves what is pending once its time has run out: a lone ESC becomes
// Escape; an unfinished sequence is dropped.
void decode_expire(KeyDecoder& decoder, std::int64_t now_ms, std::vector<std::uint16_t>& out);

// A terminfo key capability and the PC keystroke its string stands for.
struct KeyCapability {
    std::string name;   // the capability's name, as kcuu1
    std::uint16_t word; // the PC keystroke
};

// The key capabilities the decoder gives meaning to: the terminfo reader
// looks each up and hands the strings it finds to make_key_decoder.
std::vector<KeyCapability> key_capabilities();

} // namespace pc::posix
