#pragma once

#include <functional>
#include <string>

// The settings file on disk, written so that the operator's file keeps what
// they gave it: its permissions, owner and group, its hard links, and the
// link that may stand in its place.
//
// A file the user may not write is never replaced. Normally the new text goes
// to a temporary file beside it, with the old file's owner, group, mode and
// extended attributes (its access control list among them), that then
// replaces it in one rename, so an interrupted save leaves the old or the new
// file whole. The file is written in place instead when a rename would lose
// something: it has further hard links, its owner, group or an attribute
// cannot be given to a new file, or the folder takes no new file while the
// file itself is writable. An in-place save first keeps a synced copy of the
// old text ("<name>.saving" beside the file, or in the user's state folder
// when the folder takes no new file; with neither it writes nothing) and
// removes it once the new text is on disk; restoreInterruptedSave puts a
// copy that is still there back. Temporary files that an earlier save of
// this program left behind (it was killed) are removed.
struct SettingsWriteResult {
    bool written = false;
    std::string reason;  // why nothing was written, as the system words it
};

// `beforeReplace` runs once it is settled that an existing file will be
// replaced; answering false (with a reason) stops the save there.
SettingsWriteResult writeSettingsFile(const std::string& path, const std::string& bytes,
                                      const std::function<bool(std::string& reason)>& beforeReplace = nullptr);

// Puts back the text that an in-place save of `target` (links followed) was
// overwriting when it was cut short, from the copy it kept, and removes the
// copy. Answers where the copy was; empty when there was none, or, with
// `reason` set, when it could not be put back (it stays for the next try).
std::string restoreInterruptedSave(const std::string& target, std::string& reason);

// The file a path finally names once symbolic links are followed (the path
// itself when it is no link); empty, with `reason` set, for a link loop.
std::string settingsLinkTarget(const std::string& path, std::string& reason);

// Copies an existing file that could not be read as settings to a free name
// beside it: "<name>.broken", then "<name>.broken.1", ".2", ... Answers the
// name used, or empty with `reason` set.
std::string keepUnreadableSettingsFile(const std::string& path, std::string& reason);
