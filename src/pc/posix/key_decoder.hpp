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

// Longest escape sequence kept whole, and the longest known sequence; a
// longer one is still dropped whole, but only its first bytes are held
// while it is unfinished, and a string's last ESC, which may begin its end.
inline constexpr std::size_t max_sequence_bytes = 32;
inline constexpr std::size_t max_pending_bytes = max_sequence_bytes + 1;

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
};

// The escape delay an ESCDELAY value names: a whole number of
// milliseconds, from 0, in decimal digits alone; null, empty or anything
// else gives the default.
int escape_delay_from(const char* value);

// A decoder that knows these sequences (from terminfo) and the common
// xterm CSI and SS3 forms.
KeyDecoder make_key_decoder(std::vector<KeySequence> terminfo_keys);

// Feeds bytes that came at now_ms; appends every keystroke they complete.
void decode_keys(KeyDecoder& decoder, std::string_view bytes, std::int64_t now_ms,
                 std::vector<std::uint16_t>& out);

// Milliseconds until pending bytes must be resolved; -1 when none wait.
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
