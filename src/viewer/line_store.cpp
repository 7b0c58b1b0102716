#include "viewer/line_store.hpp"

#include <cstring>

namespace viewer {

std::size_t line_table_bytes = 65000;

namespace {

pc::dos::FarPointer* slots(LineTable table) {
    return static_cast<pc::dos::FarPointer*>(pc::dos::far_memory(table.block));
}

} // namespace

std::int16_t line_limit() {
    return static_cast<std::int16_t>(line_table_bytes / sizeof(pc::dos::FarPointer) - 1u);
}

std::int16_t load_lines(pc::dos::TextStream& file, LineTable table, char* line_buffer,
                        std::int16_t line_count, std::int16_t wanted, std::size_t* characters) {
    const std::int16_t limit = line_limit();
    while (line_count < wanted) {
        const char* text = nullptr;
        std::size_t length =
            pc::dos::read_line_in_place(file, line_buffer, line_buffer_bytes, &text);
        if (length == 0) {
            break; // the data has ended, or a read failed
        }
        const bool full_piece = text[length - 1] != '\n' && length == line_buffer_characters;
        if (text[length - 1] == '\n') {
            --length;
        }
        const pc::dos::FarPointer block = pc::dos::far_malloc(length + 1);
        slots(table)[line_count] = block;
        if (!block) {
            break;
        }
        if (line_count == limit) {
            pc::dos::far_free(block); // the line past the limit is not kept
            break;
        }
        // The one copy of the line: from the stream straight into its block.
        char* const copy = static_cast<char*>(pc::dos::far_memory(block));
        std::memcpy(copy, text, length);
        copy[length] = '\0';
        // A zero byte inside a line is held as a blank, so nothing after it
        // is lost.
        char* const end = copy + length;
        for (char* zero = static_cast<char*>(std::memchr(copy, '\0', length)); zero != nullptr;
             zero = static_cast<char*>(
                 std::memchr(zero, '\0', static_cast<std::size_t>(end - zero)))) {
            *zero = ' ';
        }
        if (full_piece && pc::dos::peek_byte(file) == '\n') {
            // A full piece whose line ends right after it: that line end
            // ends the piece, so no empty line appears that the file lacks.
            pc::dos::read_byte(file);
        }
        ++line_count;
        if (characters != nullptr) {
            *characters += length;
        }
    }
    return line_count;
}

void release_lines(LineTable table, std::int16_t line_count) {
    for (std::int16_t i = 0; i < line_count; ++i) {
        pc::dos::far_free(slots(table)[i]);
    }
    pc::dos::far_free(table.block);
}

const char* line_text(LineTable table, std::int16_t index) {
    return static_cast<const char*>(pc::dos::far_memory(slots(table)[index]));
}

} // namespace viewer
