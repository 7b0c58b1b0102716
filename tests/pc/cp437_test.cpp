#include "pc/cp437.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>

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

// The printable bytes, where the system's IBM437 agrees with the PC's glyphs
// (it reads 0x01-0x1F and 0x7F as controls, the PC shows graphics there).
TEST(Cp437, PrintableGlyphsMatchTheSystemConverter) {
    Converter ibm437("UTF-32LE", "IBM437");
    ASSERT_TRUE(ibm437.valid()) << "the system has no IBM437 converter";
    for (int byte = 0x20; byte <= 0xFE; ++byte) {
        if (byte == 0x7F) {
            continue;
        }
        const char32_t expected =
            from_utf32le(ibm437.convert(std::string(1, static_cast<char>(byte))));
        EXPECT_EQ(pc::cp437_glyph(static_cast<std::uint8_t>(byte)), expected)
            << "byte 0x" << std::hex << byte;
    }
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
