#include "pc/posix/change_record.hpp"

#include <algorithm>
#include <cstring>

#include <fcntl.h>

#include "pc/posix/system.hpp"

namespace pc::posix {

void record_settings_change(ChangeRecord& record, const termios& found) {
    if (record.settings_changed == 0) {
        record.settings = found;
        record.settings_changed = 1;
    }
}

void record_screen_change(ChangeRecord& record, std::string_view undo) {
    record.screen_changed = 0;
    record.undo_length = std::min(undo.size(), undo_bytes_max);
    std::memcpy(record.undo, undo.data(), record.undo_length);
    record.screen_changed = 1;
}

void give_back_changes(ChangeRecord& record, int tty) {
    if (record.screen_changed != 0) {
        // Should the terminal take no more, the settings are still given back.
        sys::write_all(tty, record.undo, record.undo_length);
        record.screen_changed = 0;
    }
    if (record.settings_changed != 0) {
        // A failure leaves nothing more to try: the terminal is gone or refuses.
        sys::apply_settings(tty, record.settings);
        record.settings_changed = 0;
    }
}

void give_back_changes_at_once(ChangeRecord& record, int tty) {
    if (record.settings_changed != 0) {
        // A failure leaves nothing more to try: the terminal is gone or refuses.
        sys::apply_settings(tty, record.settings);
        record.settings_changed = 0;
    }
    if (record.screen_changed != 0) {
        // Non-blocking for the while, so that no write waits past the
        // bound; the flags are put back for a process that goes on after a
        // stop. Should fcntl fail, the writes still stop at the bound once
        // poll finds no room.
        const int flags = ::fcntl(tty, F_GETFL);
        if (flags >= 0) {
            ::fcntl(tty, F_SETFL, flags | O_NONBLOCK);
        }
        sys::write_within(tty, record.undo, record.undo_length, ending_write_bound_ms);
        if (flags >= 0) {
            ::fcntl(tty, F_SETFL, flags);
        }
        record.screen_changed = 0;
    }
}

} // namespace pc::posix
