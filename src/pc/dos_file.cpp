// Files read in text mode through a buffered stream, as the program's
// run-time layer reads them from DOS.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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
    std::size_t start = 0; // translated data not yet taken: buffer[start, end)
    std::size_t end = 0;
    bool held_cr = false;     // the last fill ended in CR: the next byte decides
    bool ended = false;       // no more data: end of file, Ctrl-Z, or a read error
    bool failed = false;      // a read error ended the data
    bool read_before = false; // the file has been read from at least once
};

namespace {

// Copies [in, in_end) to out with CR LF turned into LF; a CR that ends the
// range is held back for the next fill unless the data has ended. Returns
// the end of what was written; out never overtakes in.
char* translate_range(TextStream& stream, const char* in, const char* in_end, char* out) {
    if (stream.held_cr) {
        stream.held_cr = false;
        if (in < in_end && *in == '\n') {
            ++in;
            *out++ = '\n';
        } else {
            *out++ = '\r';
        }
    }
    while (in < in_end) {
        const auto* cr =
            static_cast<const char*>(std::memchr(in, '\r', static_cast<std::size_t>(in_end - in)));
        const char* stop = cr != nullptr ? cr : in_end;
        const auto length = static_cast<std::size_t>(stop - in);
        if (out != in) {
            std::memmove(out, in, length);
        }
        out += length;
        in = stop;
        if (cr == nullptr) {
            break;
        }
        if (in + 1 < in_end) {
            const bool pair = in[1] == '\n';
            *out++ = pair ? '\n' : '\r';
            in += pair ? 2 : 1;
        } else {
            ++in;
            if (stream.ended) {
                *out++ = '\r';
            } else {
                stream.held_cr = true;
            }
        }
    }
    return out;
}

// Reads the next raw piece of the file and translates it into the buffer.
void fill(TextStream& stream) {
    char* const buffer = stream.buffer.get();
    // Reading is waiting too: what the program drew is shown before the
    // first read, before a read that follows new drawing (a first view drawn
    // while the rest of the file loads), and before any read that has to
    // wait for its data.
    Video& video = machine().video;
    if (!stream.read_before || video.drawn || !host::file_ready(stream.descriptor)) {
        host::present();
        stream.read_before = true;
        video.drawn = false;
    }
    // The raw bytes land one byte in, so that a held-back CR can go first.
    const long raw = host::read_file(stream.descriptor, buffer + 1, stream.capacity - 1);
    stream.start = 0;
    stream.end = 0;
    if (raw <= 0) {
        stream.ended = true;
        stream.failed = raw < 0;
        if (stream.held_cr && !stream.failed) {
            stream.held_cr = false;
            buffer[0] = '\r';
            stream.end = 1;
        }
        return;
    }
    const char* in = buffer + 1;
    const char* in_end = in + raw;
    if (const void* z = std::memchr(in, ctrl_z, static_cast<std::size_t>(raw))) {
        // Nothing after the first Ctrl-Z is data.
        stream.ended = true;
        in_end = static_cast<const char*>(z);
    }
    stream.end = static_cast<std::size_t>(translate_range(stream, in, in_end, buffer) - buffer);
}

// Makes translated data available; false when none is left.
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

std::size_t read_line(TextStream& stream, char* buffer, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t limit = size - 1;
    std::size_t count = 0;
    bool line_end = false;
    while (count < limit && !line_end && refill(stream)) {
        const char* from = stream.buffer.get() + stream.start;
        std::size_t take = std::min(stream.end - stream.start, limit - count);
        if (const void* lf = std::memchr(from, '\n', take)) {
            take = static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1;
            line_end = true;
        }
        std::memcpy(buffer + count, from, take);
        count += take;
        stream.start += take;
    }
    if (stream.failed && !line_end) {
        // A read error drops the characters of the line read so far.
        count = 0;
    }
    buffer[count] = '\0';
    return count;
}

int peek_byte(TextStream& stream) {
    if (!refill(stream)) {
        return -1;
    }
    return static_cast<unsigned char>(stream.buffer[stream.start]);
}

int read_byte(TextStream& stream) {
    const int byte = peek_byte(stream);
    if (byte >= 0) {
        ++stream.start;
    }
    return byte;
}

} // namespace pc::dos
