#include "SettingsFileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ofFileWrite.h"

namespace {

std::string errorText(int code) { return std::strerror(code); }

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates every missing folder above the path.
bool makeFolders(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent)) return false;
    return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

const char* const kTempInfix = ".tmp-";

// Temporary files "<name>.tmp-<pid>-<n>" of a process that no longer runs,
// or of this one (it saves one file at a time), are leftovers of a save that
// was cut short.
void removeLeftovers(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = name + kTempInfix;
    std::vector<std::string> leftovers;
    while (dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = entryName.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) continue;
        if (rest.find_first_not_of("0123456789-") != std::string::npos) continue;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        if (pid <= 0) continue;
        const bool gone = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (gone || pid == ::getpid()) leftovers.push_back(folder + "/" + entryName);
    }
    ::closedir(dir);
    for (const std::string& leftover : leftovers) ::unlink(leftover.c_str());
}

void syncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

// Copies the bytes of one open file into another from its start, cuts the
// other to that length and syncs it.
bool copyBytes(int in, int out) {
    off_t offset = 0;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!ofWriteAll(out, block, static_cast<std::size_t>(n), offset)) return false;
        offset += n;
    }
    return ::ftruncate(out, offset) == 0 && ::fsync(out) == 0;
}

const char* const kCopySuffix = ".saving";

// Where an in-place save keeps the text it overwrites until it is done:
// beside the file, or, for a folder that takes no new file, under the user's
// state folder, named after the file's whole path.
std::vector<std::string> inPlaceCopies(const std::string& target) {
    std::vector<std::string> places{target + kCopySuffix};
    std::string state;
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/') {
        state = xdg;
    } else if (home && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    }
    if (!state.empty() && !target.empty() && target[0] == '/') {
        std::string flat = target;
        for (char& c : flat) {
            if (c == '/') c = '%';
        }
        places.push_back(state + "/quorlex/" + flat + kCopySuffix);
    }
    return places;
}

// A synced, complete copy of the file at the first place that takes it. The
// copy is written under a temporary name and renamed, so a copy that exists
// is whole. Answers where it is, or empty with `reason` set.
std::string keepInPlaceCopy(const std::string& target, std::string& reason) {
    static std::atomic<unsigned> counter{0};
    const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        reason = errorText(errno);
        return std::string();
    }
    std::string copy;
    int error = 0;
    for (const std::string& place : inPlaceCopies(target)) {
        const std::string folder = folderOf(place);
        if (place != target + kCopySuffix && !makeFolders(folder)) {
            if (!error) error = errno;
            continue;
        }
        const std::string temp = place + kTempInfix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            // The place beside the file says best why none was found.
            if (!error) error = errno;
            continue;
        }
        bool ok = ::lseek(in, 0, SEEK_SET) == 0 && copyBytes(in, out);
        int failure = errno;
        if (::close(out) != 0 && ok) {
            failure = errno;
            ok = false;
        }
        if (ok && ::rename(temp.c_str(), place.c_str()) != 0) {
            failure = errno;
            ok = false;
        }
        if (!ok && !error) error = failure;
        if (!ok) {
            ::unlink(temp.c_str());
            continue;
        }
        syncFolder(folder);
        copy = place;
        break;
    }
    ::close(in);
    if (copy.empty()) reason = errorText(error ? error : ENOENT);
    return copy;
}

// Overwrites the file's bytes and then cuts it to the new length. The old
// text is first copied aside and the copy removed only once the new text is
// on disk, so a save cut short at any moment can be undone by the next load
// (restoreInterruptedSave). Room for the new text is claimed first, so a
// full disk fails before anything of the old text is touched.
SettingsWriteResult writeInPlace(const std::string& target, const std::string& bytes) {
    SettingsWriteResult result;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        result.reason = errorText(errno);
        return result;
    }
    std::string why;
    const std::string copy = keepInPlaceCopy(target, why);
    if (copy.empty()) {
        ::close(fd);
        result.reason = "no copy of it could be kept while it is written in place (" + why + ")";
        return result;
    }
    bool ok = true;
    if (!bytes.empty()) {
        const int claim = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (claim != 0 && claim != EOPNOTSUPP && claim != EINVAL) {
            errno = claim;
            ok = false;
        }
    }
    if (ok) ok = ofWriteAll(fd, bytes.data(), bytes.size(), 0);
    if (ok) ok = ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
    } else {
        errno = error;
    }
    if (!ok) {
        // Part of the new text may stand in the file: put the old one back.
        result.reason = errorText(errno);
        std::string ignored;
        restoreInterruptedSave(target, ignored);
        return result;
    }
    ::unlink(copy.c_str());
    syncFolder(folderOf(copy));
    result.written = true;
    return result;
}

// Gives the new file every extended attribute of the old one, the access
// control list among them (it lives in one). False when one of them cannot
// be read or set; a file system without attributes has none to give.
bool copyAttributes(const std::string& from, int to) {
    ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    if (size == 0) return true;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = ::listxattr(from.c_str(), names.data(), names.size());
    if (size < 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
        if (length < 0) return false;
        std::vector<char> value(static_cast<std::size_t>(length) + 1);
        const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
    }
    return true;
}

enum class Replace { Done, Failed, UseInPlace };

// The temporary-file-and-rename write. Answers UseInPlace, having left
// nothing behind, when the new file could not carry the old one's owner,
// group or extended attributes, or the folder takes no new file.
Replace writeByRename(const std::string& target, const std::string& bytes, const struct stat* old,
                      bool linkedTo, std::string& reason) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(target);
    int fd = -1;
    std::string temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + kTempInfix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        if (old && (errno == EACCES || errno == EPERM)) return Replace::UseInPlace;
        reason = errorText(errno);
        if (!old && linkedTo && errno == ENOENT) reason = "it links to " + target + ", whose folder does not exist";
        return Replace::Failed;
    }
    auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        reason = errorText(code);
        return Replace::Failed;
    };
    if (old) {
        struct stat made {};
        if (::fstat(fd, &made) != 0) return abandon(errno);
        if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
            ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return Replace::UseInPlace;
        }
        if (::fchmod(fd, old->st_mode & 07777) != 0) return abandon(errno);
        if (!copyAttributes(target, fd)) {
            ::close(fd);
            ::unlink(temp.c_str());
            return Replace::UseInPlace;
        }
    }
    if (!ofWriteAll(fd, bytes.data(), bytes.size(), 0)) return abandon(errno);
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        reason = errorText(code);
        return Replace::Failed;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        reason = errorText(code);
        return Replace::Failed;
    }
    syncFolder(folder);
    return Replace::Done;
}

}  // namespace

std::string settingsLinkTarget(const std::string& path, std::string& reason) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            reason = errorText(errno);
            return std::string();
        }
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        current = (!link.empty() && link[0] == '/') ? link : folderOf(current) + "/" + link;
    }
    reason = errorText(ELOOP);
    return std::string();
}

std::string restoreInterruptedSave(const std::string& target, std::string& reason) {
    for (const std::string& copy : inPlaceCopies(target)) {
        struct stat st {};
        if (::lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const int in = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            reason = errorText(errno);
            return std::string();
        }
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (out < 0) {
            reason = errorText(errno);
            ::close(in);
            return std::string();
        }
        bool ok = copyBytes(in, out);
        const int error = errno;
        ::close(in);
        if (::close(out) != 0) ok = false;
        if (!ok) {
            // The copy stays for the next try.
            reason = errorText(error);
            return std::string();
        }
        ::unlink(copy.c_str());
        syncFolder(folderOf(copy));
        return copy;
    }
    return std::string();
}

SettingsWriteResult writeSettingsFile(const std::string& path, const std::string& bytes,
                                      const std::function<bool(std::string& reason)>& beforeReplace) {
    SettingsWriteResult result;
    const std::string target = settingsLinkTarget(path, result.reason);
    if (target.empty()) return result;
    const std::string folder = folderOf(target);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        result.reason = errorText(errno);
        return result;
    }
    if (exists) {
        if (S_ISDIR(old.st_mode)) {
            result.reason = errorText(EISDIR);
            return result;
        }
        if (!S_ISREG(old.st_mode)) {
            result.reason = "not a regular file";
            return result;
        }
        // Never replace what the user may not write, even though the folder
        // would allow a rename over it.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            result.reason = errorText(errno);
            return result;
        }
    } else if (target == path && !makeFolders(folder)) {
        // Folders are only made for the settings file's own path, never for
        // wherever a link points.
        result.reason = errorText(errno);
        return result;
    }

    if (exists && beforeReplace && !beforeReplace(result.reason)) return result;

    removeLeftovers(folder, nameOf(target));
    for (const std::string& copy : inPlaceCopies(target)) removeLeftovers(folderOf(copy), nameOf(copy));

    if (exists && old.st_nlink > 1) return writeInPlace(target, bytes);
    switch (writeByRename(target, bytes, exists ? &old : nullptr, target != path, result.reason)) {
        case Replace::Done:
            result.written = true;
            return result;
        case Replace::Failed:
            return result;
        case Replace::UseInPlace:
            break;
    }
    return writeInPlace(target, bytes);
}

std::string keepUnreadableSettingsFile(const std::string& path, std::string& reason) {
    const std::string target = settingsLinkTarget(path, reason);
    if (target.empty()) return std::string();
    const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        reason = errorText(errno);
        return std::string();
    }
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        reason = errorText(errno);
        ::close(in);
        return std::string();
    }
    // Beside the settings file's own name, where the operator looks for it.
    std::string kept;
    int out = -1;
    for (int number = 0; number < 1000 && out < 0; ++number) {
        kept = path + ".broken" + (number ? "." + std::to_string(number) : std::string());
        out = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (st.st_mode & 0777) | 0600);
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) {
        reason = errorText(errno);
        ::close(in);
        return std::string();
    }
    bool ok = true;
    off_t offset = 0;
    char block[65536];
    while (ok) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = ofWriteAll(out, block, static_cast<std::size_t>(n), offset);
        offset += n;
    }
    if (ok) ok = ::fsync(out) == 0;
    const int code = errno;
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) {
        ::unlink(kept.c_str());
        reason = errorText(code);
        return std::string();
    }
    syncFolder(folderOf(kept));
    return kept;
}
