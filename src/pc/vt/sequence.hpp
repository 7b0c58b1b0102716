#pragma once
// The control sequences that the presenter sends, and the numbers written
// into them.

#include <string>

namespace pc::vt {

inline constexpr char csi[] = "\x1b[";
inline constexpr char reset_sgr[] = "\x1b[0m";
inline constexpr char clear_screen[] = "\x1b[2J";
inline constexpr char erase_to_end_of_line[] = "\x1b[K";
inline constexpr char hide_cursor[] = "\x1b[?25l";
inline constexpr char show_cursor[] = "\x1b[?25h";
inline constexpr char home_cursor[] = "\x1b[H";
inline constexpr char reset_scroll_region[] = "\x1b[r";
inline constexpr char index_down[] = "\n";       // IND: at the bottom margin, the region moves up
inline constexpr char reverse_index[] = "\x1bM"; // RI: at the top margin, the region moves down
inline constexpr char select_line_drawing[] = "\x1b(0"; // the VT100 line-drawing set as G0
inline constexpr char select_ascii[] = "\x1b(B";        // ASCII as G0

// Appends a number in decimal.
void sequence_number(std::string& out, int number);

// Appends a CSI sequence of one number (left out when it is 1) and a final.
void sequence_counted(std::string& out, int count, char final_byte);

} // namespace pc::vt
