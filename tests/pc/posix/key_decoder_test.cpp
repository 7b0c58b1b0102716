#include "pc/posix/key_decoder.hpp"
#include "pc/posix/terminfo.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <term.h>

namespace {

using pc::posix::decode_expire;
using pc::posix::decode_keys;
using pc::posix::decode_timeout;
using pc::posix::KeyDecoder;
using pc::posix::KeySequence;
using pc::posix::make_key_decoder;
using Words = std::vector<std::uint16_t>;
using namespace std::string_literals;

// The time a lone ESC waits for the rest of a sequence, unless set.
constexpr std::int64_t delay = pc::posix::default_escape_delay_ms;

// Bytes that came at a time; no bytes: the host's wait ran out then.
struct Feed {
    // Milliseconds on the scale of the escape delay. Times within one list must not go backwards,
    // since waits are measured from an earlier feed.
    std::int64_t at_ms;
    std::string bytes;
};

struct DecodeCase {
    // Also serves as the test's name suffix, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char* name;
    std::vector<Feed> feeds;
    Words words;
};

// GoogleTest finds this through the argument's namespace and prints the case name in place of the
// object's raw bytes.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c) {
    return os << c.name;
}

// What the decoder gives for the feeds, in order.
Words run_feeds(KeyDecoder& decoder, const std::vector<Feed>& feeds) {
    // Shared by all the feeds: each call appends, so the result shows the order of keys across
    // reads but not which feed gave them.
    Words out;
    for (const Feed& feed : feeds) {
        if (feed.bytes.empty()) {
            decode_expire(decoder, feed.at_ms, out);
        } else {
            decode_keys(decoder, feed.bytes, feed.at_ms, out);
        }
    }
    return out;
}

// Everything at time 0, in one read.
std::vector<Feed> at_once(std::string bytes) {
    // With no empty feed after it, the wait never runs out here. That is why escape_escape yields
    // one Escape, while escape_escape_timeout yields two from the same bytes.
    return {{0, std::move(bytes)}};
}

// Must stay above builtin_cases: both are initialised at run time in order of definition, and the
// table's rows copy this string.
const std::string forty_params(40, '1');

// A word such as 0x246A is key 0x24 with the letter j; a cursor key has a zero low byte, and a
// character without a key, such as 0x00C8, a zero high byte. Many rows end in a plain letter to
// show that the dropped sequence stopped exactly there and swallowed nothing more. Literals are
// split where a hex escape would take in the next letter, as in "\xC3" "A", and ctrl_space needs
// the s suffix because a plain literal would end at its zero byte.
const DecodeCase builtin_cases[] = {
    // Cursor keys in both cursor modes, and the VT forms of Home and End.
    {"xterm_normal_cursor",
     at_once("\033[A\033[B\033[C\033[D\033[H\033[F"),
     {0x4800, 0x5000, 0x4D00, 0x4B00, 0x4700, 0x4F00}},
    {"xterm_application_cursor",
     at_once("\033OA\033OB\033OC\033OD\033OH\033OF"),
     {0x4800, 0x5000, 0x4D00, 0x4B00, 0x4700, 0x4F00}},
    {"home_end_tilde", at_once("\033[1~\033[4~\033[7~\033[8~"), {0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"pages_insert_delete",
     at_once("\033[5~\033[6~\033[2~\033[3~"),
     {0x4900, 0x5100, 0x5200, 0x5300}},
    // Function keys in every form a terminal sends.
    {"f1_to_f10_xterm",
     at_once("\033OP\033OQ\033OR\033OS\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~"),
     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"f1_to_f4_vt", at_once("\033[11~\033[12~\033[13~\033[14~"), {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"f1_to_f5_linux_console",
     at_once("\033[[A\033[[B\033[[C\033[[D\033[[E"),
     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"f11_f12_never_delivered", at_once("\033[23~\033[24~\033[23;2~\033[24;5~x"), {0x2D78}},
    {"modified_function_keys",
     at_once("\033[1;2P\033[1;5Q\033[1;3R\033[21;2~\033[21;5~\033[21;3~\033[15;6~"),
     {0x5400, 0x5F00, 0x6A00, 0x5D00, 0x6700, 0x7100, 0x6200}},
    // Modifiers on the cursor keys.
    {"ctrl_cursor_keys",
     at_once("\033[1;5D\033[1;5C\033[1;5H\033[1;5F\033[5;5~\033[6;5~"),
     {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
    {"ctrl_shift_is_ctrl", at_once("\033[1;6D\033[5;6~"), {0x7300, 0x8400}},
    {"shift_cursor_is_plain",
     at_once("\033[1;2A\033[6;2~\033[1;2H\033[3;2~"),
     {0x4800, 0x5100, 0x4700, 0x5300}},
    {"unreported_dropped",
     at_once("\033[1;5A\033[1;5B\033[2;5~\033[1;3A\033[5;3~\033[1;7D\033[1;9C"
             "q"),
     {0x1071}},
    {"shift_tab", at_once("\033[Z"), {0x0F00}},
    {"keypad_application_mode", at_once("\033Ox\033Oq\033OM"), {0x4838, 0x4F31, 0x1C0D}},
    // Sequences split between reads.
    {"split_escape_then_rest", {{0, "\033"}, {5, "[A"}}, {0x4800}},
    {"split_in_three", {{0, "\033["}, {3, "1;5"}, {6, "D"}}, {0x7300}},
    {"split_linux_f1", {{0, "\033[["}, {4, "A"}}, {0x3B00}},
    {"split_ss3", {{0, "\033O"}, {2, "P"}}, {0x3B00}},
    {"split_then_timeout_does_nothing", {{0, "\033"}, {5, "[A"}, {delay + 15, ""}}, {0x4800}},
    // The lone Escape, timed from its byte.
    {"escape_before_delay", {{0, "\033"}, {delay - 1, ""}}, {}},
    {"escape_at_delay", {{0, "\033"}, {delay, ""}}, {0x011B}},
    {"escape_late_check", {{100, "\033"}, {100 + delay - 1, ""}, {100 + delay, ""}}, {0x011B}},
    {"sequence_after_early_check", {{0, "\033"}, {delay - 1, ""}, {delay - 1, "[A"}}, {0x4800}},
    {"text_after_escape", {{0, "\033"}, {delay, ""}, {delay + 5, "j"}}, {0x011B, 0x246A}},
    // An arrow whose bytes a slow link delivers apart: Down while the rest
    // comes within the delay, Escape and two letters once it has run out.
    {"arrow_split_within_delay", {{0, "\033"}, {delay - 1, ""}, {delay - 1, "[B"}}, {0x5000}},
    {"arrow_split_past_delay",
     {{0, "\033"}, {delay, ""}, {delay + 1, "[B"}},
     {0x011B, 0x1A5B, 0x3042}},
    // Bytes fed before the wait ran out belong to the sequence, however late.
    {"late_read_still_joins", {{0, "\033"}, {delay + 15, "[B"}}, {0x5000}},
    {"escape_escape", at_once("\033\033"), {0x011B}},
    {"escape_escape_timeout", {{0, "\033\033"}, {delay, ""}}, {0x011B, 0x011B}},
    {"escape_then_key", at_once("\033\033[A"), {0x011B, 0x4800}},
    {"escape_split_then_escape",
     {{0, "\033"}, {10, "\033"}, {10 + delay - 1, ""}, {10 + delay, ""}},
     {0x011B, 0x011B}},
    // Alt and a key: dropped whole.
    {"alt_letter", at_once("\033xy"), {0x1579}},
    {"alt_enter_and_backspace",
     at_once("\033\r\033\x7f"
             "z"),
     {0x2C7A}},
    {"alt_utf8",
     at_once("\033\xC3\xA9"
             "z"),
     {0x2C7A}},
    {"alt_utf8_split", {{0, "\033\xE2"}, {1, "\x95\x9A"}, {2, "z"}}, {0x2C7A}},
    {"alt_bracket_timeout", {{0, "\033["}, {delay, ""}, {delay + 5, "A"}}, {0x1E41}},
    {"alt_o_timeout", {{0, "\033O"}, {delay, ""}, {delay + 5, "A"}}, {0x1E41}},
    // Unknown sequences: consumed whole, never Escape and letters.
    {"unknown_csi", at_once("\033[99zk"), {0x256B}},
    {"unknown_csi_split", {{0, "\033[9"}, {2, "9z"}, {3, "k"}}, {0x256B}},
    {"unknown_ss3", at_once("\033OZk"), {0x256B}},
    {"csi_broken_by_control", at_once("\033[1\003"), {0x2E03}},
    {"csi_broken_by_escape", at_once("\033[\033[B"), {0x5000}},
    {"csi_broken_by_high_byte", at_once("\033[12\xC3\xA9"), {0x0082}},
    {"unfinished_csi_timeout", {{0, "\033[1;5"}, {delay, ""}, {delay + 5, "j"}}, {0x246A}},
    {"long_csi_dropped_whole", at_once("\033[" + forty_params + "Aj"), {0x246A}},
    {"long_csi_split", {{0, "\033[" + forty_params}, {1, forty_params}, {2, "mj"}}, {0x246A}},
    {"modify_other_keys", at_once("\033[27;5;9~j"), {0x246A}},
    // What a terminal sends back or reports: strings, mouse, focus, paste.
    {"osc_bel", at_once("\033]11;rgb:0000/0000/0000\007j"), {0x246A}},
    {"osc_st", at_once("\033]0;title\033\\j"), {0x246A}},
    {"dcs", at_once("\033P1$r0m\033\\j"), {0x246A}},
    {"apc", at_once("\033_Gi=1;OK\033\\j"), {0x246A}},
    {"osc_split", {{0, "\033]11;rgb:00"}, {2, "00/0000/0000\033"}, {3, "\\j"}}, {0x246A}},
    {"osc_long_split",
     {{0, "\033]52;c;" + forty_params}, {1, forty_params + "\033"}, {2, "\\j"}},
     {0x246A}},
    {"string_cut_by_new_sequence", at_once("\033]0;abc\033[A"), {0x4800}},
    {"x10_mouse", at_once("\033[M !!\033[M\xE0\xFF\xFFj"), {0x246A}},
    {"x10_mouse_split", {{0, "\033[M"}, {1, " !"}, {2, "!j"}}, {0x246A}},
    {"sgr_mouse", at_once("\033[<0;10;5M\033[<0;10;5mj"), {0x246A}},
    {"focus_events", at_once("\033[I\033[Oj"), {0x246A}},
    {"bracketed_paste", at_once("\033[200~hi\033[201~"), {0x2368, 0x1769}},
    // Text in UTF-8, mapped to code page 437.
    {"utf8_box_drawing", at_once("\xE2\x95\x9A"), {0x00C8}},
    {"utf8_latin", at_once("\xC3\xA9"), {0x0082}},
    {"utf8_control_graphic", at_once("\xE2\x98\xBA"), {0x0001}},
    {"utf8_emoji_dropped", at_once("\xF0\x9F\x98\x80j"), {0x246A}},
    {"utf8_no_glyph_dropped", at_once("\xE2\x82\xACj"), {0x246A}},
    {"utf8_truncated",
     at_once("\xC3"
             "A"),
     {0x1E41}},
    {"utf8_truncated_three", at_once("\xE2\x95j"), {0x246A}},
    {"utf8_lone_continuation", at_once("\x80\xBFj"), {0x246A}},
    {"utf8_overlong", at_once("\xC0\xAF\xE0\x80\xAFj"), {0x246A}},
    {"utf8_surrogate", at_once("\xED\xA0\x80j"), {0x246A}},
    {"utf8_past_unicode", at_once("\xF4\x90\x80\x80\xF5j"), {0x246A}},
    {"utf8_split", {{0, "\xE2\x95"}, {1, "\x9A"}}, {0x00C8}},
    {"utf8_split_timeout", {{0, "\xE2\x95"}, {delay, ""}, {delay + 5, "j"}}, {0x246A}},
    // Single bytes.
    {"ctrl_c", at_once("\003"), {0x2E03}},
    {"ctrl_letters", at_once("\001\032\021"), {0x1E01, 0x2C1A, 0x1011}},
    {"enter", at_once("\r\n"), {0x1C0D, 0x1C0D}},
    {"backspace", at_once("\x7f\b"), {0x0E08, 0x0E08}},
    {"tab", at_once("\t"), {0x0F09}},
    {"ctrl_space", at_once("\0"s), {0x0300}},
    {"ctrl_punctuation", at_once("\034\035\036\037"), {0x2B1C, 0x1B1D, 0x071E, 0x0C1F}},
    {"digits",
     at_once("1234567890"),
     {0x0231, 0x0332, 0x0433, 0x0534, 0x0635, 0x0736, 0x0837, 0x0938, 0x0A39, 0x0B30}},
    {"letters_and_symbols",
     at_once("aZ ~!?["),
     {0x1E61, 0x2C5A, 0x3920, 0x297E, 0x0221, 0x353F, 0x1A5B}},
};

class BuiltinDecode : public testing::TestWithParam<DecodeCase> {};

// The rows around the delay fix its edge. In escape_late_check the ESC comes at 100, so a check at
// 100 + delay - 1 gives nothing and one at 100 + delay gives 0x011B. In arrow_split_past_delay the
// Escape is already out when "[B" arrives, so those bytes become two ordinary keys.
TEST_P(BuiltinDecode, GivesKeystrokes) {
    // An empty list leaves just the built-in forms. Each case gets a fresh decoder, or bytes left
    // pending by one row would join the next.
    KeyDecoder decoder = make_key_decoder({});
    EXPECT_EQ(run_feeds(decoder, GetParam().feeds), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuiltinDecode, testing::ValuesIn(builtin_cases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             // GoogleTest would otherwise number the cases, and a failure would
                             // not tell which row it came from.
                             return std::string(info.param.name);
                         });

// A typed character becomes its byte in the display's code page; one the
// page lacks is dropped, and the marks are the same bytes in every page.
TEST(KeyDecoderCodePage, CharactersMapToThePagesBytes) {
    KeyDecoder decoder = make_key_decoder({});
    // The page is a plain field that can be set after construction; it decides which characters
    // have a byte at all.
    decoder.code_page = 866;
    const Words words =
        run_feeds(decoder, at_once("\xD0\x96\xD1\x8F\xC3\xA9\xE2\x95\x94\xE2\x96\xBAj"));
    // Zhe 0x86, ya 0xEF, e-acute dropped, the double corner 0xC9, the right mark 0x10.
    EXPECT_EQ(words, (Words{0x0086, 0x00EF, 0x00C9, 0x0010, 0x246A}));
    // The same decoder follows the new page at its next call. Now Zhe is the character dropped,
    // and e-acute gives 0x82.
    decoder.code_page = 437;
    EXPECT_EQ(run_feeds(decoder, at_once("\xD0\x96\xC3\xA9")), (Words{0x0082}));
}

// Checks the wait a caller should use before its next decode_expire: -1 with nothing pending,
// otherwise the time left, down to zero.
TEST(KeyDecoderTimeout, CountsFromTheFirstPendingByte) {
    KeyDecoder decoder = make_key_decoder({});
    Words out;
    EXPECT_EQ(decode_timeout(decoder, 0), -1);
    decode_keys(decoder, "\033", 10, out);
    EXPECT_EQ(decode_timeout(decoder, 10), delay);
    decode_keys(decoder, "[1", 20, out);
    // The second read does not restart the clock: the sequence began at 10, so at 20 ten
    // milliseconds of the delay are gone.
    EXPECT_EQ(decode_timeout(decoder, 20), delay - 10);
    // Five milliseconds past the deadline the answer stops at 0, since a negative number would
    // blur with the -1 for nothing pending.
    EXPECT_EQ(decode_timeout(decoder, 10 + delay + 5), 0);
    // Asking decode_timeout about a later time gave nothing up, so the tilde still completes
    // "\033[1~", which is Home.
    decode_keys(decoder, "~", 21, out);
    EXPECT_EQ(out, Words{0x4700});
    EXPECT_EQ(decode_timeout(decoder, 21), -1);
}

TEST(KeyDecoderTimeout, TheDelayFollowsEscdelay) {
    const std::vector<std::pair<const char*, int>> values = {
        {nullptr, pc::posix::default_escape_delay_ms},
        {"", pc::posix::default_escape_delay_ms},
        {"1000", 1000},
        {"0", 0},
        {"007", 7},
        {"-5", pc::posix::default_escape_delay_ms},
        {"10ms", pc::posix::default_escape_delay_ms},
        {" 10", pc::posix::default_escape_delay_ms},
        {"10000", 10000},
        // Held to ten seconds, however many digits.
        {"10001", pc::posix::max_escape_delay_ms},
        {"2147483647", pc::posix::max_escape_delay_ms},
        {"99999999999999999999999", pc::posix::max_escape_delay_ms},
    };
    for (const auto& [value, expected] : values) {
        EXPECT_EQ(pc::posix::escape_delay_from(value), expected) << (value ? value : "unset");
    }
    // A delay of one second lets an arrow split by most of it through.
    KeyDecoder decoder = make_key_decoder({});
    decoder.escape_delay_ms = 1000;
    EXPECT_EQ(run_feeds(decoder, {{0, "\033"}, {999, ""}, {999, "[B"}}), Words{0x5000});
    EXPECT_EQ(run_feeds(decoder, {{0, "\033"}, {1000, ""}}), Words{0x011B});
    // None at all: Escape as soon as the wait finds nothing more.
    decoder.escape_delay_ms = 0;
    EXPECT_EQ(decode_timeout(decoder, 0), -1);
    EXPECT_EQ(run_feeds(decoder, {{5, "\033"}, {5, ""}}), Words{0x011B});
}

TEST(KeyDecoderTimeout, RestartsForBytesAfterACompletedKey) {
    KeyDecoder decoder = make_key_decoder({});
    Words out;
    decode_keys(decoder, "\033", 0, out);
    decode_keys(decoder, "\033", 20, out);
    EXPECT_EQ(out, Words{0x011B});
    // The second ESC settled the first as a key and became the first pending byte itself. Its wait
    // runs from 20, so the full delay is left rather than delay - 20.
    EXPECT_EQ(decode_timeout(decoder, 20), delay);
}

TEST(KeyDecoderTable, LongestMatchWins) {
    // One terminal string that begins another.
    const std::vector<KeySequence> keys = {{"\033[9", 0x1111}, {"\033[9x", 0x2222}};
    // A complete match that could still grow is held back. After "\033[9" an x gives 0x2222; a j
    // rules out the longer string, so 0x1111 comes out and j is decoded on its own; and when the
    // wait runs out the short match is delivered, where an unknown unfinished sequence would be
    // dropped.
    const std::vector<std::pair<std::vector<Feed>, Words>> cases = {
        {at_once("\033[9x"), {0x2222}},
        {{{0, "\033[9"}, {5, "x"}}, {0x2222}},
        {{{0, "\033[9"}, {delay, ""}}, {0x1111}},
        {at_once("\033[9j"), {0x1111, 0x246A}},
    };
    for (const auto& [feeds, words] : cases) {
        KeyDecoder decoder = make_key_decoder(keys);
        EXPECT_EQ(run_feeds(decoder, feeds), words) << feeds.front().bytes;
    }
}

// A long string held between reads keeps enough of its start that what
// follows cannot make a known key with it: the string opens as a key the
// terminal names, which its own bytes never complete.
TEST(KeyDecoderTable, LongStringHeldKeepsItsStart) {
    const std::vector<KeySequence> keys = {{"\033X!!!", 0x1111}};
    const std::string opening = "\033XX" + forty_params;
    const std::vector<std::vector<Feed>> ways = {
        at_once(opening + "!!!\033\\j"),
        {{0, opening}, {1, "!!!"}, {2, "\033"}, {3, "\\j"}},
        {{0, opening + "\033"}, {1, "\\j"}},
    };
    for (const std::vector<Feed>& feeds : ways) {
        KeyDecoder decoder = make_key_decoder(keys);
        EXPECT_EQ(run_feeds(decoder, feeds), Words{0x246A}) << feeds.size() << " reads";
        EXPECT_LE(decoder.pending.size(), pc::posix::max_pending_bytes);
    }
}

TEST(KeyDecoderTable, TerminfoRulesOverBuiltInForms) {
    // The built-in meaning of "\033[1~" is Home, 0x4700, so 0x5200 proves that the given table is
    // consulted first. The entries for "x" and a bare ESC must not take effect: x keeps its usual
    // word 0x2D78.
    KeyDecoder decoder = make_key_decoder({{"\033[1~", 0x5200}, {"x", 0x1234}, {"\033", 0x1234}});
    Words out;
    decode_keys(decoder, "\033[1~x", 0, out);
    // The strings that do not start an escape sequence are ignored.
    EXPECT_EQ(out, (Words{0x5200, 0x2D78}));
}

// A terminfo entry set up by name for the life of the object.
class TerminfoEntry {
  public:
    explicit TerminfoEntry(const char* name) {
        // Passing a status pointer matters: without one, setupterm prints a message and exits the
        // whole test program when the entry is missing.
        int status = 0;
        // setupterm gives 0 and a status of 1 when it found the entry.
        found_ = setupterm(name, 1, &status) == 0 && status == 1;
    }
    ~TerminfoEntry() {
        if (found_) {
            // Frees whatever terminal is current, and cur_term is a single global, so these
            // objects must not overlap in time.
            del_curterm(cur_term);
        }
    }
    // A copy would free the same terminal a second time.
    TerminfoEntry(const TerminfoEntry&) = delete;
    TerminfoEntry& operator=(const TerminfoEntry&) = delete;
    bool found() const { return found_; }

  private:
    bool found_ = false;
};

// One terminal's input, fed in a single read at time 0. The same terminal may appear in several
// rows.
struct TerminalCase {
    const char* terminal;
    std::string bytes;
    Words words;
};

std::ostream& operator<<(std::ostream& os, const TerminalCase& c) {
    return os << c.terminal;
}

// The rows mix strings from the entry with built-in forms, so that loading terminfo is shown to
// add keys without losing any: xterm gives Up for both "\033OA" and "\033[A". The rxvt row has
// five sequences but four words, because "\033Oa" yields nothing, just as Ctrl with Up is dropped
// in the built-in cases.
const TerminalCase terminal_cases[] = {
    {"xterm",
     "\033OA\033[A\033OH\033[1;5D\033OP\033[21~",
     {0x4800, 0x4800, 0x4700, 0x7300, 0x3B00, 0x4400}},
    {"linux",
     "\033[[A\033[[E\033[1~\033[4~\033[A\033[6~",
     {0x3B00, 0x3F00, 0x4700, 0x4F00, 0x4800, 0x5100}},
    {"linux", "\033\t", {0x0F00}},
    {"screen", "\033[1~\033[4~\033OA\033OP\033[2~", {0x4700, 0x4F00, 0x4800, 0x3B00, 0x5200}},
    {"tmux", "\033[1~\033[4~\033[1;5C\033[5;5~\033[1;2B", {0x4700, 0x4F00, 0x7400, 0x8400, 0x5000}},
    // rxvt's own forms, known only through terminfo.
    {"rxvt", "\033Od\033Oc\033[a\033[7$\033Oa", {0x7300, 0x7400, 0x4800, 0x4700}},
};

class TerminfoDecode : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminfoDecode, GivesKeystrokes) {
    const TerminalCase& c = GetParam();
    // Declared outside the block so that the sequences outlive the entry. Decoding runs after the
    // terminal is freed, so neither they nor the decoder may point into terminfo's memory.
    std::vector<KeySequence> keys;
    {
        TerminfoEntry entry(c.terminal);
        // Which entries are installed differs between machines, so a missing one skips the case.
        // The skip returns from the test body, and the entry's destructor still runs.
        if (!entry.found()) {
            GTEST_SKIP() << "no terminfo entry for " << c.terminal;
        }
        // Takes no argument because it reads the current terminal, so it must be called while
        // entry is alive.
        keys = pc::posix::terminfo_key_sequences();
    }
    KeyDecoder decoder = make_key_decoder(keys);
    Words out;
    decode_keys(decoder, c.bytes, 0, out);
    // Settles whatever the single read left open, such as a terminfo string held back because it
    // begins a longer one.
    decode_expire(decoder, delay, out);
    EXPECT_EQ(out, c.words);
}

// No name generator here: names must be unique, and "linux" occurs twice, so the cases go by
// number.
INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoDecode, testing::ValuesIn(terminal_cases));

TEST(TerminfoKeys, RxvtFormsNeedTerminfo) {
    KeyDecoder decoder = make_key_decoder({});
    Words out;
    decode_keys(decoder, "\033Od\033[a\033[7$", 0, out);
    // "\033[7$" has no final byte and is still pending after the read. Running out the wait shows
    // that it is dropped whole, not released as Escape and characters.
    decode_expire(decoder, delay, out);
    EXPECT_EQ(out, Words{});
}

TEST(TerminfoKeys, NoneWithoutATerminal) {
    { TerminfoEntry entry("xterm"); }
    // The entry above was destroyed at its closing brace, so no terminal is current. The result
    // must then be an empty list, which make_key_decoder accepts and which leaves the built-in
    // forms working.
    EXPECT_TRUE(pc::posix::terminfo_key_sequences().empty());
}

} // namespace
