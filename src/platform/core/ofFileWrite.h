#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

// Writes `size` bytes as the file `path` so that the name never holds less
// than a whole file: the bytes go to a temporary file in the same folder,
// which replaces the old file in one rename once everything is written, and
// is removed when anything fails. A full disk or an interrupted write
// therefore leaves the file that was there (or no file) in place.
//
// What stands at the name decides what is written:
// - nothing: a new file, with the permissions new files get;
// - a regular file: replaced only when it may be written (a read-only file
//   stays as it is), keeping its permission bits and, where the system
//   allows, its owner and group;
// - a symbolic link: the regular file it leads to (as the system resolves
//   it) is replaced and the link stays; a link that leads nowhere is not
//   followed;
// - anything else (a named pipe, a device, a folder): never opened, nothing
//   written.
// Never waits on anything but the disk. On failure answers false with
// `failure` saying why, as the system words it where it has the words
// ("No space left on device", "Read-only file system", "not a regular file").
bool ofWriteFileWhole(const std::string& path, const void* data, std::size_t size, std::string& failure);

// The temporary file ofWriteFileWhole writes first is named "." + the file's
// name (its first ofWriteTempNameKeep bytes) + "." + the writing process's
// id + "-" + a count + ".tmp", in the file's folder.
const std::size_t ofWriteTempNameKeep = 200;

// Removes from `folder` the temporary files that ofWriteFileWhole left when
// its process was killed in the middle of a write: those named as above
// whose process no longer runs and whose file name `isOwnName` accepts (it
// is handed the name as the temporary keeps it, so cut when longer). Only
// regular files of this user with no other link are removed, and a link is
// never followed; a running process's temporaries, this one's included,
// stay.
void ofRemoveLeftoverTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& isOwnName);

// Writes all `size` bytes to `fd` from `offset` on, going on after short
// writes and interrupted calls; false with errno set when the system refuses
// (a write that takes nothing counts as EIO).
bool ofWriteAll(int fd, const void* data, std::size_t size, off_t offset);
