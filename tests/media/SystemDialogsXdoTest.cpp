#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TempBundle.h"
#include "ofSystemUtils.h"

// The real GTK dialogs, driven by real X input from xdotool while the test's
// thread sits in the modal dialog.
namespace {

bool haveDisplayAndXdotool() {
    return std::getenv("DISPLAY") && std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// Waits for the dialog window, gives it the keyboard, then runs each of
// `steps` as its own xdotool call ("type" takes the rest of its line).
std::thread drive(const std::string& search, const std::vector<std::string>& steps) {
    return std::thread([=] {
        std::string cmd = "xdotool search --sync --onlyvisible " + search + " windowfocus --sync %1 && sleep 0.3";
        for (const auto& step : steps) cmd += " && xdotool " + step + " && sleep 0.2";
        cmd += " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "xdotool failed: %s\n", cmd.c_str());
    });
}

// A dialog that never gets its input would block the run forever.
struct Watchdog {
    Watchdog() {
        alarm(120);
        // No session bus here: keep the file chooser's settings in memory
        // instead of failing to reach dconf at every change.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        setenv("LC_ALL", "C.UTF-8", 1);  // see DialogsLeaveTheProcessLocaleAlone
    }
    ~Watchdog() { alarm(0); }
};

const std::string kTestWindows = "--class test_media";

}  // namespace

TEST(SystemDialogsOnScreen, TextBoxReturnsTypedTextOnReturnAndDefaultOnEscape) {
    if (!haveDisplayAndXdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    Watchdog watchdog;

    auto typing = drive(kTestWindows, {"type --delay 30 'Jane Doe'", "key Return"});
    bool confirmed = false;
    const std::string typed = ofSystemTextBoxDialog("Set name", "", &confirmed);
    typing.join();
    EXPECT_EQ(typed, "Jane Doe");
    EXPECT_TRUE(confirmed);

    // The field starts with the default text; Escape cancels and gives it back.
    auto escaping = drive(kTestWindows, {"type --delay 30 'xyz'", "key Escape"});
    confirmed = true;
    const std::string kept = ofSystemTextBoxDialog("Set Affiliation\nACME", "ACME", &confirmed);
    escaping.join();
    EXPECT_EQ(kept, "ACME");
    EXPECT_FALSE(confirmed);
}

TEST(SystemDialogsOnScreen, SaveDialogReturnsTheTypedPathOrNothingWhenCancelled) {
    if (!haveDisplayAndXdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    Watchdog watchdog;
    TempBundle dir(false);
    const std::string folder = dir.root() + "/My Renders";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    const std::string chosen = folder + "/take.png";

    auto typing = drive("--name 'Select a saving directory'",
                        {"key ctrl+a", "type --delay 20 '" + chosen + "'", "key Return"});
    const ofFileDialogResult result = ofSystemSaveDialog("saved_image.png", "Select a saving directory");
    typing.join();
    EXPECT_TRUE(result.bSuccess);
    EXPECT_EQ(result.getPath(), chosen);
    EXPECT_EQ(result.getName(), "take.png");

    auto escaping = drive("--name 'Select a saving directory'", {"key Escape"});
    const ofFileDialogResult cancelled = ofSystemSaveDialog("saved_image.png", "Select a saving directory");
    escaping.join();
    EXPECT_FALSE(cancelled.bSuccess);
    EXPECT_EQ(cancelled.getPath(), "");
    EXPECT_EQ(cancelled.getName(), "");
}

// Opening a dialog must not move the process to the environment's locale
// (GTK's default): number texts elsewhere in the program are written and
// read with C conventions. The environment names a locale other than "C"
// before the first dialog, so such a switch would show here.
TEST(SystemDialogsOnScreen, DialogsLeaveTheProcessLocaleAlone) {
    if (!haveDisplayAndXdotool()) GTEST_SKIP() << "needs an X display and xdotool";
    Watchdog watchdog;
    auto escaping = drive(kTestWindows, {"key Escape"});
    ofSystemTextBoxDialog("Set name", "");
    escaping.join();
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}
