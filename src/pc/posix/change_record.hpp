#pragma once
// The record of what the host changed on the terminal, each change with its
// undo, written as the change is made. Every way back (the normal give-back,
// a stop, and the ending path from a signal handler) gives back from this
// one record, so the record is plain fixed-size data.

#include <csignal>
#include <cstddef>
#include <string_view>

#include <termios.h>

namespace pc::posix {

// Room for the bytes that undo what the take-over wrote.
inline constexpr std::size_t undo_bytes_max = 128;
// Of those, the most that leaving the alternate screen may take; the rest
// is for the presenter's own give-back.
inline constexpr std::size_t alternate_bytes_max = 64;

struct ChangeRecord {
    // Whether the settings were changed (raw input, ISIG): read by the
    // ending path's handler, so set only with the other fields in place.
    volatile std::sig_atomic_t settings_changed = 0;
    termios settings{}; // the settings found before the first change
    // Whether the screen was changed (cursor hidden, colours, scroll region).
    volatile std::sig_atomic_t screen_changed = 0;
    char undo[undo_bytes_max]{}; // the bytes that undo it
    std::size_t undo_length = 0; // bytes of undo in use
};

// Records that the settings are about to change from found; only the first
// change keeps its settings, since giving back goes to those.
void record_settings_change(ChangeRecord& record, const termios& found);
// Records that the screen was changed, with the bytes that undo it (cut to
// undo_bytes_max).
void record_screen_change(ChangeRecord& record, std::string_view undo);
// How long the ending and stopping paths let the terminal take the bytes
// that undo the screen's changes: a terminal that takes nothing (stalled,
// or a pty whose other side reads no more) must not keep a process that is
// ending alive, nor one asked to stop running.
// A working terminal takes a hundred bytes in far less.
inline constexpr int ending_write_bound_ms = 250;

// Undoes every change recorded on the terminal tty and empties the record:
// the screen first, then the settings, waiting as long as the terminal
// needs. Only async-signal-safe calls.
void give_back_changes(ChangeRecord& record, int tty);
// The same for a process that is ending or stopping: the settings first,
// at once, then the screen's bytes that the terminal takes within
// ending_write_bound_ms; the rest are given up. Only async-signal-safe
// calls.
void give_back_changes_at_once(ChangeRecord& record, int tty);

} // namespace pc::posix
