// The machine with the terminal taken, then a failure that is no signal:
// an allocation that cannot be met ("new"), or an exception that no one
// catches ("bad_alloc", "other"). It waits for one key first, so that a test
// sees the terminal taken before the failure comes.

#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>

#include "console/guard.hpp"
#include "pc/bios.hpp"
#include "pc/boot.hpp"
#include "pc/dos.hpp"

// More than any address space holds: the allocation always fails. Half the
// size type's range is not enough: a 32-bit program on a 64-bit kernel has
// the whole 4 GiB and may be given 2 GiB.
volatile std::size_t impossible_bytes = std::numeric_limits<std::size_t>::max();

int main(int argc, char** argv) {
    pc::boot();
    pc::dos::take_command_line(argc, argv);
    console::screen_open();
    pc::bios_read_key();
    const std::string_view how = argc > 1 ? argv[1] : "";
    if (how == "new") {
        void* volatile never = ::operator new(impossible_bytes);
        ::operator delete(never);
    } else if (how == "bad_alloc") {
        throw std::bad_alloc();
    }
    throw std::runtime_error("a failure no one catches");
}
