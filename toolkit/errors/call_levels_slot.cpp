/*
 * Stores one unowned pointer per thread, null until set.
 */
#include "call_levels_slot.h"

namespace {

thread_local void* kept = nullptr;

} // namespace

void* levelsOfThisThread() {
    return kept;
}

void keepLevelsOfThisThread(void* levels) {
    kept = levels;
}
