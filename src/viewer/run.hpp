#pragma once

namespace viewer {

// The whole run of the viewer, from the command line to the exit code.
int run(int argc, char** argv);

} // namespace viewer
