#pragma once

#include <string>

// Keeps other processes' saves and restores of one settings file out while
// it lives: an advisory lock (flock) on the file itself, so that it reaches
// every name the file has (hard links, links to it) and every user who may
// open it. A save that replaces the file by rename leaves the lock on the
// old file; a waiter notices and locks the new one.
//
// It waits a few seconds at most: a process stopped in the middle of a save
// must not stop a start for good. Nothing is held when the file does not
// exist or cannot be opened (nothing can be written through it then), or
// when its file system has no locks.
class SettingsFileLock {
public:
    explicit SettingsFileLock(const std::string& path);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    // Another process held the lock for the whole wait.
    bool busy() const { return busy_; }
    // Why, as the operator is told.
    static std::string busyReason();

private:
    int fd_ = -1;
    bool busy_ = false;
};
