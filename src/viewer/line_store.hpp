#pragma once
// The line store: the whole file in far memory, one text per line, reached
// through a table of 32-bit far pointers indexed by line number.

#include <cstddef>
#include <cstdint>

#include "pc/dos.hpp"

namespace viewer {

// Size of the line table block; a program-wide value held in a variable.
extern std::size_t line_table_bytes;

// The line buffer: 499 characters and a terminator. Its size bounds the
// longest piece of a line kept and the column offset.
inline constexpr std::size_t line_buffer_bytes = 500;
inline constexpr std::size_t line_buffer_characters = line_buffer_bytes - 1;

struct LineTable {
    pc::dos::FarPointer block; // line_table_bytes of 32-bit far pointers, one per line text
};

// The loading of the file into the store, which goes on while the file is
// viewed: the main routine owns it, the viewing loop carries it on.
struct Loading {
    pc::dos::TextStream* file = nullptr; // the file the lines come from
    std::int16_t line_count = 0;         // lines held so far
    bool ended = false; // no line will be added: the store is what the whole file gives
};

// Lines the table holds: one less than its slots.
std::int16_t line_limit();

// Reads lines of the file into the store after the line_count held
// already: each line into a block of its own, copied once, straight from the
// stream (through the line buffer only where it lies across two reads).
// Stops silently at the end of the data, at a read error, at the line limit,
// when a line's block cannot be had, or once `wanted` lines are held; only
// in the last case can a later call go on where this one stopped (the stream
// and the table carry the state). Returns the number of lines held; adds
// the characters of the lines it holds to *characters when that is given.
std::int16_t load_lines(pc::dos::TextStream& file, LineTable table, char* line_buffer,
                        std::int16_t line_count = 0, std::int16_t wanted = INT16_MAX,
                        std::size_t* characters = nullptr);

// Frees the texts of lines 0 .. line_count - 1 in ascending order, then the
// table block.
void release_lines(LineTable table, std::int16_t line_count);

// The text of line index, zero-terminated.
const char* line_text(LineTable table, std::int16_t index);

} // namespace viewer
