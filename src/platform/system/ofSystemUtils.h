#pragma once

#include <functional>
#include <string>

// What a save dialog gave back: the chosen path (UTF-8) and its last
// component. A cancelled dialog leaves both empty and bSuccess false.
class ofFileDialogResult {
public:
    std::string getName() const;
    std::string getPath() const;

    bool bSuccess = false;
    std::string filePath;
    std::string fileName;
};

// Modal GTK save dialog titled `messageName` with `defaultName` filled in.
// It blocks the calling (main) thread until the operator confirms or
// cancels; no frame runs meanwhile.
ofFileDialogResult ofSystemSaveDialog(const std::string& defaultName, const std::string& messageName);

// Modal GTK prompt showing `question` (may span lines) above one text field
// pre-filled with `text`, with "OK" and "Cancel"; Return in the field is OK.
// The field holds text of any length, typed or pasted.
// Returns the field's text on OK and `text` unchanged otherwise. When
// `confirmed` is given it receives whether OK was chosen.
std::string ofSystemTextBoxDialog(const std::string& question, const std::string& text = "",
                                  bool* confirmed = nullptr);

// Stand-ins for the real dialogs (tests, scripted runs); nullptr brings the
// real dialogs back.
using ofSaveDialogHook = std::function<ofFileDialogResult(const std::string& defaultName,
                                                          const std::string& messageName)>;
using ofTextBoxDialogHook =
    std::function<std::string(const std::string& question, const std::string& text, bool* confirmed)>;
void ofSetSaveDialogHook(ofSaveDialogHook hook);
void ofSetTextBoxDialogHook(ofTextBoxDialogHook hook);
