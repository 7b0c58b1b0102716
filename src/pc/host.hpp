#pragma once
// What the machine asks of its host, the adapter to a real system and
// terminal. The build picks the host; pc/posix/ is the one for POSIX. With no
// terminal the console calls do nothing, so tests run the machine as memory.

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/dos.hpp"

namespace pc::host {

// Finds the terminal (the controlling one is /dev/tty), its size and
// display type; changes nothing on it.
void boot(const char* terminal);
// Forgets any terminal: the machine then runs as memory only (tests).
void reset_headless();
// Ends the process with this exit code.
[[noreturn]] void exit_process(int exit_code);

// ---- The console ----

bool console_present();
// Whether the terminal is taken (from the first touch until it is given back).
bool console_taken();
// The program touched the screen: take the terminal (raw input, cursor
// hidden) if it is not taken yet and has not been given back.
void touch_console();
// Shows the video memory on the terminal: only what changed.
void present();
// Gives the terminal back as it was found: colours reset, screen blank,
// cursor visible at the top left, settings restored.
void give_back_console();
// Presents, then waits for input or a signal, feeding the keyboard buffer.
void idle();

// ---- Standard streams ----

bool stdout_is_console();
// Bytes to standard output as they stand: at once on a device, buffered in
// a file until flush_stdout.
void write_stdout_bytes(const char* bytes, std::size_t length);
void flush_stdout();
// Tests: standard output goes into sink (null: back to the process's own).
void capture_stdout(std::string* sink);
void write_stderr(const char* bytes, std::size_t length);
// Whether input waits on standard input, waiting up to wait_ms for it.
bool stdin_ready(int wait_ms);

// ---- Ctrl-C and Ctrl-Break ----

// Sends the signal of a vector (23h: SIGINT, 1Bh: SIGQUIT) to routine, or
// back to the disposition found at start when routine is null.
void set_break_disposition(std::uint8_t vector, dos::InterruptRoutine routine);
// The terminal's ISIG flag: whether Ctrl-C makes a signal.
bool break_check();
void set_break_check(bool on);

// ---- Memory ----

// Address space for far memory, aligned to the system's large pages, its
// pages given as they are first touched; null when there is none.
void* map_memory(std::size_t bytes);
void unmap_memory(void* memory, std::size_t bytes);
// Gives the pages of a mapped range at once, in one call, rather than one
// stop per page as each is first touched; a range of whole large pages on
// their boundary in large pages where the system has them. Only speed and
// the resident size depend on it.
void prepare_memory(void* memory, std::size_t bytes);

// ---- Files ----

// A read-only descriptor for a regular file or device, -1 when it cannot be
// opened (a directory cannot).
int open_read_only(const char* name);
// Whether a read would return at once (data, the end, or an error).
bool file_ready(int descriptor);
// Bytes read into buffer; 0 at the end, -1 on an error.
long read_file(int descriptor, void* buffer, std::size_t bytes);
void close_file(int descriptor);

} // namespace pc::host
