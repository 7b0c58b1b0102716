#pragma once
// The process's standard streams as the host finds them at the start.

namespace pc::posix {

// Opens a closed standard stream on /dev/null, so that no file the machine
// opens later takes its number.
void fill_closed_standard_streams();

} // namespace pc::posix
