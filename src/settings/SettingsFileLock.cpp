#include "SettingsFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "SettingsSteps.h"

namespace {

// Far longer than any save of a file within the size limit takes.
constexpr std::chrono::seconds kLongestWait{5};

int openForLock(const std::string& path) {
    // Only a regular file is ever opened: opening a device or a pipe may
    // act on it.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return -1;
    // flock takes any open mode; a file the user may only write is locked
    // through a write-only descriptor.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sameFile(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

SettingsFileLock::SettingsFileLock(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    bool toldBusy = false;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int fd = openForLock(path);
        if (fd < 0) return;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder may have renamed a new file over the one locked.
            if (sameFile(fd, path)) {
                fd_ = fd;
                return;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR) return;
        if (std::chrono::steady_clock::now() >= deadline) {
            busy_ = true;
            return;
        }
        if (!toldBusy) {
            toldBusy = true;
            settingsStep("lock busy");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

SettingsFileLock::~SettingsFileLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string SettingsFileLock::busyReason() {
    return "another program has been saving it for more than " + std::to_string(kLongestWait.count()) + " seconds";
}
