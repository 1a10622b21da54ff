#pragma once

#include <functional>
#include <string>

// Runs `work` in a child process as the unprivileged user nobody (tests run
// as root in CI, and root ignores file modes) and gives back what it wrote
// into its pipe; an empty answer when dropping privileges failed.
std::string asNobody(const std::function<std::string()>& work);
