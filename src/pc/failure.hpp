// Why a run ends for a failure that is no signal: the one line each host
// writes on standard error once the console is given back.

#pragma once

namespace pc {

// An allocation could not be met.
inline constexpr const char* out_of_memory_message = "Out of memory";
// Anything else that no one caught.
inline constexpr const char* unexpected_error_message = "Unexpected error";

// The line for the exception being handled, when one is: out of memory for
// a refused allocation, unexpected error for the rest. Allocates nothing.
const char* uncaught_failure_message();

} // namespace pc
