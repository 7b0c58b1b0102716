// The console's control events, the last chance of a crash, and the
// Ctrl-Break check as the console's processed-input mode.

#include "pc/windows/control.hpp"

#include <cstdlib>
#include <exception>
#include <new>

#include "pc/failure.hpp"
#include "pc/host.hpp"
#include "pc/windows/give_back.hpp"

namespace pc::windows {

namespace {

// The console's control events, on the handler's own thread. Ctrl-C and
// Ctrl-Break, when caught, are recorded for the machine and handled; when
// not, the console is given back and the ending is the one found.
// Closing, logging off and shutting down give the console back before the
// process ends.
BOOL WINAPI on_control_event(DWORD event) {
    HostState& h = host_state();
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: {
        const bool interrupt = event == CTRL_C_EVENT;
        if (!(interrupt ? h.interrupt_caught : h.quit_caught).load() || h.breaks == nullptr) {
            give_back_found_console(h);
            return FALSE;
        }
        (interrupt ? h.breaks->interrupt : h.breaks->quit).store(true);
        // Without the event the routine still runs, at the next showing.
        if (h.wake != nullptr) {
            SetEvent(h.wake);
        }
        return TRUE;
    }
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        give_back_found_console(h);
        return FALSE;
    default:
        return FALSE;
    }
}

// An exception nothing handled: the console is given back before the
// process ends as it would have.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
    HostState& h = host_state();
    give_back_found_console(h);
    return h.found_filter != nullptr ? h.found_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// Writes an ASCII message to standard error, its line end as CR LF, with
// nothing allocated: memory may be what ran out.
void write_failure(const char* message) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (!valid(handle)) {
        return;
    }
    char bytes[64] = {};
    wchar_t wide[64] = {};
    DWORD length = 0;
    for (; message[length] != '\0' && length < sizeof bytes - 2; ++length) {
        bytes[length] = message[length];
        wide[length] = static_cast<wchar_t>(message[length]);
    }
    for (const char end : {'\r', '\n'}) {
        bytes[length] = end;
        wide[length] = static_cast<wchar_t>(end);
        ++length;
    }
    DWORD mode = 0;
    DWORD written = 0;
    // The process is ending: a message that cannot be written is lost.
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, wide, length, &written, nullptr);
    } else {
        WriteFile(handle, bytes, length, &written, nullptr);
    }
}

// The run ends for a failure: the console goes back, then one line goes to
// standard error and the process ends with exit code 1.
[[noreturn]] void end_by_failure(const char* message) {
    give_back_found_console(host_state());
    write_failure(message);
    std::_Exit(1);
}

// An allocation could not be met.
[[noreturn]] void on_out_of_memory() {
    end_by_failure(pc::out_of_memory_message);
}

// An exception reached the end of the program uncaught.
[[noreturn]] void on_uncaught_exception() {
    end_by_failure(pc::uncaught_failure_message());
}

// Whether the console input's mode has processed input (Ctrl-C as an
// event); empty when there is no console to ask.
std::optional<bool> processed_input(const HostState& h) {
    DWORD mode = 0;
    if (!valid(h.input) || !GetConsoleMode(h.input, &mode)) {
        return std::nullopt;
    }
    return (mode & ENABLE_PROCESSED_INPUT) != 0;
}

} // namespace

void install_control_handlers(HostState& h) {
    if (h.handler_installed) {
        return;
    }
    // Should the handler not take, Ctrl-C ends the program as it would
    // have, and the console is left as it is: nothing better can be done.
    SetConsoleCtrlHandler(on_control_event, TRUE);
    h.found_filter = SetUnhandledExceptionFilter(on_unhandled_exception);
    h.handler_installed = true;
}

void install_failure_handlers() {
    std::set_new_handler(on_out_of_memory);
    std::set_terminate(on_uncaught_exception);
}

} // namespace pc::windows

namespace pc::host {

void set_break_disposition(std::uint8_t vector, bool caught) {
    windows::HostState& h = windows::host_state();
    (vector == dos::ctrl_c_vector ? h.interrupt_caught : h.quit_caught).store(caught);
    if (caught) {
        windows::install_control_handlers(h);
    }
}

std::optional<bool> break_check() {
    return windows::processed_input(windows::host_state());
}

void set_break_check(bool on) {
    const windows::HostState& h = windows::host_state();
    DWORD mode = 0;
    if (!windows::valid(h.input) || !GetConsoleMode(h.input, &mode)) {
        return; // no console to set: the flag is the machine's alone
    }
    mode =
        on ? (mode | ENABLE_PROCESSED_INPUT) : (mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
    // Should the console refuse, Ctrl-C keeps the meaning it had.
    SetConsoleMode(h.input, mode);
}

} // namespace pc::host
