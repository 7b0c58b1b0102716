#pragma once
// A host that only keeps a log: the machine linked with it runs its rules
// against a script, so that a test sees every call the machine makes of its
// host, in order, and decides what each wait finds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/con_state.hpp"
#include "pc/video.hpp"

namespace stand_in {

struct Host {
    bool console = true; // what has_console says
    int rows = 25;       // the console's size as boot finds it
    int columns = 80;
    bool file_ready = false;        // what file_ready says of every file
    bool render_due = false;        // what render_due says
    std::vector<std::string> calls; // every call of the console, in order
    // Keys the next waits find typed, one list per wait.
    std::vector<std::vector<std::uint16_t>> typed;
    // Runs inside each wait, before it returns: a break key that comes.
    std::function<void()> during_wait;
    // Runs inside each rendering, given what is rendered.
    std::function<void(const pc::Video&)> during_render;
    // The bytes of the one file that open_read_only opens, by any name,
    // and how far they have been read; no file when empty.
    std::string file;
    std::size_t file_read = 0;
    // The file's writer stays silent once its bytes are read, as a pipe's
    // can: file_ready is then false, unless file_ready says otherwise.
    bool file_silent_at_end = false;
    pc::BreakEvents* breaks = nullptr; // the break events boot was given
};

// The one stand-in of the test program, made fresh.
Host& host();
void reset();

} // namespace stand_in
