#pragma once
// The machine under the program: its state, and how it starts and ends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos.hpp"
#include "pc/keyboard.hpp"
#include "pc/video.hpp"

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
    bool break_check = true; // the Ctrl-Break check flag when there is no terminal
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

struct Machine {
    Video video;
    Keyboard keyboard;
    Dos dos;
};

// The one machine of the process.
Machine& machine();

// Starts the machine on the process's terminal (if it has one): loads the
// display's code page (GLANCER_CODEPAGE; an unknown one ends the run with a
// message and exit code 1), finds the screen size and display type, and
// records what it will give back. Nothing is changed on the terminal until
// the screen is first touched.
void boot(const char* terminal = "/dev/tty");

// Shows the video memory on the terminal, if it is taken, with the bells
// rung since the last presentation.
void present();
// Idle time: presents, then sleeps until input or a signal comes, filling
// the keyboard buffer. Returns at once when keystrokes wait.
void idle();
// The video memory for the screen layer, with the terminal taken on the
// first touch.
Video& touched_video();
// Gives the terminal back, the video memory shown first.
void give_back_console();

// Ends the program with an exit code, flushing standard output first.
[[noreturn]] void terminate(int exit_code);

// Tests: a fresh machine with no terminal, the screen of this size and mode.
void reset_headless(std::int16_t rows = default_rows, std::int16_t columns = default_columns,
                    std::int16_t mode = colour_text_mode);

// Puts the vector table into its start state: every vector points into the
// BIOS, at an address of its own.
void reset_vectors(Dos& dos);

} // namespace pc
