#pragma once

#include <functional>
#include <string>
#include <vector>

// Shows `folder` in the desktop's file browser (xdg-open). The folder is
// handed over as one argument, without a shell, so no character in its name
// can run anything else. Returns at once; the browser is not waited for.
// An empty folder opens nothing.
void ofOpenFolder(const std::string& folder);

// The argument vector ofOpenFolder starts: {"xdg-open", folder}; empty for
// an empty folder.
std::vector<std::string> ofOpenFolderArguments(const std::string& folder);

// Replaces the real opener (tests); it is not called for an empty folder.
// nullptr restores the real one.
void ofSetOpenFolderHook(std::function<void(const std::string& folder)> hook);
