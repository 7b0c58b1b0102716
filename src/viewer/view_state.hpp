#pragma once

#include <cstdint>

namespace viewer {

// Where the view stands in the file; changed only by apply_key.
struct ViewState {
    std::int16_t top_line = 0;      // 0-based index of the line in the first body row
    std::int16_t column_offset = 0; // 0-based index of the first character shown in each body row
};

} // namespace viewer
