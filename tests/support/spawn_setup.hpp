#pragma once
// posix_spawn's settings for the children the harness starts, set up and
// given back in one place.

#include <spawn.h>

namespace glancer_test {

// Throws a posix_spawn call's error, if it gave one.
void check_spawn(int error, const char* what);

// What posix_spawn is given, set up and given back with it.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup();
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Ends the set-up of a child that starts clean, after the actions that give
// it its standard three descriptors: every descriptor above them closed,
// every signal at its default and none blocked (ignored signals and the
// mask survive exec), in a session of its own.
void start_clean(SpawnSetup& setup);

} // namespace glancer_test
