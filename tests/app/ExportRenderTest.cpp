#include <png.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "AppFixture.h"
#include "DecodePng.h"
#include "FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

std::string numbered(const std::string& stem, int frame, const std::string& tail) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", frame);
    return stem + digits + tail;
}

void readBytes(const std::string& path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One frame of a render on its way through the check: the layer read back
// and the bytes of the frame's file, the file decoded by libpng and compared
// with the layer on a worker.
struct FrameCheck {
    int frame = -1;
    ofPixels layer;
    std::vector<unsigned char> file;
    DecodedPng png;
    bool sameSamples = false;
    std::future<void> compared;  // last: it is waited for before the rest goes

    void decodeAndCompare() {
        decodePngBytes(file, png);
        sameSamples = png.ok && png.samples.size() == layer.size() &&
                      std::memcmp(png.samples.data(), layer.getData(), layer.size()) == 0;
    }
};

void expectFileHoldsTheLayer(FrameCheck& check) {
    check.compared.get();
    const DecodedPng& png = check.png;
    ASSERT_TRUE(png.ok) << "frame " << check.frame;
    // The file itself is 8-bit RGBA: a converted decode would hide a wrong format.
    ASSERT_EQ(png.format, static_cast<unsigned>(PNG_FORMAT_RGBA)) << "frame " << check.frame;
    ASSERT_EQ(png.width, 1920u);
    ASSERT_EQ(png.height, 1080u);
    ASSERT_EQ(png.samples.size(), check.layer.size());
    ASSERT_TRUE(check.sameSamples) << "frame " << check.frame;
}

TEST(Replace, EscapesEachSpaceOnce) {
    EXPECT_EQ(Replace("a b  c", " ", "\\ "), "a\\ b\\ \\ c");
    EXPECT_EQ(Replace("abc", " ", "\\ "), "abc");
    EXPECT_EQ(Replace("", " ", "\\ "), "");
    EXPECT_EQ(Replace("/home/op/My Renders/", " ", "\\ "), "/home/op/My\\ Renders/");
}

using SingleSave = AppFixture;

// With no Render dialog confirmed a single save writes 0000.png into the data
// folder; while a render runs it takes the dialog's folder and name and the
// render's next frame number (0000 here: each render is started anew and
// none of its frames has run).
TEST_F(SingleSave, NamesItsFileAndPrintsTheExtensionAndThePath) {
    struct Case {
        std::string chosenName;  // none: no confirmed dialog
        bool confirmed;
        std::string extensionLine;
        std::string fileName;
        bool written;
    };
    const std::vector<Case> cases{
        {"", false, "", "0000.png", true},
        {"saved_image.png", true, ".png", "saved_image0000.png", true},
        {"take", true, "", "take0000.png", true},
        {"clip.jpeg", true, ".jpeg", "clip.0000jpeg", false},
        {"archive.tar.gz", true, ".gz", "archive.ta0000r.gz", false},
        {".hidden", true, "", ".hidden0000.png", true},
        {"t.p", true, ".p", "t0000.p", false},
    };
    const std::string folder = bundle.root() + "/out";
    driver->frame(1);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosenName);
        if (c.confirmed) {
            nextSaveResult = chosen(folder, c.chosenName);
            app->startRecording();
            ASSERT_TRUE(app->isRecording);
        }
        const std::string path = c.confirmed ? folder + "/" + c.fileName : c.fileName;
        const std::string onDisk = c.confirmed ? path : bundle.dataFile(c.fileName);
        const std::size_t logBefore = app->messageLog.size();

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        app->save();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();

        std::vector<std::string> expectedOut;
        if (!c.extensionLine.empty()) expectedOut.push_back(c.extensionLine);
        expectedOut.push_back(path);
        EXPECT_EQ(lines(out), expectedOut);

        std::vector<std::string> expectedLog{"saving file: " + path};
        if (!c.written) expectedLog.push_back("could not write file: " + path + " (no image format matches its name)");
        EXPECT_EQ(std::vector<std::string>(app->messageLog.begin() + logBefore, app->messageLog.end()), expectedLog);
        EXPECT_EQ(lines(err), c.written ? std::vector<std::string>{} : std::vector<std::string>{expectedLog[1]});
        EXPECT_EQ(fs::exists(onDisk), c.written);
        EXPECT_EQ(app->escapedSaveDirectory, c.confirmed ? Replace(folder + "/", " ", "\\ ") : "");
    }
}

TEST_F(SingleSave, FolderThatCannotBeMadeIsReportedAfterTheSavingLine) {
    // A plain file where the folder should be: no write can succeed, even
    // with every permission.
    TempBundle::writeFile(bundle.root() + "/blocker", "x");
    driver->frame(1);
    nextSaveResult = chosen(bundle.root() + "/blocker/sub", "shot.png");
    app->startRecording();
    testing::internal::CaptureStderr();
    app->save();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string path = bundle.root() + "/blocker/sub/shot0000.png";
    ASSERT_GE(app->messageLog.size(), 2u);
    EXPECT_EQ(app->messageLog[app->messageLog.size() - 2], "saving file: " + path);
    const std::string failure = "could not write file: " + path + " (its folder could not be made)";
    EXPECT_EQ(app->messageLog.back(), failure);
    EXPECT_EQ(lines(err), std::vector<std::string>{failure});
}

// Renders started through the dialog answered with `folder` and `name`;
// standard output (a line a file) is captured from the start, for the test
// to read or drop.
class Render : public AppFixture {
protected:
    void startRenderCapturingOutput(const std::string& folder, const std::string& name) {
        nextSaveResult = chosen(folder, name);
        app->startRecording();
        testing::internal::CaptureStdout();
    }
};

TEST_F(Render, DefaultRenderWritesEveryFrameAsTheLayerHeldIt) {
    const std::string folder = bundle.root() + "/My Renders";
    nextSaveResult = chosen(folder, "saved_image.png");
    app->recordFrameSlider = 17;
    driver->keyPress('r');

    ASSERT_EQ(saveDialogCalls.size(), 1u);
    EXPECT_EQ(saveDialogCalls[0].first, "saved_image.png");
    EXPECT_EQ(saveDialogCalls[0].second, "Select a saving directory");
    ASSERT_TRUE(app->isRecording);
    EXPECT_EQ(app->recordedFrameCount, 0);
    EXPECT_EQ(int(app->recordFrameSlider), 0);
    EXPECT_EQ(app->animationPhase, 1);

    testing::internal::CaptureStdout();
    // Decoding a frame's file takes longer than the frame, so each file is
    // decoded and compared on a worker while the next frames run. Both sides
    // are taken as soon as the frame is over: the layer read back, and the
    // file's bytes as they are then (the frame's file is complete by then).
    std::array<FrameCheck, 4> checks;
    for (int frame = 0; frame < 234; ++frame) {
        ASSERT_TRUE(app->isRecording) << "ended early at frame " << frame;
        driver->frame(1);
        FrameCheck& check = checks[frame % checks.size()];
        if (check.compared.valid()) {
            ASSERT_NO_FATAL_FAILURE(expectFileHoldsTheLayer(check));
        }
        check.frame = frame;
        readLayer(check.layer);
        readBytes(folder + "/" + numbered("saved_image", frame, ".png"), check.file);
        check.compared = std::async(std::launch::async, [&check] { check.decodeAndCompare(); });
    }
    for (std::size_t i = 0; i < checks.size(); ++i) {
        FrameCheck& check = checks[(234 + i) % checks.size()];
        if (check.compared.valid()) {
            ASSERT_NO_FATAL_FAILURE(expectFileHoldsTheLayer(check));
        }
    }
    const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());

    EXPECT_FALSE(app->isRecording);
    EXPECT_EQ(app->recordedFrameCount, 0);
    EXPECT_EQ(int(app->recordFrameSlider), 234);

    std::vector<std::string> expectedFiles;
    std::vector<std::string> expectedOut;
    for (int frame = 0; frame < 234; ++frame) {
        expectedFiles.push_back(numbered("saved_image", frame, ".png"));
        expectedOut.push_back(".png");
        expectedOut.push_back(folder + "/" + expectedFiles.back());
    }
    expectedOut.push_back(bundle.root() + "/My\\ Renders/");
    EXPECT_EQ(filesIn(folder), expectedFiles);
    EXPECT_EQ(out, expectedOut);

    const std::vector<std::string>& log = app->messageLog;
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "saving file: " + folder + "/saved_image0233.png");
    EXPECT_EQ(log[log.size() - 2], "saving image: done");
    EXPECT_EQ(log[log.size() - 1], "opening saved folder..");
    EXPECT_EQ(openedFolders, std::vector<std::string>{folder + "/"});
}

TEST_F(Render, IntervalsAddingToAMultipleOf30WriteOneMoreFile) {
    setIntervals(20, 50, 20);  // 90 units: 3 frames' worth, and one more
    const std::string folder = bundle.root() + "/seq";
    startRenderCapturingOutput(folder, "take");
    EXPECT_EQ(renderToEnd(), 4);
    testing::internal::GetCapturedStdout();

    const std::vector<std::string> files = filesIn(folder);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files.front(), "take0000.png");
    EXPECT_EQ(files.back(), "take0003.png");
}

TEST_F(Render, RecordFrameSetTo300EndsItAfterTheNextFile) {
    const std::string folder = bundle.root() + "/seq";
    startRenderCapturingOutput(folder, "saved_image.png");
    driver->frame(10);
    app->recordFrameSlider = 300;
    driver->frame(1);
    testing::internal::GetCapturedStdout();

    EXPECT_FALSE(app->isRecording);
    EXPECT_EQ(int(app->recordFrameSlider), 301);
    const std::vector<std::string> files = filesIn(folder);
    ASSERT_EQ(files.size(), 11u);
    EXPECT_EQ(files.back(), "saved_image0010.png");
}

TEST_F(Render, RecordFrameAtTheIntLimitEndsItWithoutWrapping) {
    const std::string folder = bundle.root() + "/seq";
    startRenderCapturingOutput(folder, "saved_image.png");
    driver->frame(2);
    app->recordFrameSlider = 2147483647;
    driver->frame(1);
    testing::internal::GetCapturedStdout();

    EXPECT_FALSE(app->isRecording);
    EXPECT_EQ(int(app->recordFrameSlider), 2147483647);
    EXPECT_EQ(filesIn(folder).size(), 3u);
}

TEST_F(Render, CancelledDialogMidRenderChangesNothing) {
    setIntervals(1, 1, 298);  // 300 units: 11 frames
    const std::string folder = bundle.root() + "/seq";
    startRenderCapturingOutput(folder, "saved_image.png");
    driver->frame(5);

    nextSaveResult = cancelled();
    driver->keyPress('r');
    EXPECT_TRUE(app->isRecording);
    EXPECT_TRUE(app->saveDialogResult.bSuccess);
    EXPECT_EQ(renderToEnd(), 6);

    // The whole render went to the chosen folder, none of it to the data folder.
    const std::vector<std::string> files = filesIn(folder);
    ASSERT_EQ(files.size(), 11u);
    EXPECT_EQ(files.back(), "saved_image0010.png");
    for (int frame = 0; frame <= 10; ++frame) {
        EXPECT_FALSE(fs::exists(bundle.dataFile(numbered("", frame, ".png")))) << frame;
    }
    EXPECT_EQ(openedFolders, std::vector<std::string>{folder + "/"});

    // Once the render is over, a cancelled dialog empties the choice again.
    nextSaveResult = cancelled();
    driver->keyPress('r');
    EXPECT_FALSE(app->isRecording);
    EXPECT_FALSE(app->saveDialogResult.bSuccess);
    EXPECT_EQ(app->saveDialogResult.getPath(), "");
    EXPECT_EQ(app->saveDialogResult.getName(), "");
    testing::internal::GetCapturedStdout();
}

TEST_F(Render, ConfirmedDialogMidRenderStartsAgainAtZeroInTheNewPlace) {
    setIntervals(1, 1, 298);
    startRenderCapturingOutput(bundle.root() + "/first", "a.png");
    driver->frame(4);
    nextSaveResult = chosen(bundle.root() + "/second", "b.png");
    app->startRecording();
    EXPECT_EQ(renderToEnd(), 11);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(filesIn(bundle.root() + "/first").size(), 4u);
    EXPECT_EQ(filesIn(bundle.root() + "/second").size(), 11u);
    EXPECT_EQ(openedFolders, std::vector<std::string>{bundle.root() + "/second/"});
}

TEST_F(Render, FolderWithSpaceAndSemicolonReachesTheOpenerAsOneArgument) {
    setIntervals(1, 1, 58);  // 60 units: 3 frames
    const std::string folder = bundle.root() + "/a b;touch pwned";
    startRenderCapturingOutput(folder, "saved_image.png");
    EXPECT_EQ(renderToEnd(), 3);
    const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());

    ASSERT_EQ(openedFolders, std::vector<std::string>{folder + "/"});
    EXPECT_EQ(ofOpenFolderArguments(openedFolders[0]), (std::vector<std::string>{"xdg-open", folder + "/"}));
    EXPECT_EQ(out.back(), bundle.root() + "/a\\ b;touch\\ pwned/");
    EXPECT_FALSE(fs::exists(bundle.binDir() + "/pwned"));
}

TEST_F(Render, FramesThatWriteNoFileAreCountedBeforeDone) {
    setIntervals(1, 1, 58);  // 3 frames
    const std::string folder = bundle.root() + "/seq";
    startRenderCapturingOutput(folder, "clip.jpeg");
    testing::internal::CaptureStderr();
    EXPECT_EQ(renderToEnd(), 3);
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> err = lines(testing::internal::GetCapturedStderr());

    std::vector<std::string> expectedLog;
    for (int frame = 0; frame < 3; ++frame) {
        const std::string path = folder + "/" + numbered("clip.", frame, "jpeg");
        expectedLog.push_back("saving file: " + path);
        expectedLog.push_back("could not write file: " + path + " (no image format matches its name)");
    }
    std::vector<std::string> expectedErr(expectedLog.begin(), expectedLog.end());
    expectedErr.erase(std::remove_if(expectedErr.begin(), expectedErr.end(),
                                     [](const std::string& l) { return l.rfind("saving", 0) == 0; }),
                      expectedErr.end());
    expectedErr.push_back("could not write 3 frames");
    expectedLog.push_back("could not write 3 frames");
    expectedLog.push_back("saving image: done");
    expectedLog.push_back("opening saved folder..");

    ASSERT_GE(app->messageLog.size(), expectedLog.size());
    EXPECT_EQ(std::vector<std::string>(app->messageLog.end() - expectedLog.size(), app->messageLog.end()),
              expectedLog);
    EXPECT_EQ(err, expectedErr);
    EXPECT_TRUE(filesIn(folder).empty());

    // The next render that writes everything reports no failures.
    startRenderCapturingOutput(folder, "ok.png");
    renderToEnd();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(app->messageLog[app->messageLog.size() - 3], "saving file: " + folder + "/ok0002.png");
}

// A named pipe at one frame's name is never opened (opening it would wait
// for a reader for ever): that frame is reported with the reason and the
// render goes on to its end.
TEST_F(Render, PipeAtAFramesNameIsReportedAndTheRenderGoesOn) {
    setIntervals(1, 1, 298);  // 11 frames
    const std::string folder = bundle.root() + "/seq";
    fs::create_directories(folder);
    const std::string pipe = folder + "/saved_image0005.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    startRenderCapturingOutput(folder, "saved_image.png");
    testing::internal::CaptureStderr();
    EXPECT_EQ(renderToEnd(), 11);
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> err = lines(testing::internal::GetCapturedStderr());

    const std::string failure = "could not write file: " + pipe + " (not a regular file)";
    EXPECT_EQ(err, (std::vector<std::string>{failure, "could not write 1 frame"}));
    const std::vector<std::string>& log = app->messageLog;
    EXPECT_NE(std::find(log.begin(), log.end(), failure), log.end());
    EXPECT_EQ(log.back(), "opening saved folder..");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(filesIn(folder).size(), 11u);
    for (int frame = 0; frame < 11; ++frame) {
        if (frame != 5) {
            EXPECT_TRUE(decodePng(folder + "/" + numbered("saved_image", frame, ".png")).ok) << frame;
        }
    }
}

// Frames whose write fails part way (a file size limit here, a full disk on
// a real folder) leave the earlier file under their name as it was; every
// name holds either that or the complete frame, nothing else is left in the
// folder, and each failure says why.
TEST_F(Render, FailedWritesLeaveEarlierFilesWhole) {
    setIntervals(1, 1, 298);  // 11 frames
    const std::string folder = bundle.root() + "/seq";
    const std::string earlier = "an earlier file";
    std::vector<std::string> names;
    for (int frame = 0; frame < 11; ++frame) {
        names.push_back(numbered("saved_image", frame, ".png"));
        TempBundle::writeFile(folder + "/" + names.back(), earlier);
    }
    startRenderCapturingOutput(folder, "saved_image.png");
    testing::internal::CaptureStderr();
    std::vector<bool> whole;
    {
        // The first frames of the trace fit under it, later ones do not.
        const FileSizeLimit limit(22000);
        ofPixels layer;
        DecodedPng png;
        for (int frame = 0; frame < 11; ++frame) {
            ASSERT_TRUE(app->isRecording);
            driver->frame(1);  // the frame's file is written before the next
            readLayer(layer);
            decodePng(folder + "/" + names[frame], png);
            whole.push_back(png.ok && png.samples.size() == layer.size() &&
                            std::memcmp(png.samples.data(), layer.getData(), layer.size()) == 0);
        }
    }
    EXPECT_FALSE(app->isRecording);
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> err = lines(testing::internal::GetCapturedStderr());

    std::vector<std::string> expectedErr;
    for (int frame = 0; frame < 11; ++frame) {
        SCOPED_TRACE(names[frame]);
        if (whole[frame]) continue;
        EXPECT_EQ(TempBundle::readFile(folder + "/" + names[frame]), earlier);
        expectedErr.push_back("could not write file: " + folder + "/" + names[frame] + " (File too large)");
    }
    const std::size_t failed = expectedErr.size();
    ASSERT_GT(failed, 0u);
    ASSERT_LT(failed, 11u);
    expectedErr.push_back(unwrittenFramesMessage(static_cast<int>(failed)));
    EXPECT_EQ(err, expectedErr);
    EXPECT_EQ(filesIn(folder), names);
}

// Escape during a render: the frames still on their way are written or
// reported, and the total of those not written is given before "Bye".
TEST_F(Render, QuittingMidRenderGivesTheTotalOfFramesNotWritten) {
    const std::string folder = bundle.root() + "/seq";
    startRenderCapturingOutput(folder, "clip.jpeg");
    testing::internal::CaptureStderr();
    driver->frame(4);
    driver->keyPress(OF_KEY_ESC);
    ASSERT_TRUE(driver->hasExited());
    const std::vector<std::string> out = lines(testing::internal::GetCapturedStdout());
    const std::vector<std::string> err = lines(testing::internal::GetCapturedStderr());

    std::vector<std::string> expectedErr;
    for (int frame = 0; frame < 4; ++frame) {
        expectedErr.push_back("could not write file: " + folder + "/" + numbered("clip.", frame, "jpeg") +
                              " (no image format matches its name)");
    }
    expectedErr.push_back("could not write 4 frames");
    EXPECT_EQ(err, expectedErr);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "Bye");
    EXPECT_NE(std::find(app->messageLog.begin(), app->messageLog.end(), "could not write 4 frames"),
              app->messageLog.end());
}

// A render killed while writing a frame leaves that frame's temporary file;
// the next render into the folder removes such files of processes that are
// gone, and only those: a running process's, another name's, and whatever
// is not a plain file of this user's stay.
TEST_F(Render, StartRemovesTheTemporariesOfKilledRenders) {
    const std::string folder = bundle.root() + "/seq";
    fs::create_directories(folder);
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    const std::string frame = folder + "/saved_image0006.png";
    TempBundle::writeFile(frame, "a frame");
    enum Kind { File, Link, Folder, Foreign, Linked };
    struct Case {
        std::string name;
        Kind kind;
        bool removed;
    };
    const std::vector<Case> cases{
        {".saved_image0006.png." + dead + "-6.tmp", File, true},
        {".saved_image12345.png." + dead + "-0.tmp", File, true},
        {".saved_image0006.png." + std::to_string(getppid()) + "-6.tmp", File, false},
        {".saved_image0006.png." + std::to_string(getpid()) + "-6.tmp", File, false},
        {".other0006.png." + dead + "-6.tmp", File, false},
        {".saved_image.png." + dead + "-6.tmp", File, false},
        {".saved_image0006.png." + dead + "-06.tmp", File, false},
        {".saved_image0006.png." + dead + "-6.tmp.keep", File, false},
        {"saved_image0006.png." + dead + "-6.tmp", File, false},
        {".saved_image0007.png." + dead + "-7.tmp", Link, false},
        {".saved_image0008.png." + dead + "-8.tmp", Folder, false},
        {".saved_image0009.png." + dead + "-9.tmp", Foreign, geteuid() != 0},
        {".saved_image0010.png." + dead + "-10.tmp", Linked, false},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        switch (c.kind) {
            case File: TempBundle::writeFile(path, "part of a frame"); break;
            case Link: fs::create_symlink(frame, path); break;
            case Folder: fs::create_directory(path); break;
            case Foreign:
                TempBundle::writeFile(path, "part of a frame");
                // Someone else's file only where this user can make one.
                if (geteuid() == 0) {
                    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                }
                break;
            case Linked:
                TempBundle::writeFile(path, "part of a frame");
                fs::create_hard_link(path, bundle.root() + "/kept elsewhere");
                break;
        }
    }

    startRenderCapturingOutput(folder, "saved_image.png");
    testing::internal::GetCapturedStdout();
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(fs::symlink_status(folder + "/" + c.name)), !c.removed) << c.name;
    }
    EXPECT_EQ(TempBundle::readFile(frame), "a frame");
}

// After a render, "Save PNG" writes 0000.png into the data folder, as with
// no dialog confirmed, and the render's files stay exactly as it wrote them;
// during a render it writes into the render's folder.
TEST_F(Render, SingleSaveAfterARenderLeavesItsFilesAlone) {
    setIntervals(1, 1, 58);  // 3 frames
    const std::string folder = bundle.root() + "/seq";
    startRenderCapturingOutput(folder, "saved_image.png");
    driver->frame(1);
    driver->keyPress('s');
    EXPECT_EQ(app->messageLog.back(), "saving file: " + folder + "/saved_image0001.png");
    EXPECT_EQ(renderToEnd(), 2);
    std::map<std::string, std::string> rendered;
    for (const std::string& name : filesIn(folder)) rendered[name] = TempBundle::readFile(folder + "/" + name);
    ASSERT_EQ(rendered.size(), 3u);

    driver->frame(3);  // the layer moves on
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    driver->keyPress('s');
    EXPECT_EQ(lines(testing::internal::GetCapturedStdout()), std::vector<std::string>{"0000.png"});
    EXPECT_EQ(app->messageLog.back(), "saving file: 0000.png");

    for (const auto& [name, bytes] : rendered) EXPECT_EQ(TempBundle::readFile(folder + "/" + name), bytes) << name;
    EXPECT_EQ(filesIn(folder).size(), 3u);
    const DecodedPng png = decodePng(bundle.dataFile("0000.png"));
    const ofPixels layer = readLayer();
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.samples.size(), layer.size());
    EXPECT_EQ(0, std::memcmp(png.samples.data(), layer.getData(), layer.size()));
}

}  // namespace
