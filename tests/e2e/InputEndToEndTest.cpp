#include "DragSource.h"
#include "EndToEndProgram.h"

namespace {

// One run of the program: "c" opens the name dialog, `text` is typed into it
// and `closeKey` closes it, then Escape quits; `output` gets what it printed.
void typeIntoNameDialog(const TempBundle& bundle, const std::string& text, const char* closeKey, std::string& output) {
    e2e::Program program(bundle);
    const std::string window = program.waitForMainWindow();
    ASSERT_FALSE(window.empty()) << program.standardError();

    program.key(window, "c");
    const std::string dialog = program.waitForDialog();
    ASSERT_FALSE(dialog.empty()) << "no text dialog appeared";
    program.type(dialog, text);
    program.key(dialog, closeKey);
    ASSERT_TRUE(program.waitForDialogGone(dialog));

    program.key(window, "Escape");
    ASSERT_TRUE(program.waitForExit(60));
    EXPECT_TRUE(program.exitedCleanly());
    output = program.standardOutput();
}

TEST(InputEndToEnd, NameDialogOkIsSavedAndCancelKeepsIt) {
    TempBundle bundle;
    const std::string name = "Ilse Varnholt";
    std::string output;
    ASSERT_NO_FATAL_FAILURE(typeIntoNameDialog(bundle, name, "Return", output));
    EXPECT_NE(output.find("Bye\n"), std::string::npos);
    EXPECT_NE(TempBundle::readFile(bundle.dataFile("settings.xml")).find(name), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(typeIntoNameDialog(bundle, "Not This", "Escape", output));  // the dialog's Cancel
    const std::string settings = TempBundle::readFile(bundle.dataFile("settings.xml"));
    EXPECT_NE(settings.find(name), std::string::npos);
    EXPECT_EQ(settings.find("Not This"), std::string::npos);
}

// While a dialog is open the main window takes nothing: keys typed and a
// click on "Save PNG" there are thrown away, not carried out when the dialog
// closes. Each dialog gets the keyboard when it opens, the main window when
// it closes. The "c" of each next round is handled after whatever reached
// the main window before it, so the dialog it opens shows that none of that
// was carried out ("r" would have opened the save dialog first).
TEST(InputEndToEnd, InputToTheMainWindowWhileADialogIsOpenIsDiscarded) {
    TempBundle bundle;
    e2e::Program program(bundle);
    const std::string window = program.waitForMainWindow();
    ASSERT_FALSE(window.empty()) << program.standardError();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        program.key(window, "c");
        const std::string dialog = program.waitForDialog();
        ASSERT_FALSE(dialog.empty()) << "no text dialog appeared";
        ASSERT_NE(program.windowName(dialog), "Select a saving directory") << "a save dialog opened";
        EXPECT_TRUE(e2e::waitFor([&] { return program.focusedWindow() == dialog; }, 60))
            << "the dialog did not get the keyboard";
        if (round == 2) {
            program.key(dialog, "Escape");  // the dialog's Cancel
            ASSERT_TRUE(program.waitForDialogGone(dialog));
            break;
        }

        program.key(window, "s r g");
        program.pointer("mousemove 1537 245 click 1");  // the "Save PNG" box
        program.type(dialog, round == 0 ? "Ilse" : "Varnholt");
        program.key(dialog, "Return");
        ASSERT_TRUE(program.waitForDialogGone(dialog));
        EXPECT_TRUE(e2e::waitFor([&] { return program.focusedWindow() == window; }, 60));
    }

    program.key(window, "Escape");
    ASSERT_TRUE(program.waitForExit(60));
    EXPECT_TRUE(program.exitedCleanly());
    EXPECT_EQ(program.standardOutput().find("saving file"), std::string::npos) << program.standardOutput();
    EXPECT_FALSE(std::filesystem::exists(bundle.dataFile("0000.png")));
    EXPECT_NE(TempBundle::readFile(bundle.dataFile("settings.xml")).find("<Name>Varnholt</Name>"),
              std::string::npos);
}

// A press, a move and a release sent faster than a frame: the caption moves
// by exactly the pointer's movement, because each event carries its own
// position.
TEST(InputEndToEnd, QuickDragMovesTheCaptionByThePointersMovement) {
    TempBundle bundle;
    TempBundle::writeFile(bundle.dataFile("settings.xml"), "<group>\n\t<Position>650, 480</Position>\n</group>\n");
    e2e::Program program(bundle);
    const std::string window = program.waitForMainWindow();
    ASSERT_FALSE(window.empty()) << program.standardError();

    // Escape reaches the program after the pointer's events, and the exit
    // save keeps where they left the caption.
    program.pointer("mousemove 700 520 mousedown 1 mousemove 800 620 mouseup 1");
    program.key(window, "Escape");
    ASSERT_TRUE(program.waitForExit(60));
    EXPECT_NE(TempBundle::readFile(bundle.dataFile("settings.xml")).find("<Position>750, 580</Position>"),
              std::string::npos)
        << TempBundle::readFile(bundle.dataFile("settings.xml"));
}

// Drag `n` of `source`, whose window is `from`, dropped on the program's
// window. Each pointer step waits for the one before it to have happened:
// under load the source's drag and the program's answers all come late, and
// a step sent too early is lost.
void dropWithARealDrag(e2e::Program& program, e2e::DragSource& source, const std::string& from, int n) {
    const auto alive = [&] { return program.running(); };
    const auto reported = [&](const std::string& step) -> ::testing::AssertionResult {
        const std::string line = step + " " + std::to_string(n);
        if (source.waitForLine(line, alive) == line) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the drag source never printed \"" << line << "\"; it printed:\n"
               << source.output() << (program.running() ? "" : "and the program ended:\n" + program.standardError());
    };
    // Raised first: the program's window may have been mapped over it.
    // Pressed and moved past GTK's drag threshold inside the source's window.
    e2e::run("xdotool windowraise " + from + " mousemove --window " + from + " 100 100 mousedown 1 mousemove --window " +
             from + " 130 130");
    ASSERT_TRUE(reported("begin"));
    e2e::run("xdotool mousemove 900 500");
    ASSERT_TRUE(reported("accepted")) << "the program did not take the drag";
    e2e::run("xdotool mouseup 1");
    ASSERT_TRUE(reported("end"));
    EXPECT_TRUE(reported("finished")) << "the program did not finish the drop";
}

// Real drops: a portrait phone video (whose rows the scaler overruns when
// the frame buffer is packed), an image, the video again, a tiny video and
// an image whose header claims 30000 x 30000 pixels. The program keeps
// running, takes every drop and refuses the liar with a clear line.
TEST(InputEndToEnd, RealDropsOfVideosAndImagesKeepTheProgramRunning) {
    if (!e2e::DragSource::available()) GTEST_SKIP() << "needs python3-gi for a drag source";
    TempBundle bundle;
    const std::string video = bundle.root() + "/phone.mp4";
    const std::string tiny = bundle.root() + "/tiny.mp4";
    const std::string image = bundle.root() + "/still.png";
    const std::string liar = bundle.root() + "/liar.png";
    const std::vector<std::string> drops = {video, image, video, tiny, liar};
    // The program and the drag source start while the files are made.
    e2e::Program program(bundle);
    e2e::DragSource source(bundle.root(), drops);
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=1080x1920:rate=30:duration=1 "
                           "-preset ultrafast -c:v libx264 -pix_fmt yuv420p '" + video + "'").c_str()),
              0);
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=40x24:rate=30:duration=1 "
                           "-c:v libx264 -pix_fmt yuv420p '" + tiny + "'").c_str()),
              0);
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360 -frames:v 1 '" +
                           image + "'").c_str()),
              0);
    // A PNG header claiming 30000 x 30000 RGBA pixels and nothing behind it.
    const unsigned char liarBytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x75, 0x30, 0x00, 0x00, 0x75, 0x30, 0x08, 0x06, 0x00, 0x00, 0x00, 0x66, 0x27, 0xf8, 0xba, 0x00,
        0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x80, 0x00, 0x00, 0x00, 0x08, 0x00,
        0x01, 0xb7, 0x58, 0x73, 0x95, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    TempBundle::writeFile(liar, std::string(reinterpret_cast<const char*>(liarBytes), sizeof liarBytes));

    const std::string window = program.waitForMainWindow();
    ASSERT_FALSE(window.empty()) << program.standardError();
    const auto shown = e2e::words(source.waitForLine("window"));
    ASSERT_EQ(shown.size(), 2u) << "the drag source's window did not appear: " << source.output();

    for (std::size_t k = 0; k < drops.size(); ++k) {
        SCOPED_TRACE(drops[k]);
        ASSERT_NO_FATAL_FAILURE(dropWithARealDrag(program, source, shown[1], static_cast<int>(k + 1)));
        ASSERT_TRUE(program.running()) << program.standardError();
    }
    EXPECT_TRUE(source.waitForExit());
    EXPECT_TRUE(e2e::waitFor(
        [&] { return program.standardError().find("\": it is 30000 x 30000 pixels, more than the 16384 x 16384 "
                                                 "that can be loaded") != std::string::npos; },
        120))
        << program.standardError();

    program.key(window, "Escape");
    ASSERT_TRUE(program.waitForExit(60));
    EXPECT_TRUE(program.exitedCleanly()) << program.standardError();
}

}  // namespace
