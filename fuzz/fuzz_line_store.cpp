// Any file, read through a stream buffer of any size from 2 bytes up, must
// load into exactly the lines that a small model of text mode and of the
// 499-character pieces gives, and release every block it took.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"
#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "pc/machine.hpp"
#include "viewer/line_store.hpp"

namespace {

// The line table block the viewer asks for, and the lines it then holds.
constexpr std::size_t table_bytes = 65000;
constexpr std::size_t slot_bytes = sizeof(pc::dos::FarPointer);
static_assert(table_bytes / slot_bytes - 1 == 16249);

constexpr std::size_t piece_characters = viewer::line_buffer_characters;
static_assert(piece_characters == 499);

// Stream buffers from 2 bytes (one byte of data and a held-back CR) to 1 KiB.
constexpr std::size_t smallest_buffer = 2;
constexpr std::size_t largest_buffer = 1024;
constexpr std::uint8_t tiny_buffer_values = 64;

// A second input byte of this value gives a short table of 2 to 257 slots
// (by the third byte) in place of the viewer's, so that short inputs reach
// the line limit too.
constexpr std::uint8_t short_table = 0xFF;
constexpr std::size_t short_table_least_slots = 2;

constexpr char ctrl_z = 0x1A;

// Far memory chunks kept from one run to the next.
constexpr std::size_t far_chunks_kept = 4;

// The stream buffer size chosen by the first input byte: a quarter of the
// values give the tiny buffers where a CR LF pair falls across two fills,
// the rest spread up to 1 KiB.
std::size_t buffer_size_from(std::uint8_t byte) {
    if (byte < tiny_buffer_values) {
        return smallest_buffer + byte;
    }
    const std::size_t rest = byte - tiny_buffer_values;
    return smallest_buffer + tiny_buffer_values +
           rest * (largest_buffer - smallest_buffer - tiny_buffer_values) /
               (255 - tiny_buffer_values);
}

// The size of the line table block chosen by the input.
std::size_t table_size_from(fuzz::InputReader& input) {
    if (fuzz::take_byte(input) != short_table) {
        return table_bytes;
    }
    return (short_table_least_slots + fuzz::take_byte(input)) * slot_bytes;
}

// The lines the file's bytes should give: the data ends at the first
// Ctrl-Z, CR LF becomes LF and a lone CR stays; a line longer than 499
// characters is held as pieces of 499, its line end going with the last
// piece; a zero byte is held as a blank; lines past the limit are not kept.
std::vector<std::string> expected_lines(std::string_view raw, std::size_t most_lines) {
    raw = raw.substr(0, raw.find(ctrl_z));
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            continue; // the LF that follows stands for the pair
        }
        text.push_back(raw[i] == '\0' ? ' ' : raw[i]);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size() && lines.size() < most_lines) {
        const std::size_t line_end = text.find('\n', start);
        const std::size_t end = line_end == std::string::npos ? text.size() : line_end;
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.empty()) {
            lines.emplace_back(); // only a line end can end an empty line
        }
        for (std::size_t from = 0; from < line.size(); from += piece_characters) {
            lines.emplace_back(line.substr(from, piece_characters));
        }
        start = end + 1;
    }
    if (lines.size() > most_lines) {
        lines.resize(most_lines);
    }
    return lines;
}

// Writes the file's bytes into an anonymous memory file; -1 when the host
// refuses one.
int memory_file(const std::string& bytes) {
    const int descriptor = memfd_create("fuzz_line_store", MFD_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            close(descriptor);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    return descriptor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader input{data, size};
    const std::size_t buffer_bytes = buffer_size_from(fuzz::take_byte(input));
    const std::size_t table_block_bytes = table_size_from(input);
    const std::size_t most_lines = table_block_bytes / slot_bytes - 1;
    const std::string file = fuzz::take_rest(input);

    const int descriptor = memory_file(file);
    fuzz::require(descriptor >= 0, "a memory file can be made");
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);

    pc::reset_headless();
    viewer::line_table_bytes = table_block_bytes;
    pc::dos::TextStream* stream = pc::dos::open_text(name.c_str(), buffer_bytes);
    fuzz::require(stream != nullptr, "the file opens");
    const viewer::LineTable table{pc::dos::far_malloc(viewer::line_table_bytes)};
    fuzz::require(static_cast<bool>(table.block), "the line table block is given");
    char line_buffer[viewer::line_buffer_bytes];
    const std::int16_t line_count = viewer::load_lines(*stream, table, line_buffer);

    const std::vector<std::string> expected = expected_lines(file, most_lines);
    fuzz::require(line_count >= 0 && static_cast<std::size_t>(line_count) <= most_lines,
                  "the line count stays within the line limit");
    fuzz::require(static_cast<std::size_t>(line_count) == expected.size(),
                  "as many lines are held as the file has pieces");
    for (std::int16_t i = 0; i < line_count; ++i) {
        const char* text = viewer::line_text(table, i);
        const std::size_t length = std::strlen(text);
        fuzz::require(length <= piece_characters, "no line text is longer than 499 characters");
        fuzz::require(std::string_view(text, length) == expected[static_cast<std::size_t>(i)],
                      "each line text is the piece of the file it stands for");
    }

    viewer::release_lines(table, line_count);
    fuzz::require(pc::dos::far_blocks_in_use() == 0, "releasing the lines frees every block");
    pc::dos::close_text(stream);
    close(descriptor);
    // The machine keeps its far memory until the program ends. Each run here
    // is a whole program, but taking a fresh chunk costs more than a run, so
    // the memory goes back only once it has grown past a few chunks.
    if (pc::machine().dos.heap.chunks.size() >= far_chunks_kept) {
        pc::dos::release_far_memory();
    }
    return 0;
}
