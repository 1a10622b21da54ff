#pragma once

#include <functional>
#include <string>
#include <vector>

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
// old and the new text ("<name>.saving" beside the file, or in the user's
// state folder when the folder takes no new file; with neither it writes
// nothing) and removes it once the new text is on disk. Temporary files that
// an earlier save of this program left behind (it was killed) are removed.
//
// Saves, and restores of a save that was cut short, hold the file's lock
// (SettingsFileLock), so two processes never write one file or its copy at
// once.

// What a save or a load found of a save that was cut short, and did about
// it. Each report reads after "settings file <name>: ".
struct SettingsRestoreResult {
    std::string restoredFrom;  // the copy whose old text was put back
    std::string keptAs;        // where what the cut-short save had left in the file was kept
    bool tornLeft = false;     // the file stays as the cut-short save left it
    std::vector<std::string> reports;
};

struct SettingsWriteResult {
    bool written = false;
    std::string reason;  // why nothing was written, as the system words it
    SettingsRestoreResult restore;
};

// `beforeReplace` runs once it is settled that an existing file will be
// replaced; answering false (with a reason) stops the save there.
SettingsWriteResult writeSettingsFile(const std::string& path, const std::string& bytes,
                                      const std::function<bool(std::string& reason)>& beforeReplace = nullptr);

// Puts right what an in-place save of `target` (links followed) left when it
// was cut short; the caller holds the file's lock. A copy is put back only
// when the file is still the one the save wrote (same device and inode) and
// holds a mix of the two texts that save wrote between: the torn text is
// kept aside first ("<name>.broken", ".broken.1", ... beside the file, or in
// the state folder). A file that holds the old or the new text whole wins and
// the copy goes. The copy of a file changed, replaced or removed since is
// kept as "<copy>.1" (".2", ...), out of the way of later saves. Anything
// else stays as it is and is reported: a copy that is not a regular file of
// the user's own with no other link, is larger than two texts at the size
// limit, or is in another form.
SettingsRestoreResult restoreInterruptedSave(const std::string& target);

// The file a path finally names once symbolic links are followed (the path
// itself when it is no link); empty, with `reason` set, for a link loop.
std::string settingsLinkTarget(const std::string& path, std::string& reason);

// Copies an existing file that could not be read as settings to a free name
// beside it: "<name>.broken", then "<name>.broken.1", ".2", ... Answers the
// name used, or empty with `reason` set.
std::string keepUnreadableSettingsFile(const std::string& path, std::string& reason);
