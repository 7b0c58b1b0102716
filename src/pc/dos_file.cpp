// Files read in text mode through a buffered stream, as the program's
// run-time layer reads them from DOS.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "pc/con.hpp"
#include "pc/dos.hpp"
#include "pc/host.hpp"
#include "pc/machine.hpp"

namespace pc::dos {

inline constexpr char ctrl_z = 0x1A;
// The smallest buffer a stream works with: one byte of data and the byte
// before it that a held-back CR may need.
inline constexpr std::size_t min_stream_buffer_bytes = 2;

struct TextStream {
    int descriptor = -1;
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::size_t start = 0; // data not yet taken, CR LF pairs not yet turned: buffer[start, end)
    std::size_t end = 0;
    bool held_cr = false; // the last fill ended in CR, kept out of the data: the next byte decides
    bool ended = false;   // no more data: end of file, Ctrl-Z, or a read error
    bool failed = false;  // a read error ended the data
};

namespace {

// Reads what the file gives into the buffer, after the data it still holds.
// The data is kept as read, cut at the first Ctrl-Z; CR LF pairs are turned
// into LF as lines are taken. A CR that ends a read is held back for the
// next one, where it goes before that read's bytes, unless the data has
// ended: so a CR in the data is always followed by the byte that decides
// what it is. A read error
// drops what is held: the start of a line whose end never came.
void read_more(TextStream& stream) {
    char* const buffer = stream.buffer.get();
    // What is held moves to the front, a held-back CR after it, and the
    // file's bytes follow.
    const std::size_t held = stream.end - stream.start;
    std::memmove(buffer, buffer + stream.start, held);
    stream.start = 0;
    stream.end = held;
    if (stream.held_cr) {
        buffer[stream.end++] = '\r';
        stream.held_cr = false;
    }
    const long raw =
        host::read_file(stream.descriptor, buffer + stream.end, stream.capacity - stream.end);
    if (raw <= 0) {
        stream.ended = true;
        stream.failed = raw < 0;
        if (stream.failed) {
            stream.end = stream.start;
        }
        return;
    }
    char* const in = buffer + stream.end;
    std::size_t length = static_cast<std::size_t>(raw);
    if (const void* z = std::memchr(in, ctrl_z, length)) {
        // Nothing after the first Ctrl-Z is data.
        stream.ended = true;
        length = static_cast<std::size_t>(static_cast<const char*>(z) - in);
    }
    stream.end += length;
    if (!stream.ended && stream.end > stream.start && buffer[stream.end - 1] == '\r') {
        --stream.end;
        stream.held_cr = true;
    }
}

// Whether the buffer has room for more after what it holds.
bool room_to_read(const TextStream& stream) {
    return stream.end - stream.start + (stream.held_cr ? 1 : 0) < stream.capacity;
}

// Reads the next raw piece of the file into the empty buffer, waiting for
// it (with idle time, the screen shown) only when the file has none yet.
void fill(TextStream& stream) {
    while (!host::file_ready(stream.descriptor)) {
        pc::wait_for_file(stream.descriptor);
    }
    read_more(stream);
}

// Makes data available; false when none is left.
bool refill(TextStream& stream) {
    while (stream.start == stream.end && !stream.ended) {
        fill(stream);
    }
    return stream.start < stream.end;
}

} // namespace

TextStream* open_text(const char* name, std::size_t buffer_bytes) {
    const int descriptor = host::open_read_only(host_file_name(name).c_str());
    if (descriptor < 0) {
        return nullptr;
    }
    auto* stream = new TextStream;
    stream->descriptor = descriptor;
    stream->capacity = std::max(buffer_bytes, min_stream_buffer_bytes);
    // Not cleared: only the pages that a read fills are ever touched.
    stream->buffer.reset(new char[stream->capacity]);
    machine().dos.open_files.push_back(stream);
    return stream;
}

void close_text(TextStream* stream) {
    if (stream == nullptr) {
        return;
    }
    auto& open_files = machine().dos.open_files;
    std::erase(open_files, stream);
    host::close_file(stream->descriptor);
    delete stream;
}

void close_all_files() {
    while (!machine().dos.open_files.empty()) {
        close_text(machine().dos.open_files.back());
    }
}

std::size_t read_line_in_place(TextStream& stream, char* buffer, std::size_t size,
                               const char** text) {
    *text = buffer;
    if (size == 0) {
        return 0;
    }
    const std::size_t limit = size - 1;
    std::size_t count = 0;
    bool line_end = false;
    while (count < limit && !line_end && refill(stream)) {
        char* const from = stream.buffer.get() + stream.start;
        const std::size_t available = stream.end - stream.start;
        const std::size_t room = limit - count;
        // One byte past the room: a CR LF pair there still fits as its LF.
        std::size_t take = std::min(available, room);
        std::size_t taken = take; // raw bytes the take uses up
        if (auto* lf = static_cast<char*>(std::memchr(from, '\n', std::min(available, room + 1)))) {
            const auto at = static_cast<std::size_t>(lf - from);
            // The CR of a pair is never the last byte of a fill, so it is here.
            if (at > 0 && from[at - 1] == '\r') {
                from[at - 1] = '\n';
                take = at;
                taken = at + 1;
                line_end = true;
            } else if (at < room) {
                take = at + 1;
                taken = take;
                line_end = true;
            }
        }
        stream.start += taken;
        if (count == 0 && (line_end || take == room)) {
            // The whole piece lies in the stream's buffer: no copy.
            *text = from;
            return take;
        }
        std::memcpy(buffer + count, from, take);
        count += take;
    }
    if (stream.failed && !line_end) {
        // A read error drops the characters of the line read so far.
        count = 0;
    }
    buffer[count] = '\0';
    return count;
}

bool line_buffered(const TextStream& stream, std::size_t size) {
    if (stream.ended) {
        return true;
    }
    const std::size_t available = stream.end - stream.start;
    // More than a whole piece, and the byte after it that tells whether the
    // line ends there; or a buffer too small to hold more of the line, whose
    // read goes on as the line comes.
    return available > size || !room_to_read(stream) ||
           std::memchr(stream.buffer.get() + stream.start, '\n', available) != nullptr;
}

bool read_ready_data(TextStream& stream) {
    if (stream.ended || !room_to_read(stream)) {
        return true;
    }
    if (!host::file_ready(stream.descriptor)) {
        return false;
    }
    read_more(stream);
    return true;
}

void wait_for_data(TextStream& stream) {
    if (!stream.ended) {
        pc::wait_for_file(stream.descriptor);
    }
}

void end_data(TextStream& stream) {
    stream.start = 0;
    stream.end = 0;
    stream.held_cr = false;
    stream.ended = true;
    stream.failed = true;
}

std::size_t read_line(TextStream& stream, char* buffer, std::size_t size) {
    const char* text = nullptr;
    const std::size_t count = read_line_in_place(stream, buffer, size, &text);
    if (text != buffer) {
        std::memcpy(buffer, text, count);
        buffer[count] = '\0';
    }
    return count;
}

namespace {

// Raw bytes the next character of the data takes: 2 for a CR LF pair.
std::size_t next_character_bytes(const TextStream& stream) {
    const char* at = stream.buffer.get() + stream.start;
    return at[0] == '\r' && stream.start + 1 < stream.end && at[1] == '\n' ? 2 : 1;
}

} // namespace

int peek_byte(TextStream& stream) {
    if (!refill(stream)) {
        return -1;
    }
    if (next_character_bytes(stream) == 2) {
        return '\n';
    }
    return static_cast<unsigned char>(stream.buffer[stream.start]);
}

int read_byte(TextStream& stream) {
    const int byte = peek_byte(stream);
    if (byte >= 0) {
        stream.start += next_character_bytes(stream);
    }
    return byte;
}

} // namespace pc::dos
