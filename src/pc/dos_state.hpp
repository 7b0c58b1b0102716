#pragma once
// DOS's state as the machine holds it, and the types its services speak in:
// far addresses and far pointers, the register block, the vector table, the
// far heap's books, the open files and the program's arguments.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc::dos {

// A 32-bit far pointer into the machine's memory; 0 is null.
struct FarPointer {
    std::uint32_t address = 0;
    explicit operator bool() const { return address != 0; }
    friend bool operator==(const FarPointer&, const FarPointer&) = default;
};
static_assert(sizeof(FarPointer) == 4, "a far pointer takes four bytes, as on the PC");

struct FarAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    friend bool operator==(const FarAddress&, const FarAddress&) = default;
};

using InterruptRoutine = void (*)();

inline constexpr std::uint8_t ctrl_break_vector = 0x1B;
inline constexpr std::uint8_t ctrl_c_vector = 0x23;

struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    std::uint16_t cflag = 0;
};

struct TextStream; // an open file read in text mode, with its buffer

} // namespace pc::dos

namespace pc {

// Far memory is handed out from chunks of this size; a far pointer holds the
// chunk in its top byte and the offset in the rest.
inline constexpr std::size_t far_chunk_bytes = std::size_t{1} << 24;
inline constexpr std::size_t far_chunks_max = 255;
// Blocks start on this boundary: enough for a table of far pointers, and
// little lost per line.
inline constexpr std::size_t far_block_alignment = 8;
// Far memory is made ready ahead of use in windows of this size, so that the
// host need not stop for each page as it is first touched.
inline constexpr std::size_t far_window_bytes = 256 * 1024;
// The first window is this small, and each next one as large as all before
// it up to far_window_bytes: a small file makes only the pages it needs
// ready before its first screen.
inline constexpr std::size_t far_first_window_bytes = 64 * 1024;
// Once this much far memory is in use, the program holds a large file: the
// rest is made ready in large windows on their own boundary, which the host
// gives in large pages where it has them (one stop for each rather than
// hundreds). A smaller file never pays the rounding up to a large window.
inline constexpr std::size_t far_large_after_bytes = 4 * 1024 * 1024;
inline constexpr std::size_t far_large_window_bytes = 2 * 1024 * 1024;

// Gives a chunk of far memory back to the host.
struct FarChunkRelease {
    void operator()(char* chunk) const;
};

struct FarHeap {
    std::vector<std::unique_ptr<char, FarChunkRelease>> chunks; // far_chunk_bytes each, as needed
    std::size_t used_in_last = far_block_alignment;             // offset 0 of chunk 0 stays null
    std::size_t ready_in_last = 0; // bytes of the last chunk made ready
    std::size_t budget = SIZE_MAX; // bytes that may still be given
    std::size_t blocks_in_use = 0;
};

// The program's interrupt routines that vectors may point at.
inline constexpr std::size_t interrupt_routines_max = 8;
// Segment of the program's code, where its routines' far addresses lie.
inline constexpr std::uint16_t program_code_segment = 0x1000;
// Segment of the BIOS, where the vectors found at start point.
inline constexpr std::uint16_t bios_segment = 0xF000;

struct Dos {
    std::array<dos::FarAddress, 256> vectors{};                           // the vector table
    std::array<dos::InterruptRoutine, interrupt_routines_max> routines{}; // by offset
    bool break_check = true; // the Ctrl-Break check flag when there is no console
    FarHeap heap;
    std::vector<dos::TextStream*> open_files; // closed when the program ends
    struct Argument {
        std::string as_given; // the bytes the system passed
        std::string as_shown; // in the display's code page, as the program has it
    };
    std::vector<Argument> arguments;
    // The program's own argument vector: its name, then each argument's
    // as_shown, then null. The process's own arguments stay as given.
    std::vector<char*> argument_vector;
    std::string stdout_held;               // standard output gathered for a file
    std::string* stdout_capture = nullptr; // tests: where standard output goes instead
};

// Puts the vector table into its start state: every vector points into the
// BIOS, at an address of its own.
inline void reset_vectors(Dos& dos) {
    for (std::size_t n = 0; n < dos.vectors.size(); ++n) {
        dos.vectors[n] = {bios_segment, static_cast<std::uint16_t>(n * 4)};
    }
}

} // namespace pc
