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
// it closes.
TEST(InputEndToEnd, InputToTheMainWindowWhileADialogIsOpenIsDiscarded) {
    TempBundle bundle;
    e2e::Program program(bundle);
    const std::string window = program.waitForMainWindow();
    ASSERT_FALSE(window.empty()) << program.standardError();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        program.key(window, "c");
        const std::string dialog = program.waitForDialog();
        ASSERT_FALSE(dialog.empty()) << "no text dialog appeared";
        EXPECT_TRUE(e2e::waitFor([&] { return program.focusedWindow() == dialog; }, 5))
            << "the dialog did not get the keyboard";

        program.key(window, "s r g");
        program.pointer("mousemove 1537 245 click 1");  // the "Save PNG" box
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        program.type(dialog, round == 0 ? "Ilse" : "Varnholt");
        program.key(dialog, "Return");
        ASSERT_TRUE(program.waitForDialogGone(dialog));
        EXPECT_TRUE(e2e::waitFor([&] { return program.focusedWindow() == window; }, 5));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(program.visibleWindows().size(), 1u) << "a save dialog opened";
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
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    program.pointer("mousemove 700 520 mousedown 1 mousemove 800 620 mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    program.key(window, "Escape");
    ASSERT_TRUE(program.waitForExit(60));
    EXPECT_NE(TempBundle::readFile(bundle.dataFile("settings.xml")).find("<Position>750, 580</Position>"),
              std::string::npos)
        << TempBundle::readFile(bundle.dataFile("settings.xml"));
}

// Real drag and drop from a GTK drag source: a portrait phone video (whose
// rows the scaler overruns when the frame buffer is packed), an image, the
// video again, a tiny video and an image whose header claims 30000 x 30000
// pixels. The
// program keeps running, takes every drop and refuses the liar with a clear
// line.
const char* kDragSource = R"(
import sys, time, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk
w = Gtk.Window(title='drag source'); w.set_default_size(200, 200); w.move(0, 0)
box = Gtk.EventBox(); box.add(Gtk.Label(label='drag me')); w.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()
box.connect('drag-data-get', lambda wid, ctx, data, info, t: data.set_uris(['file://' + sys.argv[1]]))
box.connect('drag-end', lambda *a: Gtk.main_quit())
w.show_all(); Gtk.main()
)";

TEST(InputEndToEnd, RealDropsOfVideosAndImagesKeepTheProgramRunning) {
    if (e2e::run("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gtk\", \"3.0\")' 2>&1; echo $?") != "0\n")
        GTEST_SKIP() << "needs python3-gi for a drag source";
    TempBundle bundle;
    const std::string script = bundle.root() + "/drag_source.py";
    TempBundle::writeFile(script, kDragSource);
    const std::string video = bundle.root() + "/phone.mp4";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=1080x1920:rate=30:duration=1 "
                           "-preset ultrafast -c:v libx264 -pix_fmt yuv420p '" + video + "'").c_str()),
              0);
    const std::string tiny = bundle.root() + "/tiny.mp4";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=40x24:rate=30:duration=1 "
                           "-c:v libx264 -pix_fmt yuv420p '" + tiny + "'").c_str()),
              0);
    const std::string image = bundle.root() + "/still.png";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360 -frames:v 1 '" +
                           image + "'").c_str()),
              0);
    // A PNG header claiming 30000 x 30000 RGBA pixels and nothing behind it.
    const std::string liar = bundle.root() + "/liar.png";
    const unsigned char liarBytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x75, 0x30, 0x00, 0x00, 0x75, 0x30, 0x08, 0x06, 0x00, 0x00, 0x00, 0x66, 0x27, 0xf8, 0xba, 0x00,
        0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x80, 0x00, 0x00, 0x00, 0x08, 0x00,
        0x01, 0xb7, 0x58, 0x73, 0x95, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    TempBundle::writeFile(liar, std::string(reinterpret_cast<const char*>(liarBytes), sizeof liarBytes));

    e2e::Program program(bundle);
    const std::string window = program.waitForMainWindow();
    ASSERT_FALSE(window.empty()) << program.standardError();

    for (const std::string& file : {video, image, video, tiny, liar}) {
        SCOPED_TRACE(file);
        const std::string source = "timeout 20 /usr/bin/python3 " + e2e::quoted(script) + " " + e2e::quoted(file) + " &";
        // The drag starts once the source's window is shown: on a loaded
        // machine Python and GTK take longer to start than any fixed pause.
        e2e::run(source + " timeout 20 xdotool search --sync --onlyvisible --name '^drag source$' >/dev/null; "
                          "xdotool mousemove 100 100 sleep 0.2 mousedown 1 sleep 0.2 "
                          "mousemove 110 110 sleep 0.1 mousemove 300 400 sleep 0.1 mousemove 700 500 sleep 0.1 "
                          "mousemove 900 500 sleep 0.3 mouseup 1; wait");
        ASSERT_TRUE(program.running()) << program.standardError();
    }
    EXPECT_TRUE(e2e::waitFor(
        [&] { return program.standardError().find("\": it is 30000 x 30000 pixels, more than the 16384 x 16384 "
                                                 "that can be loaded") != std::string::npos; },
        10))
        << program.standardError();

    program.key(window, "Escape");
    ASSERT_TRUE(program.waitForExit(60));
    EXPECT_TRUE(program.exitedCleanly()) << program.standardError();
}

}  // namespace
