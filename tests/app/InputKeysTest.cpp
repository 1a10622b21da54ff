/*
 * Drives the application through the fixture's test driver with key presses and checks each key's
 * effect on observable state. The first test snapshots an AppState before each key, lets a per-key
 * lambda patch a copy into the expected state, then compares after the press. Any side effect
 * outside the patched fields therefore fails, and rows using `nothing` prove a key is ignored.
 * Later tests pin the backspace log with no background, the space key's phase cycle including held
 * repeats, and how the name and affiliation dialogs apply OK, Cancel and an empty field.
 */
#include <functional>

#include "AppFixture.h"

namespace {

using Keys = AppFixture;

// Everything a key could change, to show that a key changed nothing.
struct AppState {
    // Copied from animationPhase and revealedPoints; the space key changes these.
    int phase;
    int revealed;
    bool showGui;
    bool loop;
    // The whole message log, compared element by element, so a single extra logged line breaks
    // equality.
    std::vector<std::string> log;
    // Only the number of recorded dialog calls is kept here; the test checks what the calls
    // contained once all rows are done.
    std::size_t saveDialogs;
    std::size_t textDialogs;
    std::string name;
    std::string affiliation;
    // True while the background image still holds allocated pixels; deleting the image clears it.
    bool hasImage;
    bool recording;
    // Sorted file names in the bundle's data folder, so a newly saved frame shows up as an extra
    // entry.
    std::vector<std::string> dataFiles;

    // Compares all twelve fields. The test asserts only on the boolean result, so a failure does
    // not say which field differed.
    bool operator==(const AppState& o) const {
        return phase == o.phase && revealed == o.revealed && showGui == o.showGui && loop == o.loop &&
               log == o.log && saveDialogs == o.saveDialogs && textDialogs == o.textDialogs && name == o.name &&
               affiliation == o.affiliation && hasImage == o.hasImage && recording == o.recording &&
               dataFiles == o.dataFiles;
    }
};

// Every row starts from the same point: phase 1, no 0000.png in the data folder, and the 8x8
// picture loaded as background.
TEST_F(Keys, EachKeyRunsItsActionAndEveryOtherKeyNothing) {
    // An 8x8 RGBA image is written into the bundle root so the 'd' and delete rows have a
    // background to remove; the ASSERT stops the test if it cannot be written.
    const std::string picture = bundle.root() + "/picture.png";
    {
        ofPixels pixels;
        pixels.allocate(8, 8, OF_IMAGE_COLOR_ALPHA);
        ASSERT_TRUE(ofSaveImage(pixels, picture));
    }
    // Reads the live values on every call, so the same lambda yields both the before snapshot and
    // the after snapshot.
    auto state = [&] {
        return AppState{app->animationPhase,
                        app->revealedPoints,
                        app->showGui,
                        bool(app->loopToggle),
                        app->messageLog,
                        saveDialogCalls.size(),
                        textDialogCalls.size(),
                        app->nameString,
                        app->affiliationString,
                        app->backgroundImage.getPixels().isAllocated(),
                        app->isRecording,
                        filesIn(bundle.dataDir())};
    };

    // `expect` receives the before snapshot, so toggles such as 'g' and 'l' can be written as the
    // negation of the prior value.
    struct Row {
        int key;
        std::function<void(const AppState& before, AppState& expected)> expect;
    };
    // Rows using this assert that the key leaves every field as it was.
    auto nothing = [](const AppState&, AppState&) {};
    // Keys are case-sensitive: 'C' and 'c' open different dialogs, while 'D', 'G', 'L', 'R' and
    // 'S' must do nothing. Backspace (8), Escape (27), an arrow key and F1 must do nothing either.
    const std::vector<Row> rows{
        {' ', [](const AppState&, AppState& e) { e.phase = 3; }},
        {'C',
         [&](const AppState&, AppState& e) {
             // nextTextConfirmed is true by default, so the hook returns nextText and the
             // affiliation takes it.
             e.textDialogs += 1;
             e.affiliation = "Typed text";
         }},
        {'c',
         [&](const AppState&, AppState& e) {
             e.textDialogs += 1;
             e.name = "Typed text";
         }},
        {'d', [](const AppState&, AppState& e) { e.hasImage = false; }},
        {'g', [](const AppState& b, AppState& e) { e.showGui = !b.showGui; }},
        {'l', [](const AppState& b, AppState& e) { e.loop = !b.loop; }},
        {'r', [](const AppState&, AppState& e) { e.saveDialogs += 1; }},
        {'s',
         [](const AppState&, AppState& e) {
             // The sort keeps the expected list in the same order as filesIn, which sorts its
             // names.
             e.log.push_back("saving file: 0000.png");
             e.dataFiles.push_back("0000.png");
             std::sort(e.dataFiles.begin(), e.dataFiles.end());
         }},
        {127,
         [](const AppState&, AppState& e) {
             // Key 127 logs this line in addition to dropping the background image that 'd' drops
             // silently.
             e.log.push_back("delete image / video");
             e.hasImage = false;
         }},
        {'D', nothing},
        {'G', nothing},
        {'L', nothing},
        {'R', nothing},
        {'S', nothing},
        {'x', nothing},
        {8, nothing},
        {27, nothing},
        {OF_KEY_LEFT, nothing},
        {OF_KEY_F1, nothing},
    };

    // nextSaveResult is a cancelled dialog, so the 'r' row expects only one more save dialog call
    // and no change to `recording`.
    nextText = "Typed text";
    nextSaveResult = cancelled();
    for (const Row& row : rows) {
        SCOPED_TRACE("key " + std::to_string(row.key));
        // Space from phase 1 is expected to reach phase 3, matching the cycle pinned in
        // SpaceStepsThePhase.
        app->animationPhase = 1;
        // Removes the file the 's' row writes, so every row starts with the same folder contents.
        std::filesystem::remove(bundle.dataFile("0000.png"));
        // Reloaded every time because the 'd' and 127 rows discard the background.
        ASSERT_TRUE(app->backgroundImage.load(picture));
        const AppState before = state();
        AppState expected = before;
        row.expect(before, expected);

        testing::internal::CaptureStdout();
        if (row.key == 27) {
            // Escape through the window would also end the program, which is
            // the toolkit's doing; the application itself ignores it.
            app->keyPressed(27);
        } else {
            driver->keyPress(row.key);
        }
        testing::internal::GetCapturedStdout();
        // Keys that must change nothing have to leave the state exactly as it was before the
        // press.
        EXPECT_TRUE(state() == expected);
    }
    // Row order puts 'C' before 'c', so call 0 is the affiliation question with the current
    // affiliation appended, and call 1 is the name question. Both pass an empty default text.
    EXPECT_EQ(textDialogCalls[0].first, "Set Affiliation\nPellimar Studio\nDepartment of Vostrel\n"
                                        "Graduate School of Quennard\nTarvesh Univeristy");
    EXPECT_EQ(textDialogCalls[0].second, "");
    EXPECT_EQ(textDialogCalls[1].first, "Set name");
    EXPECT_EQ(textDialogCalls[1].second, "");
    // No key ended the run, including Escape, which was delivered straight to the application.
    EXPECT_FALSE(driver->hasExited());
}

// The fixture starts without a background image. Key 127 still logs its line, and 'd' afterwards
// adds nothing further.
TEST_F(Keys, BackspaceWithNoBackgroundOnlyLogs) {
    const std::vector<std::string> before = app->messageLog;
    driver->keyPress(127);
    std::vector<std::string> expected = before;
    expected.push_back("delete image / video");
    EXPECT_EQ(app->messageLog, expected);
    driver->keyPress('d');
    EXPECT_EQ(app->messageLog, expected);
}

// The table shows the cycle 1→3→2→4→1. Entering 2 sets revealedPoints to the full outline,
// entering 1 from 4 resets it to 0, other steps keep 5, and phases 0, 5 and -1 are left alone.
TEST_F(Keys, SpaceStepsThePhase) {
    const int total = app->totalOutlinePoints;
    ASSERT_GT(total, 0);
    struct Step {
        int before;
        int after;
        int revealedAfter;  // from 5
    };
    // For example, phase 3 with 5 points revealed becomes phase 2 with all totalOutlinePoints
    // revealed.
    for (const Step& s : {Step{1, 3, 5}, Step{2, 4, 5}, Step{3, 2, total}, Step{4, 1, 0}, Step{0, 0, 5},
                          Step{5, 5, 5}, Step{-1, -1, 5}}) {
        SCOPED_TRACE("phase " + std::to_string(s.before));
        app->animationPhase = s.before;
        app->revealedPoints = 5;
        driver->keyPress(' ');
        EXPECT_EQ(app->animationPhase, s.after);
        EXPECT_EQ(app->revealedPoints, s.revealedAfter);
    }

    app->animationPhase = 1;
    app->revealedPoints = 5;
    // The second argument marks a repeat. Four steps from phase 1 go 1→3→2→4→1, so the phase
    // returns to 1 and the 4→1 step leaves revealedPoints at 0.
    for (int i = 0; i < 4; ++i) driver->keyPress(' ', i > 0);  // held: repeats step too
    EXPECT_EQ(app->animationPhase, 1);
    EXPECT_EQ(app->revealedPoints, 0);
}

using TextDialogs = AppFixture;

// The 'c' and 'C' dialogs write both the stored string and the label. Cancel keeps the old values,
// while OK with an empty field clears them.
TEST_F(TextDialogs, OkReplacesCancelKeeps) {
    nextText = "Ilse Varnholt";
    driver->keyPress('c');
    EXPECT_EQ(app->nameString, "Ilse Varnholt");
    EXPECT_EQ(std::string(app->nameLabel), "Ilse Varnholt");
    // The outline point count follows the name; it is captured here so the cancelled 'c' below can
    // be shown to leave it unchanged.
    const int points = app->totalOutlinePoints;
    EXPECT_GT(points, 0);

    nextText = "Lab of Things\nSecond line";
    driver->keyPress('C');
    EXPECT_EQ(app->affiliationString, "Lab of Things\nSecond line");
    EXPECT_EQ(std::string(app->affiliationLabel), "Lab of Things\nSecond line");

    // Cancel: the dialog hands back its empty default, which must not wipe
    // the caption.
    nextTextConfirmed = false;
    // The hook returns its default text on cancel, so this value must never reach the app.
    nextText = "ignored";
    driver->keyPress('c');
    driver->keyPress('C');
    EXPECT_EQ(app->nameString, "Ilse Varnholt");
    EXPECT_EQ(std::string(app->nameLabel), "Ilse Varnholt");
    EXPECT_EQ(app->totalOutlinePoints, points);
    EXPECT_EQ(app->affiliationString, "Lab of Things\nSecond line");
    // The affiliation question carries the current affiliation after its first line.
    EXPECT_EQ(textDialogCalls.back().first, "Set Affiliation\nLab of Things\nSecond line");

    // OK with an empty field empties them.
    nextTextConfirmed = true;
    // Confirming an empty name leaves no outline, so totalOutlinePoints drops to 0.
    nextText = "";
    driver->keyPress('c');
    driver->keyPress('C');
    EXPECT_EQ(app->nameString, "");
    EXPECT_EQ(app->totalOutlinePoints, 0);
    EXPECT_EQ(app->affiliationString, "");
    EXPECT_EQ(std::string(app->affiliationLabel), "");
}

}  // namespace
