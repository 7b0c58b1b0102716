/*
 * Points the Ctrl-Break and Ctrl-C vectors at one empty routine and switches DOS's break check
 * off, keeping what was there before in file-level variables. There is a single set of these, so
 * each install needs its own remove before the next; a second install in a row would save the
 * guard's own vectors. The screen functions wrap this pair around the cursor and clearing calls.
 */
#include "console/guard.hpp"

#include "screen/text_screen.hpp"

namespace console {

namespace {

// The one installation's saved state; zero until the guard is installed.
pc::dos::FarAddress saved_int1b;
pc::dos::FarAddress saved_int23;
std::uint8_t saved_break_check = 0;
// Input and output of the guard's calls of DOS function 33h.
pc::dos::Registers guard_registers;

constexpr std::uint16_t get_break_check = 0x3300;
constexpr std::uint16_t set_break_check = 0x3301;

} // namespace

// An empty routine differs from none: with no routine set, the key acts as it did at program
// start.
void break_handler() {}

void break_guard_install() {
    using namespace pc::dos;
    saved_int1b = get_vector(ctrl_break_vector);
    saved_int23 = get_vector(ctrl_c_vector);
    set_vector(ctrl_break_vector, address_of(break_handler));
    set_vector(ctrl_c_vector, address_of(break_handler));
    guard_registers.ax = get_break_check;
    intdos(guard_registers, guard_registers);
    // The flag comes back in the low byte of DX; the high byte is only what was passed in.
    saved_break_check = static_cast<std::uint8_t>(guard_registers.dx & 0xFF);
    guard_registers.ax = set_break_check;
    guard_registers.dx = 0;
    intdos(guard_registers, guard_registers);
}

void break_guard_remove() {
    using namespace pc::dos;
    set_vector(ctrl_break_vector, saved_int1b);
    set_vector(ctrl_c_vector, saved_int23);
    guard_registers.ax = set_break_check;
    guard_registers.dx = saved_break_check;
    intdos(guard_registers, guard_registers);
}

void screen_open() {
    break_guard_install();
    screen::show_cursor(0);
    screen::clear_screen();
}

void screen_close() {
    screen::restore_video_mode();
    screen::show_cursor(1);
    screen::clear_screen();
    // Last, so that a break key pressed during the screen calls above still does nothing.
    break_guard_remove();
}

GuardState guard_state() {
    return {saved_int1b, saved_int23, saved_break_check};
}

} // namespace console
