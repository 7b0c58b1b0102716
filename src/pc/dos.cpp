#include "pc/dos.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "pc/con.hpp"
#include "pc/host.hpp"
#include "pc/machine.hpp"

// GCC says it builds with AddressSanitizer by a macro, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLANCER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(GLANCER_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define GLANCER_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define GLANCER_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define GLANCER_POISON(address, size) ((void)(address), (void)(size))
#define GLANCER_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace pc::dos {

namespace {

std::size_t round_to_block(std::size_t bytes) {
    return (bytes + far_block_alignment - 1) / far_block_alignment * far_block_alignment;
}

// Takes a new chunk of far memory; false when the host has none.
bool add_chunk(FarHeap& heap) {
    if (heap.chunks.size() == far_chunks_max) {
        return false;
    }
    char* chunk = static_cast<char*>(host::map_memory(far_chunk_bytes));
    if (chunk == nullptr) {
        return false;
    }
    GLANCER_POISON(chunk, far_chunk_bytes);
    heap.chunks.emplace_back(chunk);
    heap.used_in_last = heap.chunks.size() == 1 ? far_block_alignment : 0;
    heap.ready_in_last = 0;
    return true;
}

// Makes the last chunk ready up to `end`, a window at a time: windows that
// grow from the first one's size, then large windows, each up to the next
// large boundary, once the heap is large.
void make_ready(FarHeap& heap, std::size_t end) {
    while (heap.ready_in_last < end) {
        const bool large = heap.chunks.size() > 1 || heap.ready_in_last >= far_large_after_bytes;
        const std::size_t step =
            large ? far_large_window_bytes - heap.ready_in_last % far_large_window_bytes
                  : std::clamp(heap.ready_in_last, far_first_window_bytes, far_window_bytes);
        const std::size_t window = std::min(step, far_chunk_bytes - heap.ready_in_last);
        host::prepare_memory(heap.chunks.back().get() + heap.ready_in_last, window);
        heap.ready_in_last += window;
    }
}

} // namespace

FarPointer far_malloc(std::size_t bytes) {
    FarHeap& heap = machine().dos.heap;
    if (bytes > far_heap_max_request || bytes > heap.budget) {
        return {};
    }
    const std::size_t taken = round_to_block(bytes == 0 ? 1 : bytes);
    if (heap.chunks.empty() || heap.used_in_last + taken > far_chunk_bytes) {
        if (!add_chunk(heap)) {
            return {};
        }
    }
    const std::size_t offset = heap.used_in_last;
    heap.used_in_last += taken;
    make_ready(heap, heap.used_in_last);
    heap.budget -= bytes;
    ++heap.blocks_in_use;
    const auto chunk = static_cast<std::uint32_t>(heap.chunks.size() - 1);
    FarPointer pointer{(chunk << 24) | static_cast<std::uint32_t>(offset)};
    GLANCER_UNPOISON(far_memory(pointer), bytes);
    return pointer;
}

void far_free(FarPointer block) {
    if (!block) {
        return;
    }
    FarHeap& heap = machine().dos.heap;
    --heap.blocks_in_use;
    // The memory stays with the program until it ends; a later touch of the
    // freed block is an error that the sanitizer build reports.
    GLANCER_POISON(far_memory(block), far_block_alignment);
}

void release_far_memory() {
    machine().dos.heap = FarHeap{};
}

void* far_memory(FarPointer pointer) {
    const FarHeap& heap = machine().dos.heap;
    return heap.chunks[pointer.address >> 24].get() + (pointer.address & 0xFFFFFF);
}

std::size_t far_blocks_in_use() {
    return machine().dos.heap.blocks_in_use;
}

void set_far_heap_budget(std::size_t bytes) {
    machine().dos.heap.budget = bytes;
}

// Output to a file is gathered up to this size before it is written.
inline constexpr std::size_t stdout_held_bytes = 64 * 1024;

void write_stdout(const char* text, std::size_t length) {
    std::string out;
    out.reserve(length + 8);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            out.push_back('\r');
        }
        out.push_back(text[i]);
    }
    if (con_taken() && host::stdout_is_console()) {
        // The console shows the text at the cursor, at once.
        write_con(out.data(), out.size());
        return;
    }
    Dos& dos = machine().dos;
    if (dos.stdout_capture != nullptr) {
        dos.stdout_capture->append(out);
        return;
    }
    if (host::stdout_is_console()) {
        host::write_stdout_bytes(out.data(), out.size());
        return;
    }
    dos.stdout_held += out;
    if (dos.stdout_held.size() >= stdout_held_bytes) {
        flush_stdout();
    }
}

void flush_stdout() {
    std::string& held = machine().dos.stdout_held;
    host::write_stdout_bytes(held.data(), held.size());
    held.clear();
}

void capture_stdout(std::string* sink) {
    machine().dos.stdout_capture = sink;
}

void write_stderr(const char* text, std::size_t length) {
    host::write_stderr(text, length);
}

// Each status ask that finds nothing waits until input or a signal comes,
// so that a loop of asks costs no processor time and wakes for nothing
// else.
inline constexpr int stdin_wait_ms = -1;

bool wait_for_stdin_input() {
    return wait_for_stdin(stdin_wait_ms);
}

FarAddress get_vector(std::uint8_t number) {
    return machine().dos.vectors[number];
}

void set_vector(std::uint8_t number, FarAddress address) {
    Dos& dos = machine().dos;
    dos.vectors[number] = address;
    if (number != ctrl_c_vector && number != ctrl_break_vector) {
        return;
    }
    InterruptRoutine routine = nullptr;
    if (address.segment == program_code_segment && address.offset < interrupt_routines_max) {
        routine = dos.routines[address.offset];
    }
    set_break_routine(number, routine);
}

FarAddress address_of(InterruptRoutine routine) {
    Dos& dos = machine().dos;
    std::uint16_t slot = 0;
    while (slot < interrupt_routines_max && dos.routines[slot] != nullptr &&
           dos.routines[slot] != routine) {
        ++slot;
    }
    if (slot == interrupt_routines_max) {
        std::abort(); // the program has more routines than the machine has room for
    }
    dos.routines[slot] = routine;
    return {program_code_segment, slot};
}

// Function numbers of INT 21h that intdos serves.
inline constexpr std::uint8_t ctrl_break_check_function = 0x33;

void intdos(const Registers& in, Registers& out) {
    out = in;
    const auto function = static_cast<std::uint8_t>(in.ax >> 8);
    const auto subfunction = static_cast<std::uint8_t>(in.ax & 0xFF);
    if (function != ctrl_break_check_function) {
        out.cflag = 1;
        return;
    }
    if (subfunction == 0x00) {
        out.dx = static_cast<std::uint16_t>(
            (in.dx & 0xFF00) | (host::break_check().value_or(machine().dos.break_check) ? 1 : 0));
    } else if (subfunction == 0x01) {
        machine().dos.break_check = (in.dx & 0xFF) != 0;
        host::set_break_check(machine().dos.break_check);
    }
    out.cflag = 0;
}

void idle() {
    pc::idle();
}

bool has_console() {
    return host::has_console();
}

} // namespace pc::dos

namespace pc {

void FarChunkRelease::operator()(char* chunk) const {
    GLANCER_UNPOISON(chunk, far_chunk_bytes);
    host::unmap_memory(chunk, far_chunk_bytes);
}

} // namespace pc
