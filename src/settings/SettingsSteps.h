#pragma once

#include <functional>

// Named boundaries between the steps of a settings save and of the restore
// of one that was cut short, where a test stops the process to see that the
// next start finds the old or the new text whatever the moment. The program
// sets no hook, and a step without one does nothing.
//
// Save by rename: "new file written", "new file renamed".
// Save in place: "copy written", "copy renamed", "file partly written",
// "file written", "cut to length", "synced", "copy removed".
// Restore: "torn text kept aside", "restore half done", "restore written",
// "restore synced", "restore copy removed".
// Waiting: "lock busy", once, when another process holds the file's lock.
void setSettingsStepHook(std::function<void(const char* step)> hook);

void settingsStep(const char* step);
