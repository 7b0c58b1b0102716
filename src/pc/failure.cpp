/*
 * Rethrows the exception being handled to sort it by type into a fixed message.
 */
#include "pc/failure.hpp"

#include <exception>
#include <new>

namespace pc {

const char* uncaught_failure_message() {
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            return out_of_memory_message;
        } catch (...) {
        }
    }
    // Also reached when no exception is being handled.
    return unexpected_error_message;
}

} // namespace pc
