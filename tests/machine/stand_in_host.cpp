/*
 * Answers the machine's host calls from one shared record, which a test fills before booting and
 * reads afterwards. Calls that take, render to, wait on or give back the console, look at standard
 * input or change a break key's handling add a line to its log; the file calls work on bytes held
 * in the record and log nothing. Test hooks run inside the host call itself, on the caller's
 * stack, and no wait here ever blocks.
 */
#include "machine/stand_in_host.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/host.hpp"

namespace stand_in {

Host& host() {
    static Host the_host;
    return the_host;
}

void reset() {
    // The record is assigned over, not replaced, so references from host() stay valid, while
    // hooks, keys and log are emptied and the break events' address is null until the next boot.
    host() = Host{};
}

} // namespace stand_in

namespace pc::host {

namespace {

void log(std::string call) {
    stand_in::host().calls.push_back(std::move(call));
}

} // namespace

ConsoleFound boot(std::uint16_t /*code_page*/, BreakEvents& breaks) {
    stand_in::host().breaks = &breaks;
    ConsoleFound found;
    found.rows = stand_in::host().rows;
    found.columns = stand_in::host().columns;
    found.mode = colour_text_mode;
    return found;
}

void reset_headless() {}

void exit_process(int exit_code) {
    std::exit(exit_code);
}

std::vector<std::string> arguments(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

bool has_console() {
    return stand_in::host().console;
}

void take_console(KeyQueue& /*typed*/) {
    log("take");
}

void render(const Video& video) {
    log("render bells=" + std::to_string(video.pending_bells));
    if (stand_in::host().during_render) {
        stand_in::host().during_render(video);
    }
}

bool render_due() {
    return stand_in::host().render_due;
}

void give_back_console(const Video& /*video*/) {
    log("give back");
}

void wait_for_input(KeyQueue& typed, bool console, int file, bool wait) {
    stand_in::Host& h = stand_in::host();
    log(std::string(wait ? "wait" : "look") + (console ? " console" : "") +
        (file >= 0 ? " file=" + std::to_string(file) : ""));
    // A look uses up one list just as a wait does, so a poll made before a wait takes the keys
    // meant for it.
    if (!h.typed.empty()) {
        typed.insert(typed.end(), h.typed.front().begin(), h.typed.front().end());
        h.typed.erase(h.typed.begin());
    }
    // The hook runs after the keys are handed over, so any that it adds to the script arrive with
    // the next call.
    if (h.during_wait) {
        h.during_wait();
    }
}

bool stdout_is_console() {
    return false;
}

void write_stdout_bytes(const char* /*bytes*/, std::size_t /*length*/) {}

void write_stderr(const char* /*bytes*/, std::size_t /*length*/) {}

bool stdin_ready(int /*wait_ms*/) {
    log("stdin");
    if (stand_in::host().during_wait) {
        stand_in::host().during_wait();
    }
    return false;
}

void set_break_disposition(std::uint8_t vector, bool caught) {
    log("break " + std::to_string(vector) + (caught ? " caught" : " as found"));
}

std::optional<bool> break_check() {
    return std::nullopt;
}

void set_break_check(bool /*on*/) {}

void* map_memory(std::size_t bytes) {
    return std::malloc(bytes);
}

void unmap_memory(void* memory, std::size_t /*bytes*/) {
    std::free(memory);
}

void prepare_memory(void* /*memory*/, std::size_t /*bytes*/) {}

// The stand-in's one file has this descriptor.
constexpr int file_descriptor = 3;

int open_read_only(const char* /*name*/) {
    stand_in::host().file_read = 0;
    return stand_in::host().file.empty() ? -1 : file_descriptor;
}

bool file_ready(int /*descriptor*/) {
    const stand_in::Host& h = stand_in::host();
    if (h.file_silent_at_end && h.file_read == h.file.size()) {
        return false;
    }
    return h.file_ready;
}

long read_file(int /*descriptor*/, void* buffer, std::size_t bytes) {
    stand_in::Host& h = stand_in::host();
    // The count is cut to what is left, and 0 means the end: 23 bytes asked for 16 at a time come
    // as 16, 7 and 0.
    const std::size_t count = std::min(bytes, h.file.size() - h.file_read);
    std::memcpy(buffer, h.file.data() + h.file_read, count);
    h.file_read += count;
    return static_cast<long>(count);
}

void close_file(int /*descriptor*/) {}

} // namespace pc::host
