/*
 * Runs the program twice against one bundle. In the first run the name dialog, opened with "c", is
 * filled and confirmed with Return; in the second it is filled with other text and closed with
 * Escape. After each run the settings file is read, so the confirmed name must persist and the
 * cancelled text must never be written.
 */
#include "export_e2e_program.h"

namespace {

TEST(InputEndToEnd, NameDialogOkIsSavedAndCancelKeepsIt) {
    TempBundle bundle;
    const std::string name = "Ilse Varnholt";
    {
        e2e::Program program(bundle);
        const std::string window = program.waitForMainWindow();
        ASSERT_FALSE(window.empty()) << program.standardError();

        program.key(window, "c");
        const std::string dialog = program.waitForDialog();
        ASSERT_FALSE(dialog.empty()) << "no text dialog appeared";
        program.type(dialog, name);
        program.key(dialog, "Return");
        ASSERT_TRUE(program.waitForDialogGone(dialog));

        program.key(window, "Escape");
        ASSERT_TRUE(program.waitForExit(60));
        EXPECT_TRUE(program.exitedCleanly());
        EXPECT_NE(program.standardOutput().find("Bye\n"), std::string::npos);
    }
    EXPECT_NE(TempBundle::readFile(bundle.dataFile("settings.xml")).find(name), std::string::npos);

    {
        e2e::Program program(bundle);
        const std::string window = program.waitForMainWindow();
        ASSERT_FALSE(window.empty()) << program.standardError();

        program.key(window, "c");
        const std::string dialog = program.waitForDialog();
        ASSERT_FALSE(dialog.empty()) << "no text dialog appeared";
        program.type(dialog, "Not This");
        program.key(dialog, "Escape");  // the dialog's Cancel
        ASSERT_TRUE(program.waitForDialogGone(dialog));

        // With the dialog gone, Escape reaches the main window again and quits, as in the first
        // run.
        program.key(window, "Escape");
        ASSERT_TRUE(program.waitForExit(60));
        EXPECT_TRUE(program.exitedCleanly());
    }
    const std::string settings = TempBundle::readFile(bundle.dataFile("settings.xml"));
    EXPECT_NE(settings.find(name), std::string::npos);
    // Cancel must leave the stored name untouched and write nothing of what was typed.
    EXPECT_EQ(settings.find("Not This"), std::string::npos);
}

}  // namespace
