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

// Opt-in (QUORLEX_DIALOG_TESTS=1): other suites running side by side on the
// same display move the keyboard focus and can leave the dialog waiting.
bool haveDisplayAndXdotool() {
    const char* wanted = std::getenv("QUORLEX_DIALOG_TESTS");
    return wanted && std::string(wanted) == "1" && std::getenv("DISPLAY") &&
           std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// Waits for the dialog window, then sends it each of `steps` (an xdotool
// "type" or "key" command line tail). For the text dialog the events are
// addressed to the window itself, so a window of another program that takes
// the focus meanwhile (tests run side by side on one display) cannot swallow
// them. The file chooser ignores such events; it gets the keyboard focus
// again before every step instead (see the report on the save dialog).
std::thread drive(const std::string& search, const std::vector<std::string>& steps, bool addressed) {
    return std::thread([=] {
        const std::string find = "xdotool search --sync --onlyvisible " + search;
        std::string cmd = find + " windowfocus --sync %1 >/dev/null 2>&1; sleep 0.3";
        for (const auto& step : steps) {
            const auto space = step.find(' ');
            if (addressed)
                cmd += " && " + find + " " + step.substr(0, space) + " --window %1" + step.substr(space);
            else
                cmd += " && " + find + " windowfocus --sync %1 && xdotool " + step;
            cmd += " && sleep 0.2";
        }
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
        setenv("LC_ALL", "C.UTF-8", 1);  // see the locale check below
    }
    ~Watchdog() { alarm(0); }
};

const std::string kTestWindows = "--class test_media";

}  // namespace

TEST(SystemDialogsOnScreen, TextBoxReturnsItsWholeTextOnReturnAndDefaultOnEscape) {
    if (!haveDisplayAndXdotool()) GTEST_SKIP() << "set QUORLEX_DIALOG_TESTS=1; needs an X display and xdotool";
    Watchdog watchdog;

    // A name may be as long as the settings file holds; GTK's own field
    // stopped at 65,535 bytes without a word. Well past that (the real
    // program was tried with a megabyte; it only takes longer to lay out).
    std::string longText(300000, 'a');
    for (std::size_t i = 0; i < longText.size(); i += 7) longText[i] = 'Z';
    struct Row {
        std::string question;
        std::string text;  // the field's starting text
        std::vector<std::string> steps;
        std::string expected;
        bool confirmed;
    };
    const std::vector<Row> rows{
        {"Set name", "", {"type --delay 30 'Jane Doe'", "key Return"}, "Jane Doe", true},
        // A field that starts with all of it gives all of it back; copied
        // there, it is pasted whole into the next one.
        {"Set name", longText, {"key ctrl+a", "key ctrl+c", "key Return"}, longText, true},
        {"Set name", "", {"key ctrl+v", "key Return"}, longText, true},
        // The field starts with the default text; Escape cancels and gives
        // it back. Last: the dialog after an Escape sent this way was seen
        // to take it too.
        {"Set Affiliation\nACME", "ACME", {"type --delay 30 'xyz'", "key Escape"}, "ACME", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps.front());
        auto typing = drive(kTestWindows, row.steps, true);
        bool confirmed = !row.confirmed;
        const std::string answer = ofSystemTextBoxDialog(row.question, row.text, &confirmed);
        typing.join();
        EXPECT_EQ(answer.size(), row.expected.size());
        EXPECT_TRUE(answer == row.expected);  // 300,000 letters are not worth printing
        EXPECT_EQ(confirmed, row.confirmed);
    }

    // GTK must not have moved the process to the environment's locale (its
    // default): number texts elsewhere are written and read with C
    // conventions. The watchdog names a locale other than "C" in the
    // environment before the first dialog, so such a switch shows here.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}
