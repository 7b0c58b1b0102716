/*
 * Lays out video memories for the presenter's tests and judges the bytes that come of rendering
 * them. Each rendering pairs a video with a Shown, the record of what the terminal is known to
 * hold; one fresh from terminal() goes with an emulator that has been fed nothing yet. The
 * comparison with a full repaint builds such fresh pairs itself, so it needs only the emulators
 * under test and the video they should now show. The check on sequences works on the bytes alone
 * and needs no emulator.
 */
#include "support/presenter_screens.hpp"

#include <cctype>
#include <string>

namespace glancer_test {

using pc::vt::ColourDepth;
using pc::vt::DisplayCaps;
using pc::vt::Shown;

const char* depth_name(ColourDepth depth) {
    switch (depth) {
    case ColourDepth::ansi8:
        return "ansi8";
    case ColourDepth::ansi16:
        return "ansi16";
    case ColourDepth::indexed256:
        return "indexed256";
    case ColourDepth::direct:
        return "direct";
    }
    // Reached only by a value outside the four enumerators; with no default label, a compiler can
    // still warn when a new depth lacks its case.
    return "?";
}

pc::Video blank_video(int rows, int columns, std::int16_t mode) {
    pc::Video video =
        pc::make_video(static_cast<std::int16_t>(rows), static_cast<std::int16_t>(columns), mode);
    video.cursor_visible = false;
    return video;
}

// Sets only the size; every other field keeps the value a new Shown starts with.
Shown terminal(int rows, int columns) {
    Shown shown;
    shown.rows = rows;
    shown.columns = columns;
    return shown;
}

// Hands the renderer the caller's own shown, not a copy, so whatever it changes there carries over
// to the caller's next rendering.
std::string rendered(const pc::Video& video, Shown& shown, const DisplayCaps& caps) {
    std::string out;
    pc::vt::render(video, shown, caps, out);
    return out;
}

std::unique_ptr<Repainted> repainted(const pc::Video& video, int rows, int columns,
                                     const DisplayCaps& caps) {
    Shown fresh = terminal(rows, columns);
    const std::string out = rendered(video, fresh, caps);
    auto result = std::make_unique<Repainted>(rows, columns);
    result->bytes = out.size();
    result->screen.feed(out);
    return result;
}

testing::AssertionResult matches_full_repaint(const VtermScreen& vt, const StrictTerminal& strict,
                                              const pc::Video& video, const DisplayCaps& caps) {
    const int rows = strict.rows();
    const int columns = strict.columns();
    const auto full = repainted(video, rows, columns, caps);
    // The reference must erase and scroll in the same manner as the terminal under test, or the
    // two could differ through their settings alone.
    StrictTerminal strict_full(rows, columns, strict.back_colour_erase());
    if (strict.scrolls_in_own_colours()) {
        strict_full.scroll_in_own_colours();
    }
    // Rendered a second time, from another fresh Shown, because Repainted keeps the number of
    // bytes but not the bytes.
    Shown fresh = terminal(rows, columns);
    strict_full.feed(rendered(video, fresh, caps));
    // The order must match names below. Faults are taken from the terminal under test, not from
    // its reference.
    const std::vector<std::string> lists[] = {screen_differences(vt, full->screen),
                                              strict_differences(strict, strict_full),
                                              strict.faults()};
    const char* names[] = {"emulator differs", "strict terminal differs", "strict terminal faults"};
    testing::AssertionResult result = testing::AssertionSuccess();
    bool good = true;
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        if (lists[i].empty()) {
            continue;
        }
        // Turned into a failure once only: assigning again would drop the differences already
        // written to it.
        if (good) {
            result = testing::AssertionFailure();
            good = false;
        }
        result << names[i] << ":";
        for (const std::string& line : lists[i]) {
            result << "\n  " << line;
        }
        result << "\n";
    }
    return result;
}

// Fills one cell per byte, without decoding, wrapping or clipping, so the text must fit between
// column and the row's end.
void put(pc::Video& video, int row, int column, std::string_view text, std::uint8_t attribute) {
    for (char byte : text) {
        video.at(row, column++) = {static_cast<std::uint8_t>(byte), attribute};
    }
}

namespace {

// Decodes one UTF-8 code point at bytes[i], advancing i; -1 if malformed.
long decode_utf8(std::string_view bytes, std::size_t& i) {
    // Needs i inside bytes. It moves on before any check, so a call consumes at least one byte
    // even when it fails.
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) {
        return lead;
    }
    // Continuation bytes and 0xC0 and 0xC1, which could only start overlong forms, get length 0.
    // As i is already past the lead, length - 1 more bytes must remain.
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length - 1) > bytes.size()) {
        return -1;
    }
    // Keeps the lead's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4. For E2 82
    // AC, 0x2 grows to 0x82 and then to 0x20AC.
    long code_point = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i++]);
        if ((next & 0xC0) != 0x80) {
            return -1;
        }
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return code_point;
}

} // namespace

testing::AssertionResult only_own_sequences(std::string_view bytes) {
    constexpr std::string_view finals = "HABCDGmJKrST";
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t at = i;
        const long code_point = decode_utf8(bytes, i);
        if (code_point < 0) {
            return testing::AssertionFailure() << "malformed UTF-8 at byte " << at;
        }
        if (code_point == 0x1B && i < bytes.size() && bytes[i] == 'M') {
            ++i; // RI
        } else if (code_point == 0x1B) {
            if (i >= bytes.size() || bytes[i] != '[') {
                return testing::AssertionFailure() << "ESC not starting CSI at byte " << at;
            }
            std::size_t end = i + 1;
            while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                          bytes[end] == ';' || bytes[end] == '?')) {
                ++end;
            }
            if (end >= bytes.size()) {
                return testing::AssertionFailure() << "unfinished CSI at byte " << at;
            }
            const std::string_view parameters = bytes.substr(i + 1, end - i - 1);
            const char final_byte = bytes[end];
            // The one form allowed a '?'. Since l and h are not in finals, CSI 25 h without the
            // '?' is refused.
            const bool cursor_mode =
                parameters == "?25" && (final_byte == 'l' || final_byte == 'h');
            if (!cursor_mode && (parameters.find('?') != std::string_view::npos ||
                                 finals.find(final_byte) == std::string_view::npos)) {
                return testing::AssertionFailure()
                       << "foreign sequence CSI " << parameters << final_byte << " at byte " << at;
            }
            i = end + 1;
        } else if ((code_point < 0x20 && code_point != '\n') ||
                   (code_point >= 0x7F && code_point < 0xA0)) {
            // Judged on the decoded code point: C2 9B gives 0x9B and is refused, while a 0x9B byte
            // inside a longer character passes. Outside sequences, newline is the only control let
            // through.
            return testing::AssertionFailure() << "control " << code_point << " at byte " << at;
        }
    }
    return testing::AssertionSuccess();
}

pc::Video sample_screen(std::int16_t mode) {
    const bool mono = mode == pc::monochrome_text_mode;
    pc::Video video = blank_video(screen_rows, screen_columns, mode);
    // In a PC attribute the high digit is the background and the low one the foreground: 0x17 is
    // colour 7 on colour 1.
    const std::uint8_t frame = mono ? 0x70 : 0x17;
    const std::uint8_t body = mono ? 0x07 : 0x70;
    for (int column = 0; column < screen_columns; ++column) {
        video.at(0, column) = {' ', frame};
        video.at(screen_rows - 1, column) = {' ', frame};
    }
    put(video, 0, 0, " Line: 1        Col: 0", frame);
    put(video, screen_rows - 1, 0, " ESC=Quit", frame);
    for (int row = 1; row <= body_rows; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            video.at(row, column) = {' ', body};
        }
        put(video, row, 0, "The quick brown fox " + std::to_string(row), body);
    }
    // Must follow the loop, which would overwrite it. Only cells 30 to 37 take the mark colour,
    // not the whole row.
    put(video, 7, 30, "\x11 marked", mono ? 0x0F : 0x7E);
    return video;
}

// Text depends on the line number alone, so moving top_line by one shifts the same rows by one.
// top_line must not be negative, as the filler's length is computed from the line number.
pc::Video viewer_screen(int top_line, int column_offset, std::int16_t mode, int line_count,
                        int extra_marked_line) {
    const bool mono = mode == pc::monochrome_text_mode;
    pc::Video video = blank_video(screen_rows, screen_columns, mode);
    const std::uint8_t frame = mono ? 0x70 : 0x17;
    for (int column = 0; column < screen_columns; ++column) {
        video.at(0, column) = {' ', frame};
        video.at(screen_rows - 1, column) = {' ', frame};
    }
    put(video, 0, 0, " Line: " + std::to_string(top_line + 1), frame);
    put(video, 0, 18, " Col: " + std::to_string(column_offset), frame);
    put(video, screen_rows - 1, 0, " ESC=Quit               GLANCER Utility", frame);
    for (int row = 1; row <= body_rows; ++row) {
        const int line = top_line + row - 1;
        std::string text;
        if (line < line_count) {
            text = "Line " + std::to_string(line) + ": ";
            text += std::string(static_cast<std::size_t>(line * 7 % 61),
                                static_cast<char>('a' + line % 26));
            text += " end";
            if (line % 9 == 4 || line == extra_marked_line) {
                text += " \x11";
            }
        }
        const bool marked = text.find('\x11') != std::string::npos;
        const std::uint8_t attribute = mono ? (marked ? 0x0F : 0x07) : (marked ? 0x7E : 0x70);
        for (int column = 0; column < screen_columns; ++column) {
            const std::size_t index = static_cast<std::size_t>(column + column_offset);
            const char byte = index < text.size() ? text[index] : ' ';
            video.at(row, column) = {static_cast<std::uint8_t>(byte), attribute};
        }
    }
    video.cursor_visible = true;
    video.cursor_row = 6;
    video.cursor_column = 3;
    return video;
}

} // namespace glancer_test
