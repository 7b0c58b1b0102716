// The viewer on a machine with less far memory than the line table needs.

#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "viewer/run.hpp"

// Below the 65,000 bytes of the line table.
constexpr std::size_t small_far_heap_bytes = 60000;

int main(int argc, char** argv) {
    pc::boot();
    char** const arguments = pc::dos::take_command_line(argc, argv);
    pc::dos::set_far_heap_budget(small_far_heap_bytes);
    pc::terminate(viewer::run(argc, arguments));
}
