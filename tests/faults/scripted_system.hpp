#pragma once
// System calls whose faults a test scripts: the host's calls go to the
// system unless a fault is set for them.

#include <cstddef>
#include <deque>

namespace glancer_test {

// What one read of a scripted descriptor does.
struct ReadFault {
    int error = 0;           // fail with this errno; 0: read from the file
    std::size_t at_most = 0; // when reading: at most this many bytes; 0: as asked
};

// The faults in force; they apply to reads of read_descriptor only.
struct ScriptedFaults {
    int last_opened = -1;        // the descriptor the last open gave
    int read_descriptor = -1;    // the descriptor whose reads follow the script
    std::deque<ReadFault> reads; // one per read, oldest first; empty: every read as asked
    std::size_t reads_made = 0;  // reads of read_descriptor made so far
    bool map_fails = false;      // every mapping of memory fails
    // A signal raised right after the first settings change that turns the
    // Ctrl-C signal off, as if sent from outside at that moment; 0: none.
    int signal_after_isig_off = 0;
};

// The script the scripted calls follow; tests set it and clear it.
ScriptedFaults& scripted_faults();

} // namespace glancer_test
