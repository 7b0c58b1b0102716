#pragma once
// What the machine asks of its host, the adapter to a real system and its
// console. The host serves the machine and never reaches into it: every
// call is given what it works on (the video memory to show, the queue to
// put typed keys in) and hands back what it found (the console's size and
// display type). The rules of when the console is taken, shown, waited on
// and given back are the machine's; the host carries out each call as it
// comes, and may rely on the machine's order: the console is taken once,
// rendered only while taken and given back once. The build picks the host by
// platform, one folder each (src/pc/posix/, src/pc/windows/); a host
// implements every function declared here. With no console its calls do
// nothing, so tests run the machine as memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/con_state.hpp"
#include "pc/keyboard.hpp"
#include "pc/video.hpp"

namespace pc::host {

// What the host found of its console at start.
struct ConsoleFound {
    int rows = default_rows;                  // the console's size, or the PC's 80 x 25
    int columns = default_columns;            // when it does not say
    std::int16_t mode = monochrome_text_mode; // colour_text_mode when it shows colours
};

// Finds the process's console, its size and display type, with keys read in
// the display's code page; changes nothing on it. A console that cannot
// place its cursor is no console here. The break keys that come are
// recorded in breaks, which lives as long as the process.
ConsoleFound boot(std::uint16_t code_page, BreakEvents& breaks);
// Forgets any console: the machine then runs as memory only (tests).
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
// Takes the console: raw keys, the cursor hidden, the user's own screen
// kept aside where the console can. Keys typed meanwhile go into typed.
void take_console(KeyQueue& typed);
// Renders video on the taken console (only what changed since the last
// rendering) and rings the console's bell video.pending_bells times. What
// the console itself asked for since the last call (a new size, a stop) is
// done first.
void render(const Video& video);
// Whether the console asked for a rendering since the last one, though the
// video memory is as it was then: a new size, a stop or a continue, a
// screen that must be drawn whole again. Only looks: render does it.
bool render_due();
// Gives the taken console back as it was found: colours reset, screen
// blank, cursor visible at the top left, settings as found. video is
// rendered first, so that nothing drawn is lost before the screen is blanked.
void give_back_console(const Video& video);
// Waits until keys are typed on the console (only when console: it is
// taken), a break key or another event of the system comes (on POSIX a
// signal), or the file (unless -1) can be read at once, and decodes what
// was typed into typed. With wait false it only looks: what was typed
// already is taken. Without the console and without a file it returns at
// once.
void wait_for_input(KeyQueue& typed, bool console, int file, bool wait);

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
// negative wait_ms waits until input or an event of the system comes,
// without looking again meanwhile where the host can wait so (the caller
// acts on what came and asks again).
bool stdin_ready(int wait_ms);

// ---- Ctrl-C and Ctrl-Break ----

// Makes the break key of a vector (23h: Ctrl-C, 1Bh: Ctrl-Break) be caught
// and recorded in the breaks given at boot, or act again as it did at start
// (caught false).
void set_break_disposition(std::uint8_t vector, bool caught);
// Whether the console makes Ctrl-C a break key rather than a keystroke;
// empty when there is no console to ask.
std::optional<bool> break_check();
// Sets whether Ctrl-C is a break key; nothing without a console.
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
// opened (a directory cannot, nor the console: it is the keyboard).
int open_read_only(const char* name);
// Whether a read would return at once (data, the end, or an error).
bool file_ready(int descriptor);
// Bytes read into buffer; 0 at the end, -1 on an error.
long read_file(int descriptor, void* buffer, std::size_t bytes);
// Closes a descriptor from open_read_only.
void close_file(int descriptor);

} // namespace pc::host
