#pragma once

#include <cstddef>
#include <string>

// Where a saved caption layer goes: the folder and name picked in the last
// Render dialog, turned into one file per frame number.

// The folder of a dialog result: the chosen path less its last component
// (`name`), trailing slash kept. Empty when nothing was chosen, so the file
// name alone is used and lands in the data folder.
std::string outputDirectory(const std::string& chosenPath, const std::string& chosenName);

struct NumberedOutputName {
    std::string fileName;
    // The chosen name's own extension, dot included, which the save prints;
    // empty when ".png" was appended instead (nothing is printed then).
    std::string ownExtension;
};

// The chosen name with a ".png" appended when it has no "." after its first
// character, and `frameNumber` ("%04d") inserted before its last four
// characters. A name too short for that (three characters or fewer, with its
// own extension) gets the number before its extension, so every frame still
// has a file of its own.
NumberedOutputName numberedOutputName(std::string chosenName, int frameNumber);

// Whether `fileName` is the name numberedOutputName gives `chosenName` for
// some frame number (0 or more). With `keptBytes`, a name of exactly that
// many bytes also counts when it is the start of such a name (a temporary
// file keeps only that much of the name it stands for).
bool isNumberedOutputName(const std::string& fileName, const std::string& chosenName, std::size_t keptBytes = 0);
