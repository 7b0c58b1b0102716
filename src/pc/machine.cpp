/*
 * Constructs the Machine on the first call and returns that same object afterwards.
 */
#include "pc/machine.hpp"

namespace pc {

Machine& machine() {
    static Machine the_machine;
    return the_machine;
}

} // namespace pc
