#pragma once
// What the machine asks of its host, the adapter to a real system and
// terminal. The host serves the machine and never reaches into it: every
// call is given what it works on (the video memory to show, the keyboard
// buffer to fill) and hands back what it found (the terminal's size and
// display type), and the machine keeps its own state. The build picks the
// host by platform, one folder each (src/pc/posix/ for POSIX); a host
// implements every function declared here. With no console its calls do
// nothing, so tests run the machine as memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos_state.hpp"
#include "pc/keyboard.hpp"
#include "pc/video.hpp"

namespace pc::host {

// What the host found of the terminal at start.
struct TerminalFound {
    int rows = default_rows;                  // the terminal's size, or the PC's 80 x 25
    int columns = default_columns;            // when it does not say
    std::int16_t mode = monochrome_text_mode; // colour_text_mode when it shows colours
};

// Finds the terminal (the controlling one is /dev/tty), its size and
// display type, with keys read in the display's code page; changes nothing
// on it. A terminal that cannot address its cursor is no terminal here.
TerminalFound boot(const char* terminal, std::uint16_t code_page);
// Forgets any terminal: the machine then runs as memory only (tests).
void reset_headless();
// Ends the process with this exit code.
[[noreturn]] void exit_process(int exit_code);
// The program's arguments after its name as the system gave them: the bytes
// of argv, or where the system's own are wide, those in UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// ---- The console ----
//
// The console is the device the screen is shown on and the keys are read
// from: the terminal on POSIX, the console window on Windows.

// Whether boot found a console to show the screen on.
bool has_console();
// Whether the console is taken (from the first touch until it is given back).
bool console_taken();
// The program touched the screen: takes the console (raw input, cursor
// hidden) unless it is taken already or has been given back.
void take_console();
// Shows video on the console (only what changed since the last
// presentation) and rings the console's bell video.pending_bells times.
// Signals recorded since the last call are acted on first. False when the
// console is not taken: nothing was shown and no bell rung.
bool present(const Video& video);
// Gives the console back as it was found: colours reset, screen blank,
// cursor visible at the top left, settings as found. video is presented
// first, so that nothing drawn is lost before the screen is blanked.
void give_back_console(const Video& video);
// Moves keystrokes already decoded into keyboard while it has room.
void deliver_keys(Keyboard& keyboard);
// Takes the first Escape keystroke out of those decoded that found the
// keyboard full, the others staying in their order; false when none waits.
bool take_queued_escape();
// Moves what was typed into keyboard without waiting: the keys that came
// while the program worked. Signals are acted on as after a wait.
void poll_input(Keyboard& keyboard);
// Waits for input or a signal (the caller has presented) and moves what was
// typed into keyboard; the signals are acted on at the next presentation at
// the latest. Returns at once when the console is not taken.
void wait_for_input(Keyboard& keyboard);

// ---- Standard streams ----

// Whether standard output is the console.
bool stdout_is_console();
// Bytes to standard output, at once: into a console as the display's
// glyphs where the system's console takes characters rather than bytes,
// otherwise as they stand. Lost when no one reads them.
void write_stdout_bytes(const char* bytes, std::size_t length);
// Bytes to standard error, at once.
void write_stderr(const char* bytes, std::size_t length);
// Whether input waits on standard input, waiting up to wait_ms for it; a
// negative wait_ms waits until input or a signal comes, without looking
// again meanwhile where the host can wait so (the caller acts on the signal
// and asks again).
bool stdin_ready(int wait_ms);

// ---- Ctrl-C and Ctrl-Break ----

// Sends the signal of a vector (23h: SIGINT, 1Bh: SIGQUIT) to routine, or
// back to the disposition found at start when routine is null. The routine
// runs from the next presentation or wait, never inside the signal.
void set_break_disposition(std::uint8_t vector, dos::InterruptRoutine routine);
// The terminal's ISIG flag (whether Ctrl-C makes a signal); empty when there
// is no terminal to ask.
std::optional<bool> break_check();
// Sets the terminal's ISIG flag; nothing without a terminal.
void set_break_check(bool on);

// ---- Memory ----

// Address space for far memory, aligned to the system's large pages, its
// pages given as they are first touched; null when there is none.
void* map_memory(std::size_t bytes);
// Gives a range from map_memory back.
void unmap_memory(void* memory, std::size_t bytes);
// Gives the pages of a mapped range at once, in one call, rather than one
// stop per page as each is first touched; a range of whole large pages on
// their boundary in large pages where the system has them. Only speed and
// the resident size depend on it.
void prepare_memory(void* memory, std::size_t bytes);

// ---- Files ----

// A read-only descriptor for a regular file or device, -1 when it cannot be
// opened (a directory cannot, nor the controlling terminal: it is the
// keyboard).
int open_read_only(const char* name);
// Whether a read would return at once (data, the end, or an error).
bool file_ready(int descriptor);
// Waits until a read of the file would return at once, input comes or a
// signal does (the caller has presented): the signals are acted on at the
// next presentation at the latest, and what was typed moves into keyboard,
// so that a wait for a file that never has data can be left from the
// keyboard.
void wait_for_file(int descriptor, Keyboard& keyboard);
// Bytes read into buffer; 0 at the end, -1 on an error.
long read_file(int descriptor, void* buffer, std::size_t bytes);
// Closes a descriptor from open_read_only.
void close_file(int descriptor);

} // namespace pc::host
