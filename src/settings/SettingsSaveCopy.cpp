#include "SettingsSaveCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <Poco/DigestEngine.h>
#include <Poco/SHA2Engine.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "SettingsTextLimits.h"

namespace {

// A settings file begins with "<" (its root's start tag), and no XML
// parser takes this line, so neither can pass for the other.
const std::string kFirstLine = "Quorlex settings save copy 1\n";

std::string digestOf(const std::string& text) {
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    engine.update(text.data(), static_cast<unsigned>(text.size()));
    return Poco::DigestEngine::digestToHex(engine.digest());
}

std::string header(const SettingsSaveCopy& copy) {
    return kFirstLine + "file " + std::to_string(static_cast<unsigned long long>(copy.device)) + " " +
           std::to_string(static_cast<unsigned long long>(copy.inode)) + " " + copy.born + "\nold " +
           std::to_string(copy.oldText.size()) + " " + digestOf(copy.oldText) + "\nnew " +
           std::to_string(copy.newText.size()) + " " + digestOf(copy.newText) + "\n\n";
}

// Reads the line "<word> <number> <rest>" at `at` and steps past it.
bool readLine(const std::string& bytes, std::size_t& at, const std::string& word, unsigned long long& number,
              std::string& rest) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos || end - at > 120) return false;
    const std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, word.size() + 1, word + " ") != 0) return false;
    const std::size_t space = line.find(' ', word.size() + 1);
    if (space == std::string::npos) return false;
    const std::string digits = line.substr(word.size() + 1, space - word.size() - 1);
    if (digits.empty() || digits.size() > 20 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = std::strtoull(digits.c_str(), nullptr, 10);
    rest = line.substr(space + 1);
    return !rest.empty();
}

}  // namespace

bool identifySavedFile(const std::string& path, SettingsSaveCopy& copy) {
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &st) != 0) return false;
    copy.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    copy.inode = st.stx_ino;
    copy.born = (st.stx_mask & STATX_BTIME)
                    ? std::to_string(st.stx_btime.tv_sec) + "." + std::to_string(st.stx_btime.tv_nsec)
                    : "-";
    return true;
}

bool isSavedFile(const SettingsSaveCopy& copy, const std::string& path) {
    SettingsSaveCopy file;
    if (!identifySavedFile(path, file)) return false;
    // A file system that keeps no birth time leaves the inode alone to tell.
    return file.device == copy.device && file.inode == copy.inode &&
           (file.born == "-" || copy.born == "-" || file.born == copy.born);
}

std::string settingsSaveCopyBytes(const SettingsSaveCopy& copy) {
    return header(copy) + copy.oldText + copy.newText;
}

std::size_t settingsSaveCopyMaxBytes() {
    // Two texts at the limit and a header of at most five lines of 120.
    return 2 * kSettingsMaxBytes + 5 * 121;
}

bool parseSettingsSaveCopy(const std::string& bytes, SettingsSaveCopy& copy) {
    if (bytes.compare(0, kFirstLine.size(), kFirstLine) != 0) return false;
    std::size_t at = kFirstLine.size();
    unsigned long long device = 0, oldLength = 0, newLength = 0;
    std::string identity, oldDigest, newDigest;
    if (!readLine(bytes, at, "file", device, identity) || !readLine(bytes, at, "old", oldLength, oldDigest) ||
        !readLine(bytes, at, "new", newLength, newDigest)) {
        return false;
    }
    const std::size_t space = identity.find(' ');
    if (space == std::string::npos) return false;
    const std::string inode = identity.substr(0, space);
    const std::string born = identity.substr(space + 1);
    if (inode.empty() || inode.size() > 20 || inode.find_first_not_of("0123456789") != std::string::npos) return false;
    if (born.empty() || born.find_first_not_of("0123456789.-") != std::string::npos) return false;
    if (bytes.compare(at, 1, "\n") != 0) return false;
    ++at;
    if (oldLength > kSettingsMaxBytes || newLength > kSettingsMaxBytes) return false;
    if (bytes.size() - at != oldLength + newLength) return false;
    SettingsSaveCopy read;
    read.device = static_cast<dev_t>(device);
    read.inode = static_cast<ino_t>(std::strtoull(inode.c_str(), nullptr, 10));
    read.born = born;
    read.oldText = bytes.substr(at, oldLength);
    read.newText = bytes.substr(at + oldLength);
    // The header is rebuilt from what was read: any other spelling of the
    // same numbers is not this program's.
    if (digestOf(read.oldText) != oldDigest || digestOf(read.newText) != newDigest) return false;
    if (header(read) != bytes.substr(0, at)) return false;
    copy = std::move(read);
    return true;
}

SavedFileState judgeSavedFile(const SettingsSaveCopy& copy, const std::string& file) {
    if (file == copy.oldText) return SavedFileState::OldText;
    if (file == copy.newText) return SavedFileState::NewText;
    const std::string& oldText = copy.oldText;
    const std::string& newText = copy.newText;
    // Writing in place keeps the length between the two texts' lengths: the
    // new text's length is claimed ahead (zeros), or the writes extend the
    // file, and the cut to length comes last.
    const std::size_t shorter = std::min(oldText.size(), newText.size());
    const std::size_t longer = std::max(oldText.size(), newText.size());
    if (file.size() < shorter || file.size() > longer) return SavedFileState::Other;
    for (std::size_t i = 0; i < file.size(); ++i) {
        const char byte = file[i];
        if (byte == '\0') continue;
        if (i < oldText.size() && byte == oldText[i]) continue;
        if (i < newText.size() && byte == newText[i]) continue;
        return SavedFileState::Other;
    }
    return SavedFileState::Torn;
}
