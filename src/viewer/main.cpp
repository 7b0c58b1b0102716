// The program's entry: the machine starts, the viewer runs, the machine ends
// with the viewer's exit code.

#include "pc/boot.hpp"
#include "pc/dos.hpp"
#include "viewer/run.hpp"

int main(int argc, char** argv) {
    pc::boot();
    char** const arguments = pc::dos::take_command_line(argc, argv);
    pc::terminate(viewer::run(argc, arguments));
}
