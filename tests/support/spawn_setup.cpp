/*
 * Gathers what posix_spawn needs to start a child, turning a failed set-up call into an exception.
 */
#include "support/spawn_setup.hpp"

#include <csignal>
#include <system_error>

#include <unistd.h>

namespace glancer_test {

void check_spawn(int error, const char* what) {
    // These calls return their error number rather than set errno, so it is passed in directly.
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), what);
    }
}

SpawnSetup::SpawnSetup() {
    check_spawn(::posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    // No destructor runs for an object whose constructor throws, so the file actions are given
    // back here first.
    if (const int error = ::posix_spawnattr_init(&attributes); error != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        check_spawn(error, "posix_spawnattr_init");
    }
}

SpawnSetup::~SpawnSetup() {
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
}

void start_clean(SpawnSetup& setup) {
    // File actions run in the order added, so this must follow any that copy from a higher
    // descriptor.
    check_spawn(::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1),
                "posix_spawn: closing descriptors");
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    check_spawn(::posix_spawnattr_setsigdefault(&setup.attributes, &all), "posix_spawn: signals");
    check_spawn(::posix_spawnattr_setsigmask(&setup.attributes, &none), "posix_spawn: mask");
    // Without their flags the two signal sets above would have no effect.
    check_spawn(::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID |
                                                                  POSIX_SPAWN_SETSIGDEF |
                                                                  POSIX_SPAWN_SETSIGMASK),
                "posix_spawn: flags");
}

} // namespace glancer_test
