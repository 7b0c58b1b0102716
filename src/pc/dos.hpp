#pragma once
// The DOS services that the program reaches, directly or through its
// run-time layer: text-mode file reading, the far heap, standard output, the
// standard-input status, interrupt vectors, the Ctrl-Break check flag and the
// idle interrupt.

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/dos_state.hpp"

namespace pc::dos {

// ---- The command line ----

// Shown for a character of an argument that the display's code page lacks:
// the small square, the same byte in every page.
inline constexpr char stand_in_glyph = static_cast<char>(0xFE);

// Gives the program its arguments as the PC has them, in an argument vector
// of its own (argc entries and a null): each UTF-8 character becomes its byte
// in the display's code page (a character the PC lacks, or a malformed byte,
// becomes the stand-in glyph). The process's arguments are left as given, so
// that the system shows the command as it was typed, and their bytes are
// kept, so that opening an argument opens exactly the file that was named.
char** take_command_line(int argc, char** argv);

// ---- Files (functions 3Dh and 3Fh, in text mode) ----

// Stream buffer size of the run-time layer: large, so that loading a big
// file costs few reads.
inline constexpr std::size_t default_stream_buffer_bytes = 64 * 1024;

// The name a file is opened by on the host system.
std::string host_file_name(const char* name);

// Opens a file read-only in text mode; null when it cannot be opened (also
// for a directory). The stream is closed when the program ends.
TextStream* open_text(const char* name, std::size_t buffer_bytes = default_stream_buffer_bytes);

// Reads the next line into buffer: at most size - 1 characters, stopping
// after the first line end (kept), then a terminating zero. Returns the
// number of characters read, 0 at the end of the data or on a read error.
// Text mode: CR LF gives LF (also when the pair is split between two fills),
// a lone CR stays, the first Ctrl-Z ends the data.
std::size_t read_line(TextStream& stream, char* buffer, std::size_t size);
// As read_line, but without the copy where it can: *text is set to the
// characters read, in the stream's own buffer when they lie there whole
// (valid until the stream is next used, and not zero-terminated), otherwise
// in buffer, zero-terminated.
std::size_t read_line_in_place(TextStream& stream, char* buffer, std::size_t size,
                               const char** text);

// Whether reading the next line (at most size - 1 characters) cannot wait
// for the file: it lies whole in the stream's buffer, or the data has ended
// (or, in a buffer too small for the line, no more of it fits).
bool line_buffered(const TextStream& stream, std::size_t size);
// Adds to the stream's buffer what the file gives at once, after the data
// it holds, so that a line whose end is still to come never makes a read
// wait. False when the file has nothing yet and must be waited for; true at
// once when the data has ended or the buffer holds all it can.
bool read_ready_data(TextStream& stream);
// Idle time while the file has no data: the screen is shown and the wait
// lasts until the file has data, a key is typed or a signal comes. A wait
// inside a read goes on in the same way until data comes.
void wait_for_data(TextStream& stream);
// Ends the data as a read error does, the line being read dropped: for a
// reading the program gives up (a file that never sends, a silent pipe or
// a device, can still be left).
void end_data(TextStream& stream);

// The next byte of the data without taking it, or -1 at its end.
int peek_byte(TextStream& stream);
// Takes the next byte of the data, or gives -1 at its end.
int read_byte(TextStream& stream);

// Closes a stream; only the machine's end and tests call it.
void close_text(TextStream* stream);
// Closes every stream still open, as DOS does when a program ends.
void close_all_files();

// ---- Far heap (functions 48h and 4Ah) ----

// Requests above this size give null.
inline constexpr std::size_t far_heap_max_request = 65512;

// A block of the far heap, not cleared; null when the request is above the
// largest block or the heap cannot meet it.
FarPointer far_malloc(std::size_t bytes);
// Frees a block; its memory goes back to DOS only when the program ends.
void far_free(FarPointer block);
// Gives all far memory back to the host; only the program's end does.
void release_far_memory();
// The memory a far pointer points at.
void* far_memory(FarPointer pointer);
// Blocks given and not yet freed.
std::size_t far_blocks_in_use();
// Tests: how many bytes the heap may still give from now on (freed blocks
// never count back). The machine starts with all of its far memory.
void set_far_heap_budget(std::size_t bytes);

// ---- Standard output (function 40h) ----

// Writes text to standard output with each line end as CR LF. On the
// console it is shown at once, at the cursor, as a teletype shows it; in a
// file it arrives at the latest when the program ends.
void write_stdout(const char* text, std::size_t length);
// Writes what write_stdout gathered for a file.
void flush_stdout();
// Tests: standard output goes into sink (null: back to the process's own).
void capture_stdout(std::string* sink);
// Writes text to standard error as it stands, at once.
void write_stderr(const char* text, std::size_t length);

// ---- Standard-input status (function 0Bh) ----

// Waits until a character waits on standard input, or a signal comes; true
// when one waits. Nothing is read: the character stays for whatever runs
// next.
bool wait_for_stdin_input();

// ---- Interrupt vectors (functions 35h and 25h) ----

FarAddress get_vector(std::uint8_t number);
void set_vector(std::uint8_t number, FarAddress address);
// The far address of one of the program's interrupt routines.
FarAddress address_of(InterruptRoutine routine);

// ---- INT 21h through a register block (function 33h, Ctrl-Break check) ----

// Calls INT 21h with in's registers and gives DOS's registers back in out.
void intdos(const Registers& in, Registers& out);

// ---- Idle (INT 28h) ----

// Gives idle time: unless a key waits, the screen is shown, then the
// machine sleeps until input or a signal comes.
void idle();

// ---- The display ----

// Whether there is a console to show the screen on.
bool has_console();

} // namespace pc::dos
