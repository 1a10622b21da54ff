/*
 * Checks that hooks stand in for the system dialogs. The text-box hook sees the question and
 * default and sets the confirmation, and the save hook's result comes back unchanged. DialogHooks
 * clears both hooks when each test ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofSystemUtils.h"

namespace {

// Puts the real dialogs back however a test ends.
struct DialogHooks {
    ~DialogHooks() {
        ofSetSaveDialogHook(nullptr);
        ofSetTextBoxDialogHook(nullptr);
    }
};

}  // namespace

TEST(SystemDialogs, TextBoxHookSeesQuestionAndDefaultAndReportsConfirmation) {
    DialogHooks restore;
    struct Case {
        bool ok;
        std::string typed;
        std::string expected;
    };
    // When the dialog is cancelled, the hook returns the default text, so the caller gets
    // "current" and confirmed is false.
    const std::vector<Case> cases = {
        {true, "Jane Doe", "Jane Doe"},
        {true, "", ""},  // OK on an empty field empties the text
        {false, "ignored", "current"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> seen;
        // Each pass installs a fresh hook that captures this pass's case and seen by reference;
        // the next pass replaces it.
        ofSetTextBoxDialogHook([&](const std::string& question, const std::string& text, bool* confirmed) {
            seen = {question, text};
            *confirmed = c.ok;
            return c.ok ? c.typed : text;
        });
        // confirmed starts opposite to the expected value, so the check below shows the hook wrote
        // it.
        bool confirmed = !c.ok;
        EXPECT_EQ(ofSystemTextBoxDialog("Set Affiliation\nACME", "current", &confirmed), c.expected);
        EXPECT_EQ(confirmed, c.ok);
        EXPECT_EQ(seen, (std::vector<std::string>{"Set Affiliation\nACME", "current"}));
        // The confirmation flag is optional for callers.
        EXPECT_EQ(ofSystemTextBoxDialog("Set name", "current"), c.expected);
    }
}

TEST(SystemDialogs, SaveHookResultIsReturnedAsIs) {
    DialogHooks restore;
    std::vector<std::string> seen;
    ofFileDialogResult chosen;
    chosen.bSuccess = true;
    chosen.filePath = "/tmp/My Renders/take.png";
    chosen.fileName = "take.png";
    ofSetSaveDialogHook([&](const std::string& defaultName, const std::string& message) {
        seen = {defaultName, message};
        return chosen;
    });
    const ofFileDialogResult result = ofSystemSaveDialog("saved_image.png", "Select a saving directory");
    EXPECT_EQ(seen, (std::vector<std::string>{"saved_image.png", "Select a saving directory"}));
    EXPECT_TRUE(result.bSuccess);
    EXPECT_EQ(result.getPath(), "/tmp/My Renders/take.png");
    EXPECT_EQ(result.getName(), "take.png");

    // A default ofFileDialogResult stands for a cancel: the checks below find bSuccess false and
    // an empty path and name.
    ofSetSaveDialogHook([](const std::string&, const std::string&) { return ofFileDialogResult(); });
    const ofFileDialogResult cancelled = ofSystemSaveDialog("saved_image.png", "Select a saving directory");
    EXPECT_FALSE(cancelled.bSuccess);
    EXPECT_EQ(cancelled.getPath(), "");
    EXPECT_EQ(cancelled.getName(), "");
}
