#include "ofFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <vector>

namespace {

std::string errorText(int code) { return std::generic_category().message(code); }

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Owns a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now; false (errno set) when the system reports the write lost.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};


// The name a write replaces: `path` itself, or the file that a symbolic link
// there leads to. The kernel follows the link (O_PATH opens nothing for
// reading or writing, so a pipe there is not disturbed), which keeps its
// rules for links in shared folders that a hand-made walk would bypass.
// Empty, with `failure` set, when nothing may be written.
std::string replacedName(const std::string& path, struct stat& old, bool& exists, std::string& failure) {
    exists = false;
    if (::lstat(path.c_str(), &old) != 0) {
        if (errno == ENOENT) return path;
        failure = errorText(errno);
        return std::string();
    }
    std::string target = path;
    if (S_ISLNK(old.st_mode)) {
        const Descriptor linked(::open(path.c_str(), O_PATH | O_CLOEXEC));
        if (!linked) {
            // Creating a file at a dangling link's far end is left to the
            // operator: the name shows nothing to replace.
            failure = errno == ENOENT ? "it links to a file that does not exist" : errorText(errno);
            return std::string();
        }
        if (::fstat(linked.get(), &old) != 0) {
            failure = errorText(errno);
            return std::string();
        }
        if (S_ISREG(old.st_mode)) {
            std::vector<char> buffer(4096);
            const std::string self = "/proc/self/fd/" + std::to_string(linked.get());
            const ssize_t n = ::readlink(self.c_str(), buffer.data(), buffer.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) {
                failure = n < 0 ? errorText(errno) : "the file it links to could not be named";
                return std::string();
            }
            target.assign(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    if (!S_ISREG(old.st_mode)) {
        failure = "not a regular file";
        return std::string();
    }
    // A file the operator may not write stays as it is, even where the
    // folder would let a rename replace it.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        failure = errorText(errno);
        return std::string();
    }
    exists = true;
    return target;
}

}  // namespace

bool ofWriteFileWhole(const std::string& path, const void* data, std::size_t size, std::string& failure) {
    failure.clear();
    struct stat old {};
    bool exists = false;
    const std::string target = replacedName(path, old, exists, failure);
    if (target.empty()) return false;

    // Hidden, and short enough for the longest name a folder takes.
    static std::atomic<unsigned> counter{0};
    const std::string base = "." + nameOf(target).substr(0, 200) + "." + std::to_string(::getpid()) + "-";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folderOf(target) + base + std::to_string(counter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    Descriptor file(fd);
    if (!file) {
        failure = errorText(errno);
        return false;
    }
    auto abandon = [&](int code) {
        file.reset();
        ::unlink(temp.c_str());
        failure = errorText(code);
        return false;
    };
    if (exists) {
        struct stat made {};
        // The owner and group go with the file where the system lets them;
        // where it does not, the new file is the writer's own, as any
        // program's that saves by replacing.
        if (::fstat(file.get(), &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            ::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
            (void)::fchown(file.get(), static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(file.get(), old.st_mode & 07777) != 0) return abandon(errno);
    }
    if (!ofWriteAll(file.get(), data, size, 0)) return abandon(errno);
    if (!file.close()) return abandon(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(errno);
    return true;
}

bool ofWriteAll(int fd, const void* data, std::size_t size, off_t offset) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}
