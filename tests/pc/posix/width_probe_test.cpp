// The question of how wide a terminal draws glyphs of ambiguous width: the
// probe's bytes, and its answer taken out of the typed bytes by the key
// decoder however it is split, only while it is awaited and only in the
// form the question allows.

#include "pc/posix/width_probe.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/posix/key_decoder.hpp"

namespace {

using pc::posix::KeyDecoder;
using pc::posix::ReportMatch;
using Words = std::vector<std::uint16_t>;

constexpr std::uint16_t escape_word = 0x011B;
constexpr std::uint16_t down_word = 0x5000;
constexpr std::uint16_t shift_f3_word = 0x5600;
// Long after every read: whatever is pending has run out.
constexpr std::int64_t long_after_ms = 100000;

// A decoder awaiting the probe's answer.
KeyDecoder awaiting() {
    KeyDecoder decoder = pc::posix::make_key_decoder({});
    decoder.report = pc::posix::width_answer();
    return decoder;
}

// The keys that bytes given in pieces, gap_ms apart, make, and what is left
// pending resolved at the end.
Words decode_pieces(KeyDecoder& decoder, const std::vector<std::string>& pieces, int gap_ms) {
    Words words;
    std::int64_t now = 0;
    for (const std::string& piece : pieces) {
        // The host's wait ends at the decoder's time-out if that comes first.
        const int timeout = pc::posix::decode_timeout(decoder, now);
        if (timeout >= 0 && timeout < gap_ms) {
            pc::posix::decode_expire(decoder, now + timeout, words);
        }
        now += gap_ms;
        pc::posix::decode_keys(decoder, piece, now, words);
    }
    pc::posix::decode_expire(decoder, now + long_after_ms, words);
    return words;
}

TEST(WidthProbe, WritesTwoAmbiguousGlyphsOnItsRowThenAsks) {
    EXPECT_EQ(pc::posix::width_probe("\x1b[6n"), "\x1b[2;1H\u2500\u03b1\x1b[6n");
}

TEST(WidthProbe, TheAnswerIsTakenOnlyInTheQuestionsForm) {
    struct Case {
        const char* name;
        std::string bytes;
        int column; // 0: no answer taken, still awaited
        Words keys; // what the rest of the bytes type
    };
    const Case cases[] = {
        {"alone", "\x1b[2;3R", 3, {}},
        {"among keys", "ab\x1b[2;5Rcd", 5, {0x1E61, 0x3062, 0x2E63, 0x2064}},
        {"after an Escape", "\x1b\x1b[2;5R\x1b", 5, {escape_word, escape_word}},
        {"after a key sequence", "\x1b[B\x1b[2;4R", 4, {down_word}},
        // Shift-F3 reads as an answer on row 1, which the probe never asks.
        {"shift F3", "\x1b[1;2R", 0, {shift_f3_word}},
        {"after shift F3", "\x1b[1;2R\x1b[2;4R", 4, {shift_f3_word}},
        // A report no terminal sends for this question, as typed by hand.
        {"a column past the glyphs drawn wide", "\x1b[2;9R", 0, {}},
        {"a column before them", "\x1b[2;2R", 0, {}},
        {"another row", "\x1b[12;3R", 0, {}},
        {"no column", "\x1b[2R", 0, {}},
        {"too long a number", "\x1b[2;000003R", 0, {}},
        {"unfinished", "\x1b[2;", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder = awaiting();
        EXPECT_EQ(decode_pieces(decoder, {c.bytes}, 0), c.keys);
        EXPECT_EQ(decoder.reported_column, c.column);
        EXPECT_EQ(decoder.report.awaited, c.column == 0);
    }
}

// However the answer is cut into reads, and with the reads further apart
// than the escape delay, it is taken whole and the keys around it stay.
TEST(WidthProbe, TheAnswerIsTakenHoweverItIsSplit) {
    const std::string bytes = "a\x1b[2;5R\x1b[B";
    const std::size_t answer_end = 7;
    for (const int escape_delay : {pc::posix::default_escape_delay_ms, 0, 25}) {
        for (std::size_t cut = 1; cut <= answer_end; ++cut) {
            SCOPED_TRACE("escape delay " + std::to_string(escape_delay) + ", cut at " +
                         std::to_string(cut));
            KeyDecoder decoder = awaiting();
            decoder.escape_delay_ms = escape_delay;
            // A cut inside the ESC [ of the answer waits only the escape delay.
            const int gap = cut <= 3 ? 0 : 60;
            EXPECT_EQ(decode_pieces(decoder, {bytes.substr(0, cut), bytes.substr(cut)}, gap),
                      (Words{0x1E61, down_word}));
            EXPECT_EQ(decoder.reported_column, 5);
        }
    }
}

// Once the answer has come, or while none is awaited, a report is a key
// sequence like any other, which types nothing.
TEST(WidthProbe, AReportNotAwaitedIsNoAnswerAndNoKey) {
    KeyDecoder answered = awaiting();
    EXPECT_EQ(decode_pieces(answered, {"\x1b[2;3R", "\x1b[2;5R"}, 10), Words{});
    EXPECT_EQ(answered.reported_column, 3);
    KeyDecoder none = pc::posix::make_key_decoder({});
    EXPECT_EQ(decode_pieces(none, {"\x1b[2;5R", "\x1b[2;", "3R"}, 10), Words{});
    EXPECT_EQ(none.reported_column, 0);
}

// The start of an answer waits longer than a lone ESC does.
TEST(WidthProbe, TheStartOfTheAnswerWaitsForItsRest) {
    KeyDecoder decoder = awaiting();
    Words words;
    pc::posix::decode_keys(decoder, "\x1b", 0, words);
    EXPECT_EQ(pc::posix::decode_timeout(decoder, 0), decoder.escape_delay_ms);
    pc::posix::decode_keys(decoder, "[2", 0, words);
    EXPECT_EQ(pc::posix::decode_timeout(decoder, 0), pc::posix::report_piece_wait_ms);
    pc::posix::decode_keys(decoder, "x", 0, words);
    EXPECT_EQ(pc::posix::decode_timeout(decoder, 0), -1);
}

// How the bytes read one by one at the end meet the answer.
TEST(WidthProbe, MatchesTheAnswerByItsStart) {
    using Kind = ReportMatch::Kind;
    struct Case {
        std::string bytes;
        Kind kind;
        std::size_t length; // when whole
    };
    const Case cases[] = {
        {"", Kind::partial, 0},        {"\x1b", Kind::partial, 0},
        {"\x1b[", Kind::partial, 0},   {"\x1b[2", Kind::partial, 0},
        {"\x1b[2;", Kind::partial, 0}, {"\x1b[2;5", Kind::partial, 0},
        {"\x1b[2;5R", Kind::whole, 6}, {"\x1b[2;5Rx", Kind::whole, 6},
        {"\x1b[1", Kind::none, 0},     {"\x1b[2;9", Kind::none, 0},
        {"\x1b[2;12", Kind::none, 0},  {"\x1b[21", Kind::none, 0},
        {"x\x1b[2;5R", Kind::none, 0}, {"\x1bO", Kind::none, 0},
    };
    for (const Case& c : cases) {
        const ReportMatch match = pc::posix::match_report(pc::posix::width_answer(), c.bytes);
        EXPECT_EQ(match.kind, c.kind) << c.bytes.substr(1);
        EXPECT_EQ(match.length, c.length) << c.bytes.substr(1);
    }
}

TEST(WidthProbe, WideWhenTheGlyphsTookMoreThanACellEach) {
    EXPECT_FALSE(pc::posix::drawn_wide(0)); // no answer
    EXPECT_FALSE(pc::posix::drawn_wide(3));
    EXPECT_TRUE(pc::posix::drawn_wide(4)); // one of the two drawn wide
    EXPECT_TRUE(pc::posix::drawn_wide(5));
}

} // namespace
