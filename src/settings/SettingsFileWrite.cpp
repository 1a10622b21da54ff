#include "SettingsFileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SettingsFileLock.h"
#include "SettingsSaveCopy.h"
#include "SettingsSteps.h"
#include "SettingsTextLimits.h"
#include "ofFileWrite.h"
#include "ofFileDescriptor.h"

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

// The file's bytes from its start, up to `limit`; `tooLarge` when there are
// more. False, with errno set, when reading fails.
bool readUpTo(int fd, std::size_t limit, std::string& out, bool& tooLarge) {
    out.clear();
    tooLarge = false;
    char block[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, block, sizeof block, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            tooLarge = true;
            return true;
        }
        out.append(block, static_cast<std::size_t>(n));
        offset += n;
    }
}

const char* const kCopySuffix = ".saving";
const char* const kKeptSuffix = ".broken";

// This program's folder in the user's state folder: "$XDG_STATE_HOME/quorlex",
// else "$HOME/.local/state/quorlex" (a relative setting counts as none).
// Empty, with `why` set, when neither names one.
std::string stateFolder(std::string& why) {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/quorlex";
    if (home && home[0] == '/') return std::string(home) + "/.local/state/quorlex";
    why = "no state folder (neither XDG_STATE_HOME nor HOME names one)";
    return std::string();
}

// The file's name in the state folder: its whole path, with the links of
// its folder resolved and every "/" as "%", so that every way of naming the
// file (the program's path is relative to its working folder) finds the
// same name.
std::string stateName(const std::string& target) {
    std::string folder;
    if (char* real = ::realpath(folderOf(target).c_str(), nullptr)) {
        folder = real;
        std::free(real);
    } else if (!target.empty() && target[0] == '/') {
        folder = folderOf(target);
    } else {
        std::vector<char> cwd(4096);
        if (::getcwd(cwd.data(), cwd.size())) folder = std::string(cwd.data()) + "/" + folderOf(target);
    }
    std::string flat = (folder == "/" ? std::string() : folder) + "/" + nameOf(target);
    for (char& c : flat) {
        if (c == '/') c = '%';
    }
    return flat;
}

// Where an in-place save keeps its copy, in order: beside the file, or, for
// a folder that takes no new file, in the state folder. `noState` says why
// there is no second place.
std::vector<std::string> copyPlaces(const std::string& target, std::string* noState = nullptr) {
    std::vector<std::string> places{target + kCopySuffix};
    std::string why;
    const std::string state = stateFolder(why);
    if (!state.empty()) {
        places.push_back(state + "/" + stateName(target) + kCopySuffix);
    } else if (noState) {
        *noState = why;
    }
    return places;
}

// How a file kept beside the settings file or in the state folder is named
// to the operator.
std::string shownName(const std::string& file, const std::string& target) {
    return folderOf(file) == folderOf(target) ? nameOf(file) : file;
}

// Removes a copy whose save is over. One that cannot be removed is emptied,
// so that no later start takes it for a copy, and reported.
bool removeCopy(const std::string& place, const std::string& target, std::vector<std::string>& reports) {
    if (::unlink(place.c_str()) == 0 || errno == ENOENT) {
        syncFolder(folderOf(place));
        return true;
    }
    const int error = errno;
    ofFileDescriptor copy(::open(place.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (copy) {
        struct stat st {};
        if (::fstat(copy.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::ftruncate(copy.get(), 0) == 0) {
            ::fsync(copy.get());
        }
    }
    reports.push_back("could not remove " + shownName(place, target) + ", the copy an earlier save kept (" +
                      errorText(error) + ")");
    return false;
}

// Moves the copy of a save whose file was changed since out of the way of
// later saves, to a free name "<copy>.1", ".2", ... beside it. Answers the
// name, or empty when it stays where it is.
std::string setCopyAside(const std::string& place) {
    for (int number = 1; number < 1000; ++number) {
        const std::string aside = place + "." + std::to_string(number);
        if (::renameat2(AT_FDCWD, place.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            syncFolder(folderOf(place));
            return aside;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return std::string();
        // A file system that cannot rename without replacing: a second
        // name, then the first one goes.
        if (::link(place.c_str(), aside.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return std::string();
        }
        ::unlink(place.c_str());
        syncFolder(folderOf(place));
        return aside;
    }
    return std::string();
}

// Writes every byte, syncs them and closes the file; false, with errno set,
// when any step failed (a close can report a write lost late).
bool writeSyncedAndClose(ofFileDescriptor& out, const std::string& bytes) {
    bool ok = ofWriteAll(out.get(), bytes.data(), bytes.size(), 0) && ::fsync(out.get()) == 0;
    int error = errno;
    if (!out.close() && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    return ok;
}

// Writes the old text back over the file, from its start, and cuts it to
// that length.
bool putBack(int fd, const std::string& text) {
    const std::size_t half = text.size() / 2;
    if (!ofWriteAll(fd, text.data(), half, 0)) return false;
    settingsStep("restore half done");
    if (!ofWriteAll(fd, text.data() + half, text.size() - half, static_cast<off_t>(half))) return false;
    if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) return false;
    settingsStep("restore written");
    if (::fsync(fd) != 0) return false;
    settingsStep("restore synced");
    return true;
}

// Keeps what a cut-short save left in the file under a free name,
// "<name>.broken", ".broken.1", ... beside the file, else in the state
// folder. Answers the name, or empty with `reason` set.
std::string keepTornText(const std::string& target, const std::string& bytes, mode_t mode, std::string& reason) {
    std::vector<std::string> bases{target + kKeptSuffix};
    std::string noState;
    const std::string state = stateFolder(noState);
    if (!state.empty()) bases.push_back(state + "/" + stateName(target) + kKeptSuffix);
    std::vector<std::string> failures;
    for (const std::string& base : bases) {
        const bool beside = base == bases.front();
        const std::string where = beside ? "beside it" : "in " + state;
        if (!beside && !makeFolders(state)) {
            failures.push_back(where + ": " + errorText(errno));
            continue;
        }
        std::string kept;
        int fd = -1;
        for (int number = 0; number < 1000 && fd < 0; ++number) {
            kept = base + (number ? "." + std::to_string(number) : std::string());
            fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, (mode & 0777) | 0600);
            if (fd < 0 && errno != EEXIST) break;
        }
        ofFileDescriptor out(fd);
        if (!out) {
            failures.push_back(where + ": " + errorText(errno));
            continue;
        }
        if (!writeSyncedAndClose(out, bytes)) {
            const int error = errno;
            ::unlink(kept.c_str());
            failures.push_back(where + ": " + errorText(error));
            continue;
        }
        syncFolder(folderOf(kept));
        return kept;
    }
    if (!noState.empty()) failures.push_back(noState);
    reason.clear();
    for (const std::string& failure : failures) reason += (reason.empty() ? "" : "; ") + failure;
    return std::string();
}

struct KeptCopy {
    std::string place;  // empty when no place took it
    std::string oldText;
};

// A synced copy of the file's text and of the text about to be written, at
// the first place that takes it. The copy is written under a temporary name
// and renamed, so a copy that exists is whole. A place that holds a copy an
// earlier save left (one that could not be removed, or is not this user's)
// is passed over. `reason` says why each place failed.
KeptCopy keepInPlaceCopy(const std::string& target, const std::string& newText, std::string& reason) {
    static std::atomic<unsigned> counter{0};
    KeptCopy kept;
    ofFileDescriptor in(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    bool tooLarge = false;
    if (!in || !readUpTo(in.get(), kSettingsMaxBytes, kept.oldText, tooLarge)) {
        reason = errorText(errno);
        return kept;
    }
    if (tooLarge) {
        reason = "it is larger than " + std::to_string(kSettingsMaxBytes) + " bytes";
        return kept;
    }
    SettingsSaveCopy copy;
    if (!identifySavedFile(target, copy)) {
        reason = errorText(errno);
        return kept;
    }
    copy.oldText = kept.oldText;
    copy.newText = newText;
    const std::string bytes = settingsSaveCopyBytes(copy);

    std::vector<std::string> failures;
    std::string noState;
    for (const std::string& place : copyPlaces(target, &noState)) {
        const std::string folder = folderOf(place);
        const bool beside = place == target + kCopySuffix;
        const std::string where = beside ? "beside it" : "in " + folder;
        if (!beside && !makeFolders(folder)) {
            failures.push_back(where + ": " + errorText(errno));
            continue;
        }
        struct stat there {};
        if (::lstat(place.c_str(), &there) == 0) {
            failures.push_back(where + ": " + nameOf(place) + ", which an earlier save left, is in the way");
            continue;
        }
        const std::string temp = place + kTempInfix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        ofFileDescriptor out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!out) {
            failures.push_back(where + ": " + errorText(errno));
            continue;
        }
        bool ok = writeSyncedAndClose(out, bytes);
        int failure = errno;
        if (ok) settingsStep("copy written");
        if (ok && ::rename(temp.c_str(), place.c_str()) != 0) {
            failure = errno;
            ok = false;
        }
        if (!ok) {
            ::unlink(temp.c_str());
            failures.push_back(where + ": " + errorText(failure));
            continue;
        }
        syncFolder(folder);
        settingsStep("copy renamed");
        kept.place = place;
        return kept;
    }
    if (!noState.empty()) failures.push_back(noState);
    reason.clear();
    for (const std::string& failure : failures) reason += (reason.empty() ? "" : "; ") + failure;
    return kept;
}

// Overwrites the file's bytes and then cuts it to the new length. Both
// texts are first copied aside and the copy removed only once the new text
// is on disk, so a save cut short at any moment can be undone by the next
// load (restoreInterruptedSave). Room for the new text is claimed first, so
// a full disk fails before anything of the old text is touched.
void writeInPlace(const std::string& target, const std::string& bytes, SettingsWriteResult& result) {
    ofFileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd) {
        result.reason = errorText(errno);
        return;
    }
    std::string why;
    const KeptCopy copy = keepInPlaceCopy(target, bytes, why);
    if (copy.place.empty()) {
        result.reason = "no copy of it could be kept while it is written in place (" + why + ")";
        return;
    }
    bool ok = true;
    if (!bytes.empty()) {
        const int claim = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(bytes.size()));
        if (claim != 0 && claim != EOPNOTSUPP && claim != EINVAL) {
            errno = claim;
            ok = false;
        }
    }
    const std::size_t half = bytes.size() / 2;
    if (ok) ok = ofWriteAll(fd.get(), bytes.data(), half, 0);
    if (ok) settingsStep("file partly written");
    if (ok) ok = ofWriteAll(fd.get(), bytes.data() + half, bytes.size() - half, static_cast<off_t>(half));
    if (ok) settingsStep("file written");
    if (ok) ok = ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0;
    if (ok) settingsStep("cut to length");
    if (ok) ok = ::fsync(fd.get()) == 0;
    if (ok) settingsStep("synced");
    const int error = errno;
    if (!fd.close() && ok) {
        ok = false;
    } else {
        errno = error;
    }
    if (!ok) {
        // Part of the new text may stand in the file: put the old one back.
        // Should that fail too, the copy stays for the next start.
        result.reason = errorText(errno);
        ofFileDescriptor back(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
        if (back && putBack(back.get(), copy.oldText) && back.close()) {
            removeCopy(copy.place, target, result.restore.reports);
        }
        return;
    }
    if (removeCopy(copy.place, target, result.restore.reports)) settingsStep("copy removed");
    result.written = true;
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
    settingsStep("new file written");
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        reason = errorText(code);
        return Replace::Failed;
    }
    settingsStep("new file renamed");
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

SettingsRestoreResult restoreInterruptedSave(const std::string& target) {
    SettingsRestoreResult result;
    auto report = [&](const std::string& line) { result.reports.push_back(line); };
    struct stat file {};
    const bool exists = ::stat(target.c_str(), &file) == 0 && S_ISREG(file.st_mode);
    // The file's bytes, read once a copy needs them; `fileTooLarge` when
    // no cut-short save can have left that many.
    std::string fileBytes;
    bool fileRead = false;
    bool fileTooLarge = false;
    int fileError = 0;
    auto readFile = [&] {
        if (fileRead) return fileError == 0;
        fileRead = true;
        ofFileDescriptor in(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!in || !readUpTo(in.get(), kSettingsMaxBytes, fileBytes, fileTooLarge)) fileError = errno;
        return fileError == 0;
    };
    const std::size_t maxCopy = settingsSaveCopyMaxBytes();
    for (const std::string& place : copyPlaces(target)) {
        const std::string shown = shownName(place, target);
        const std::string leftAsItIs = "left " + shown + " as it is and did not put it back: ";
        struct stat st {};
        if (::lstat(place.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) {
                report("could not look at " + shown + " (" + errorText(errno) + ")");
            }
            continue;
        }
        // Only a copy that this user's save made, and nobody can have
        // changed through another name, may ever go into the file.
        if (!S_ISREG(st.st_mode)) {
            report(leftAsItIs + "it is not a regular file");
            continue;
        }
        if (st.st_uid != ::geteuid()) {
            report(leftAsItIs + "it belongs to another user");
            continue;
        }
        if (st.st_nlink != 1) {
            report(leftAsItIs + "it has other links");
            continue;
        }
        if (static_cast<unsigned long long>(st.st_size) > maxCopy) {
            report(leftAsItIs + "it is larger than " + std::to_string(maxCopy) + " bytes");
            continue;
        }
        if (st.st_size == 0) {
            // Emptied by a start that could not remove it: spent.
            removeCopy(place, target, result.reports);
            continue;
        }
        ofFileDescriptor in(::open(place.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (!in || ::fstat(in.get(), &opened) != 0) {
            report("could not read " + shown + " (" + errorText(errno) + ")");
            continue;
        }
        std::string bytes;
        bool tooLarge = false;
        SettingsSaveCopy copy;
        if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino || !readUpTo(in.get(), maxCopy, bytes, tooLarge) ||
            tooLarge || !parseSettingsSaveCopy(bytes, copy)) {
            report(leftAsItIs + "it is not a whole copy as this program makes them");
            continue;
        }
        // The file wins over a copy made before it was changed: the copy
        // is kept under another name, out of the way of later saves.
        auto setAside = [&](const std::string& since) {
            const std::string aside = setCopyAside(place);
            if (aside.empty()) {
                report(leftAsItIs + since);
            } else {
                report("did not put back " + shown + ": " + since + "; kept the copy as " + shownName(aside, target));
            }
        };
        if (!exists) {
            setAside("the file was removed since the copy was made");
            continue;
        }
        if (!isSavedFile(copy, target)) {
            setAside("the file was replaced since the copy was made");
            continue;
        }
        if (!readFile()) {
            report("could not read the file to compare it with " + shown + " (" + errorText(fileError) + ")");
            continue;
        }
        switch (fileTooLarge ? SavedFileState::Other : judgeSavedFile(copy, fileBytes)) {
            case SavedFileState::OldText:
            case SavedFileState::NewText:
                removeCopy(place, target, result.reports);
                continue;
            case SavedFileState::Other:
                setAside("the file was changed since the copy was made");
                continue;
            case SavedFileState::Torn:
                break;
        }
        std::string why;
        const std::string kept = keepTornText(target, fileBytes, file.st_mode, why);
        if (kept.empty()) {
            result.tornLeft = true;
            report("a save was cut short, and the text it was replacing was not put back from " + shown +
                   ", since what it had written could not be kept first (" + why + ")");
            continue;
        }
        settingsStep("torn text kept aside");
        ofFileDescriptor out(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
        if (!out || !putBack(out.get(), copy.oldText) || !out.close()) {
            result.tornLeft = true;
            report("a save was cut short, and the text it was replacing could not be put back from " + shown + " (" +
                   errorText(errno) + "); what it had written is kept as " + shownName(kept, target));
            continue;
        }
        fileBytes = copy.oldText;
        result.restoredFrom = place;
        result.keptAs = kept;
        result.tornLeft = false;
        report("a save was cut short; put back the text it was replacing from " + shown +
               ", and kept what it had written as " + shownName(kept, target));
        if (removeCopy(place, target, result.reports)) settingsStep("restore copy removed");
    }
    return result;
}

SettingsWriteResult writeSettingsFile(const std::string& path, const std::string& bytes,
                                      const std::function<bool(std::string& reason)>& beforeReplace) {
    SettingsWriteResult result;
    const std::string target = settingsLinkTarget(path, result.reason);
    if (target.empty()) return result;
    const std::string folder = folderOf(target);

    // Another process's save or restore of this file ends before this one
    // begins, and none begins before this one ends.
    const SettingsFileLock lock(target);
    if (lock.busy()) {
        result.reason = SettingsFileLock::busyReason();
        return result;
    }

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
        // A save cut short since this process loaded the file is put right
        // first, so that its copy is never taken for this save's old text.
        result.restore = restoreInterruptedSave(target);
        if (result.restore.tornLeft) {
            result.reason = "a save that was cut short left it torn, and what it was replacing could not be put back";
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
    for (const std::string& copy : copyPlaces(target)) removeLeftovers(folderOf(copy), nameOf(copy));

    if (exists && old.st_nlink > 1) {
        writeInPlace(target, bytes, result);
        return result;
    }
    switch (writeByRename(target, bytes, exists ? &old : nullptr, target != path, result.reason)) {
        case Replace::Done:
            result.written = true;
            return result;
        case Replace::Failed:
            return result;
        case Replace::UseInPlace:
            break;
    }
    writeInPlace(target, bytes, result);
    return result;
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
