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
                        std::int16_t line_count, std::int16_t wanted) {
    const std::int16_t limit = line_limit();
    while (line_count < wanted) {
        std::size_t length = pc::dos::read_line(file, line_buffer, line_buffer_bytes);
        if (length == 0) {
            break; // the data has ended, or a read failed
        }
        line_buffer[line_buffer_characters] = '\0';
        if (line_buffer[length - 1] == '\n') {
            line_buffer[--length] = '\0';
        } else if (length == line_buffer_characters && pc::dos::peek_byte(file) == '\n') {
            // A full piece whose line ends right after it: that line end
            // ends the piece, so no empty line appears that the file lacks.
            pc::dos::read_byte(file);
        }
        // A zero byte inside a line is held as a blank, so nothing after it
        // is lost.
        char* const end = line_buffer + length;
        for (char* zero = static_cast<char*>(std::memchr(line_buffer, '\0', length));
             zero != nullptr; zero = static_cast<char*>(
                                  std::memchr(zero, '\0', static_cast<std::size_t>(end - zero)))) {
            *zero = ' ';
        }
        const pc::dos::FarPointer text = pc::dos::far_malloc(length + 1);
        slots(table)[line_count] = text;
        if (!text) {
            break;
        }
        if (line_count == limit) {
            pc::dos::far_free(text); // the line past the limit is not kept
            break;
        }
        std::memcpy(pc::dos::far_memory(text), line_buffer, length + 1);
        ++line_count;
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
