#pragma once

#include <chrono>
#include <thread>

// Asks `condition` every `step` until it holds or `timeout` has passed, and
// once more at the end, so a condition met during the last sleep still
// counts. For work that finishes on another thread or in another process.
template <typename Condition>
bool pollUntil(Condition condition, std::chrono::milliseconds timeout, std::chrono::milliseconds step) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(step);
    }
    return condition();
}
