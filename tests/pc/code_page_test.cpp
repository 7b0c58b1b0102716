#include <clocale>
#include <cstdint>
#include <cwchar>
#include <gtest/gtest.h>
#include <iconv.h>
#include <optional>
#include <ostream>
#include <string>

#include "pc/code_page.hpp"
#include "pc/cp437.hpp"

namespace pc {

// A page in a test's name: its number, not its bytes.
void PrintTo(const CodePage& page, std::ostream* os) {
    *os << "code page " << page.number;
}

} // namespace pc

namespace {

// Bytes of one code point in UTF-32 little-endian, the converters' pivot.
constexpr std::size_t utf32_bytes = 4;
constexpr std::size_t utf8_max_bytes = 4;

// The system's character converter between two encodings, closed on exit.
class Converter {
  public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // The converted form of some bytes, "" when the converter refuses them.
    std::string convert(std::string input) const {
        char output[16];
        char* in = input.data();
        std::size_t in_left = input.size();
        char* out = output;
        std::size_t out_left = sizeof output;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(handle_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
            return {};
        }
        return std::string(output, static_cast<std::size_t>(out - output));
    }

  private:
    iconv_t handle_;
};

// A code point read from UTF-32 little-endian bytes; 0 when there are none.
char32_t from_utf32le(const std::string& bytes) {
    if (bytes.size() != utf32_bytes) {
        return 0;
    }
    char32_t code_point = 0;
    for (std::size_t i = utf32_bytes; i-- > 0;) {
        code_point = (code_point << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return code_point;
}

// A code point as UTF-32 little-endian bytes.
std::string to_utf32le(char32_t code_point) {
    std::string bytes;
    for (std::size_t i = 0; i < utf32_bytes; ++i) {
        bytes += static_cast<char>((code_point >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// A format character that glibc's wcwidth still counts as one cell, while
// some terminals give it none.
constexpr char32_t soft_hyphen = U'\u00AD';

class EveryCodePage : public testing::TestWithParam<pc::CodePage> {};

// The upper half is the page's standard mapping as the system's converter
// has it; a byte that the converter refuses shows as the replacement
// character, and the soft hyphen, which terminals may give no cell, as a
// visible dash. The lower half is shared: ASCII, and the pictures of the
// controls (which the converter reads as controls) as in code page 437.
TEST_P(EveryCodePage, GlyphsMatchTheSystemConverter) {
    const pc::CodePage& page = GetParam();
    const std::string name = "CP" + std::to_string(page.number);
    Converter converter("UTF-32LE", name.c_str());
    ASSERT_TRUE(converter.valid()) << "the system has no " << name << " converter";
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string converted = converter.convert(std::string(1, static_cast<char>(byte)));
        char32_t expected = converted.empty() ? U'\uFFFD' : from_utf32le(converted);
        if (expected == soft_hyphen) {
            expected = U'\u2011'; // the non-breaking hyphen
        }
        EXPECT_EQ(page.glyphs[byte], expected) << name << " byte 0x" << std::hex << byte;
    }
    for (int byte = 0x00; byte < 0x80; ++byte) {
        EXPECT_EQ(page.glyphs[byte], pc::cp437_glyph(static_cast<std::uint8_t>(byte)))
            << name << " byte 0x" << std::hex << byte;
    }
    EXPECT_EQ(page.glyphs[0xFE], U'\u25A0') << "the stand-in for a missing character";
}

// Every glyph takes one cell on a terminal, leads back to its byte, and
// has a printable ASCII form (the form of terminals not in UTF-8, and of
// glyphs of ambiguous width where those are drawn wide); ASCII is its own
// form and never of ambiguous width.
TEST_P(EveryCodePage, GlyphsTakeOneCellAndMapBack) {
    const pc::CodePage& page = GetParam();
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(utf8, nullptr);
    const locale_t before = uselocale(utf8);
    for (int byte = 0x00; byte <= 0xFF; ++byte) {
        const char32_t glyph = page.glyphs[byte];
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1)
            << page.number << " byte 0x" << std::hex << byte;
        EXPECT_NE(glyph, soft_hyphen) << page.number << " byte 0x" << std::hex << byte;
        EXPECT_LT(glyph, 0x10000U) << "the presenter holds three UTF-8 bytes a glyph";
        const std::optional<std::uint8_t> back = pc::code_page_byte(page, glyph);
        if (glyph == U'\uFFFD') {
            EXPECT_EQ(back, std::nullopt);
        } else if (byte != 0x00) {
            // Of two bytes with one glyph, the higher: the page's own character.
            ASSERT_TRUE(back.has_value()) << page.number << " byte 0x" << std::hex << byte;
            EXPECT_EQ(page.glyphs[*back], glyph);
            EXPECT_GE(*back, byte) << page.number << " byte 0x" << std::hex << byte;
        }
        const char ascii = page.ascii[byte];
        EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << page.number << " byte 0x" << std::hex << byte;
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(ascii)), 1);
        if (byte >= 0x20 && byte < 0x7F) {
            EXPECT_EQ(ascii, byte);
            EXPECT_FALSE(page.ambiguous[byte]);
        }
    }
    uselocale(before);
    freelocale(utf8);
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryCodePage, testing::ValuesIn(pc::code_pages()),
                         [](const testing::TestParamInfo<pc::CodePage>& info) {
                             return "CP" + std::to_string(info.param.number);
                         });

// A setting names a page by its number alone; nothing else is guessed.
TEST(CodePageSetting, NamesAPageByItsNumber) {
    ASSERT_NE(pc::find_code_page(""), nullptr);
    EXPECT_EQ(pc::find_code_page("")->number, 437);
    ASSERT_NE(pc::find_code_page("866"), nullptr);
    EXPECT_EQ(pc::find_code_page("866")->number, 866);
    for (const char* unknown : {"864", "0866", "866 ", "cp866", "IBM866", "-1", "65536", "x"}) {
        EXPECT_EQ(pc::find_code_page(unknown), nullptr) << unknown;
    }
    EXPECT_EQ(pc::code_page_list(),
              "437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869");
    EXPECT_EQ(pc::code_page(866).ascii[0x80], 'A'); // the Cyrillic A
    EXPECT_EQ(pc::code_page(866).ascii[0xCD], '=');
    EXPECT_EQ(pc::code_page(850).ascii[0xF0], '-'); // the soft hyphen's dash
    // A line and a Cyrillic letter may be drawn wide; the dash and a Latin
    // letter without a Latin-1 form may not.
    EXPECT_TRUE(pc::code_page(866).ambiguous[0xCD]);
    EXPECT_TRUE(pc::code_page(866).ambiguous[0x80]);
    EXPECT_FALSE(pc::code_page(850).ambiguous[0xF0]);
    EXPECT_FALSE(pc::code_page(852).ambiguous[0xA5]);
    EXPECT_EQ(pc::code_page_byte(pc::code_page(850), U'\u00A7'), 0xF5);
    EXPECT_EQ(pc::code_page_byte(pc::code_page(437), U'\u00A7'), 0x15);
}

// Controls show as PC graphics, never as a control or as the byte itself,
// and every glyph but the zero byte's blank leads back to its byte.
TEST(Cp437, ControlBytesShowAsGraphicsAndEveryGlyphMapsBack) {
    EXPECT_EQ(pc::cp437_glyph(0x00), U' ');
    EXPECT_EQ(pc::cp437_byte(U' '), 0x20);
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
        const char32_t glyph = pc::cp437_glyph(static_cast<std::uint8_t>(byte));
        if (byte < 0x20 || byte == 0x7F) {
            EXPECT_GE(glyph, 0xA0U) << "byte 0x" << std::hex << byte;
        }
        EXPECT_FALSE(glyph >= 0x80 && glyph < 0xA0) << "byte 0x" << std::hex << byte;
        EXPECT_EQ(pc::cp437_byte(glyph), byte) << "byte 0x" << std::hex << byte;
    }
    EXPECT_EQ(pc::cp437_byte(U'\u20AC'), std::nullopt); // the euro sign is not in the set
}

// The UTF-8 forms agree with the system's, from one to four bytes long.
TEST(Cp437, Utf8EncodingMatchesTheSystemConverter) {
    Converter utf8("UTF-8", "UTF-32LE");
    ASSERT_TRUE(utf8.valid());
    for (char32_t code_point : {U'\u0041', U'\u007F', U'\u0080', U'\u00A0', U'\u07FF', U'\u0800',
                                U'\u263A', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        char bytes[utf8_max_bytes];
        const std::size_t length = pc::utf8_encode(code_point, bytes);
        EXPECT_EQ(std::string(bytes, length), utf8.convert(to_utf32le(code_point)))
            << "U+" << std::hex << static_cast<unsigned>(code_point);
    }
}

} // namespace
