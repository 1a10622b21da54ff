#include "ofFileWrite.h"
#include "ofFileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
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
        const ofFileDescriptor linked(::open(path.c_str(), O_PATH | O_CLOEXEC));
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

// A number as std::to_string writes it.
bool isPlainNumber(const std::string& text) {
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos &&
           (text.size() == 1 || text[0] != '0');
}

// The file name and the writing process of a temporary named as
// ofWriteFileWhole names them; false for any other name.
bool parseTemporary(const std::string& entry, std::string& name, pid_t& pid) {
    const std::string suffix = ".tmp";
    if (entry.size() <= 1 + suffix.size() || entry[0] != '.' ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stem = entry.substr(1, entry.size() - 1 - suffix.size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string tag = stem.substr(dot + 1);
    const std::size_t dash = tag.find('-');
    if (dash == std::string::npos || !isPlainNumber(tag.substr(0, dash)) || !isPlainNumber(tag.substr(dash + 1)))
        return false;
    const long long id = std::strtoll(tag.c_str(), nullptr, 10);
    if (id <= 0 || static_cast<long long>(static_cast<pid_t>(id)) != id) return false;
    name = stem.substr(0, dot);
    pid = static_cast<pid_t>(id);
    return true;
}

}  // namespace

void ofRemoveLeftoverTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& isOwnName) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name;
        pid_t pid = 0;
        if (!parseTemporary(entry->d_name, name, pid) || pid == ::getpid() || !isOwnName(name)) continue;
        // Only a process that is gone for certain: one that runs as someone
        // else answers EPERM.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_nlink != 1)
            continue;
        leftovers.push_back(entry->d_name);
    }
    for (const std::string& leftover : leftovers) ::unlinkat(fd, leftover.c_str(), 0);
    ::closedir(dir);
}

bool ofWriteFileWhole(const std::string& path, const void* data, std::size_t size, std::string& failure) {
    failure.clear();
    struct stat old {};
    bool exists = false;
    const std::string target = replacedName(path, old, exists, failure);
    if (target.empty()) return false;

    // Hidden, and short enough for the longest name a folder takes.
    static std::atomic<unsigned> counter{0};
    const std::string base =
        "." + nameOf(target).substr(0, ofWriteTempNameKeep) + "." + std::to_string(::getpid()) + "-";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folderOf(target) + base + std::to_string(counter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    ofFileDescriptor file(fd);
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
