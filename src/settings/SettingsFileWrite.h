#pragma once

#include <functional>
#include <string>

// The settings file on disk, written so that the operator's file keeps what
// they gave it: its permissions, owner and group, its hard links, and the
// link that may stand in its place.
//
// A file the user may not write is never replaced. Normally the new text goes
// to a temporary file beside it that then replaces it in one rename, so an
// interrupted save leaves the old or the new file whole. The file is written
// in place instead when a rename would lose something: it has further hard
// links, its owner or group cannot be given to a new file, or the folder
// takes no new file while the file itself is writable. Temporary files that
// an earlier save of this program left behind (it was killed) are removed.
struct SettingsWriteResult {
    bool written = false;
    std::string reason;  // why nothing was written, as the system words it
};

// `beforeReplace` runs once it is settled that an existing file will be
// replaced; answering false (with a reason) stops the save there.
SettingsWriteResult writeSettingsFile(const std::string& path, const std::string& bytes,
                                      const std::function<bool(std::string& reason)>& beforeReplace = nullptr);

// The file a path finally names once symbolic links are followed (the path
// itself when it is no link); empty, with `reason` set, for a link loop.
std::string settingsLinkTarget(const std::string& path, std::string& reason);

// Copies an existing file that could not be read as settings to a free name
// beside it: "<name>.broken", then "<name>.broken.1", ".2", ... Answers the
// name used, or empty with `reason` set.
std::string keepUnreadableSettingsFile(const std::string& path, std::string& reason);
