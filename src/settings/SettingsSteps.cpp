/*
 * Holds one process-wide callback that settingsStep calls with each step's name; without one,
 * steps do nothing.
 */
#include "SettingsSteps.h"

namespace {

std::function<void(const char*)>& hook() {
    // A function-local static is built on first use, so calls during static initialization still
    // find it.
    static std::function<void(const char*)> installed;
    return installed;
}

}  // namespace

void setSettingsStepHook(std::function<void(const char* step)> step) { hook() = std::move(step); }

void settingsStep(const char* step) {
    if (hook()) hook()(step);
}
