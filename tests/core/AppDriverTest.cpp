// The test driver runs applications the way the main loop does; other suites
// rely on it, so its own behaviour is pinned down here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "TempBundle.h"
#include "ofAppRunner.h"
#include "ofAppTestDriver.h"
#include "ofEvents.h"
#include "ofFileUtils.h"

namespace {

// Records every handler call in order, and whether it is alive.
struct Journal {
    // One entry per handler call, in delivery order, formatted by the app's handlers.
    std::vector<std::string> calls;
    // Set by the destructor; the Journal is shared so tests can still read it after the app is
    // gone.
    bool destroyed = false;
    // Counts exit() calls separately, so tests can show exit runs exactly once.
    int exits = 0;
};

class RecordingApp : public ofBaseApp {
public:
    explicit RecordingApp(std::shared_ptr<Journal> j) : journal(std::move(j)) {}
    ~RecordingApp() override { journal->destroyed = true; }

    void setup() override {
        journal->calls.push_back("setup");
        // Recorded during setup so a test can check that the driver had already entered its
        // working directory.
        setupDirectory = ofFilePath::getCurrentWorkingDirectory();
        widthAtSetup = ofGetWidth();
        heightAtSetup = ofGetHeight();
    }
    void update() override { journal->calls.push_back("update"); }
    void draw() override { journal->calls.push_back("draw"); }
    void exit() override {
        journal->calls.push_back("exit");
        ++journal->exits;
    }
    void keyPressed(int key) override { journal->calls.push_back("key " + std::to_string(key)); }
    void keyReleased(int key) override { journal->calls.push_back("release " + std::to_string(key)); }
    void mouseMoved(int x, int y) override { journal->calls.push_back(at("moved", x, y)); }
    void mousePressed(int x, int y, int b) override { journal->calls.push_back(at("pressed", x, y, b)); }
    void mouseDragged(int x, int y, int b) override {
        // Appends the previous pointer position, which shows the driver updated pointer history
        // from the earlier press.
        journal->calls.push_back(at("dragged", x, y, b) + " prev " + std::to_string(ofGetPreviousMouseX()) + "," +
                                 std::to_string(ofGetPreviousMouseY()));
    }
    void mouseReleased(int x, int y, int b) override { journal->calls.push_back(at("released", x, y, b)); }
    void mouseScrolled(int x, int y, float sx, float sy) override {
        // Scroll amounts are truncated to int for the log line.
        journal->calls.push_back(at("scrolled", x, y) + " " + std::to_string(int(sx)) + " " + std::to_string(int(sy)));
    }
    void dragEvent(ofDragInfo info) override {
        std::string line = at("drop", int(info.position.x), int(info.position.y));
        for (auto& f : info.files) line += " " + f;
        journal->calls.push_back(line);
    }

    // A negative button leaves the button out, which is how move, scroll and drop entries are
    // written.
    static std::string at(const std::string& what, int x, int y, int b = -1) {
        std::string s = what + " " + std::to_string(x) + "," + std::to_string(y);
        if (b >= 0) s += " b" + std::to_string(b);
        return s;
    }

    std::shared_ptr<Journal> journal;
    std::string setupDirectory;
    int widthAtSetup = 0;
    int heightAtSetup = 0;
};

// Consumes mouse presses in its area, as a panel does, listening before the app.
struct PressCatcher {
    int left = 0, right = 100;
    bool onPress(ofMouseEventArgs& m) { return m.x >= left && m.x < right; }
};


}  // namespace

// The second setup() is ignored, and each frame runs update then draw; ofGetFrameNum counts the
// two frames.
TEST(AppTestDriver, RunsSetupOnceThenUpdateBeforeDrawEachFrame) {
    auto journal = std::make_shared<Journal>();
    ofAppTestDriver driver(std::make_shared<RecordingApp>(journal));
    driver.setup();
    driver.setup();
    driver.frame(2);
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"setup", "update", "draw", "update", "draw"}));
    EXPECT_EQ(ofGetFrameNum(), 2u);
}

// Without options the window is 1920x1080 at setup.
TEST(AppTestDriver, WindowHasTheRequestedSizeAtSetup) {
    auto journal = std::make_shared<Journal>();
    auto app = std::make_shared<RecordingApp>(journal);
    ofAppTestDriver::Options options;
    options.width = 640;
    options.height = 360;
    {
        ofAppTestDriver driver(app, options);
        driver.setup();
        EXPECT_EQ(app->widthAtSetup, 640);
        EXPECT_EQ(app->heightAtSetup, 360);
    }
    auto journal2 = std::make_shared<Journal>();
    auto app2 = std::make_shared<RecordingApp>(journal2);
    ofAppTestDriver driver(app2);
    driver.setup();
    EXPECT_EQ(app2->widthAtSetup, 1920);
    EXPECT_EQ(app2->heightAtSetup, 1080);
}

// Escape reaches the app as key 27 and is followed by one exit. Frames, Escape and close after
// that add nothing, and the app stays alive until the driver that holds it is destroyed.
TEST(AppTestDriver, EscapeReachesTheAppThenExitsOnceAndStopsFrames) {
    auto journal = std::make_shared<Journal>();
    {
        ofAppTestDriver driver(std::make_shared<RecordingApp>(journal));
        driver.frame(1);
        driver.keyPress(OF_KEY_ESC);
        EXPECT_TRUE(driver.hasExited());
        driver.frame(3);
        driver.keyPress(OF_KEY_ESC);
        driver.close();
        EXPECT_FALSE(journal->destroyed);
    }
    EXPECT_EQ(journal->calls,
              (std::vector<std::string>{"setup", "update", "draw", "key 27", "exit"}));
    EXPECT_TRUE(journal->destroyed);
}

// Two close() calls still give a single exit.
TEST(AppTestDriver, CloseButtonExitsOnce) {
    auto journal = std::make_shared<Journal>();
    {
        ofAppTestDriver driver(std::make_shared<RecordingApp>(journal));
        driver.frame(1);
        driver.close();
        driver.close();
        EXPECT_TRUE(driver.hasExited());
    }
    EXPECT_EQ(journal->exits, 1);
    EXPECT_TRUE(journal->destroyed);
}

// A driver destroyed without Escape or close still calls exit once.
TEST(AppTestDriver, DestructionRunsExitWhenNothingEndedTheRun) {
    auto journal = std::make_shared<Journal>();
    {
        ofAppTestDriver driver(std::make_shared<RecordingApp>(journal));
        driver.frame(1);
    }
    EXPECT_EQ(journal->exits, 1);
    EXPECT_TRUE(journal->destroyed);
}

// `app` is still alive here, so an empty journal shows the driver's listeners were detached rather
// than that the app had died.
TEST(AppTestDriver, ListenersAreRemovedWithTheDriver) {
    auto journal = std::make_shared<Journal>();
    auto app = std::make_shared<RecordingApp>(journal);
    { ofAppTestDriver driver(app); }
    journal->calls.clear();
    ofEvents().notifyKeyPressed('a');
    ofEvents().notifyKeyReleased('a');
    ofEventArgs none;
    ofEvents().update.notify(none);
    EXPECT_TRUE(journal->calls.empty());
}

TEST(AppTestDriver, InputReachesTheAppWithPointerHistory) {
    auto journal = std::make_shared<Journal>();
    ofAppTestDriver driver(std::make_shared<RecordingApp>(journal));
    driver.setup();
    journal->calls.clear();
    driver.mouseMove(5, 6);
    driver.mousePress(10, 20, 2);
    // The previous position 10,20 comes from the press just before the drag.
    driver.mouseDrag(13, 24, 2);
    driver.mouseRelease(13, 24, 2);
    driver.mouseScroll(1, 2, 0, -3);
    // Paths containing spaces arrive whole, one entry per file.
    driver.drop({"/tmp/a b.png", "/tmp/c.mov"}, 7, 8);
    driver.keyPress('C');
    driver.keyRelease('C');
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"moved 5,6", "pressed 10,20 b2", "dragged 13,24 b2 prev 10,20",
                                                        "released 13,24 b2", "scrolled 1,2 0 -3",
                                                        "drop 7,8 /tmp/a b.png /tmp/c.mov", "key 67", "release 67"}));
}

// mousePress reports whether a listener ordered before the app consumed the press. The press at 50
// is caught, so only the press at 150 reaches the app.
TEST(AppTestDriver, DeliveriesAnswerWhetherAListenerBeforeTheAppConsumed) {
    auto journal = std::make_shared<Journal>();
    ofAppTestDriver driver(std::make_shared<RecordingApp>(journal));
    driver.setup();
    journal->calls.clear();
    PressCatcher catcher;
    ofAddListener(ofEvents().mousePressed, &catcher, &PressCatcher::onPress, OF_EVENT_ORDER_BEFORE_APP);
    EXPECT_TRUE(driver.mousePress(50, 50));
    EXPECT_FALSE(driver.mousePress(150, 50));
    ofRemoveListener(ofEvents().mousePressed, &catcher, &PressCatcher::onPress, OF_EVENT_ORDER_BEFORE_APP);
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"pressed 150,50 b0"}));
    // Releases the button the unconsumed press left down.
    driver.mouseRelease(150, 50);
}

TEST(AppTestDriver, EntersTheWorkingDirectoryBeforeSetupAndLeavesItAfter) {
    TempBundle bundle(false);
    const std::string before = ofFilePath::getCurrentWorkingDirectory();
    auto journal = std::make_shared<Journal>();
    auto app = std::make_shared<RecordingApp>(journal);
    {
        ofAppTestDriver driver(app, ofAppTestDriver::Options::runningIn(bundle.binDir()));
        driver.setup();
        char resolved[4096];
        // The working directory the app sees is resolved, so it is compared with the realpath of
        // binDir.
        ASSERT_NE(realpath(bundle.binDir().c_str(), resolved), nullptr);
        EXPECT_EQ(app->setupDirectory, std::string(resolved));
    }
    // The driver's destruction restores the previous working directory.
    EXPECT_EQ(ofFilePath::getCurrentWorkingDirectory(), before);
}
