#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// What an in-place save keeps while it overwrites the settings file: the
// file's identity (device and inode, which writing in place keeps), the text
// it overwrites and the text it writes. With both texts the next start can
// tell a file that this save left torn (every byte from one of the two, or
// a zero of space claimed ahead) from one that a hand edit, another program
// or a later save made, which must stay as it is.
//
// Stored as a first line no settings file begins with, one line each for
// the identity and for each text's length and SHA-256, an empty line, then
// the two texts; anything else at the copy's name is no copy.
struct SettingsSaveCopy {
    dev_t device = 0;
    ino_t inode = 0;
    // When the file was made, "<seconds>.<nanoseconds>", or "-" where its
    // file system does not say: a file made later may get a removed one's
    // inode.
    std::string born = "-";
    std::string oldText;
    std::string newText;
};

// Fills in the identity of the file at `path`; false when it cannot be
// looked at.
bool identifySavedFile(const std::string& path, SettingsSaveCopy& copy);

// The file at `path` is the one the copy was made of.
bool isSavedFile(const SettingsSaveCopy& copy, const std::string& path);

std::string settingsSaveCopyBytes(const SettingsSaveCopy& copy);

// False when the bytes are not a whole copy in the form above (another
// format, a length or a checksum that does not match, anything after).
bool parseSettingsSaveCopy(const std::string& bytes, SettingsSaveCopy& copy);

// The largest copy of two texts within the settings size limit.
std::size_t settingsSaveCopyMaxBytes();

enum class SavedFileState {
    OldText,  // the save had not begun to write
    NewText,  // the save had written everything
    Torn,     // the save was cut short while writing
    Other,    // written by someone else since
};

// What the file's present bytes say about the save that made the copy.
SavedFileState judgeSavedFile(const SettingsSaveCopy& copy, const std::string& fileBytes);
