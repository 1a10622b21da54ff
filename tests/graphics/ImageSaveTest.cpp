// What a saved image does to whatever already stands at its name: it
// replaces a regular file only with a whole new one, keeps a file it may not
// write and the earlier file when the write fails, and never opens a pipe,
// device or folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "DecodePng.h"
#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "NoiseFrame.h"
#include "RunAsNobody.h"
#include "TempBundle.h"
#include "ofImage.h"

namespace fs = std::filesystem;

namespace {

// Sorted so the result can be compared with an expected vector whatever order the directory
// iterator yields; any stray temporary file a save leaves behind shows up here as an extra name.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// True only when the file decodes with four channels, the frame's width and height, and the same
// bytes as px; std::equal compares as many bytes as the decoder returned, so the size checks come
// first.
bool holdsPixels(const std::string& path, const ofPixels& px) {
    const DecodedPng png = decodePng(path);
    return png.ok && png.channels == 4 && png.width == px.getWidth() && png.height == px.getHeight() &&
           std::equal(png.samples.begin(), png.samples.end(), px.getData());
}

// Uses lstat so a symbolic link reports itself, not its target, which lets the tests tell whether
// a link stayed a link. The return value is ignored, so a missing path yields the zero-initialised
// struct, whose type bits are zero.
struct stat lstatOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// A folder "out" for the save and a folder "elsewhere" that links may point
// into, with an earlier PNG's bytes at hand.
class ImageSave : public testing::Test {
protected:
    // Saves an 8x8 noise frame only to capture real PNG bytes in earlier, then deletes it; every
    // frame the tests save has another size, so comparing with earlier tells old content from new.
    void SetUp() override {
        fs::create_directories(out);
        fs::create_directories(elsewhere);
        ASSERT_TRUE(ofSaveImage(noiseFrame(8, 8, 1), bundle.root() + "/earlier.png"));
        earlier = TempBundle::readFile(bundle.root() + "/earlier.png");
        fs::remove(bundle.root() + "/earlier.png");
    }

    // Declared before out and elsewhere because members initialise in declaration order, and both
    // paths are built from bundle.root().
    TempBundle bundle{false};
    const std::string out = bundle.root() + "/out";
    const std::string elsewhere = bundle.root() + "/elsewhere";
    std::string earlier;
    LogCapture log;
};

}  // namespace

// Each case rebuilds both folders from empty, plants one kind of object at the name and saves a
// 40x20 frame there. It then checks the flag and failure text, that out holds only the name, that
// the object's type is unchanged (a regular file where nothing stood), and what the target now
// holds.
TEST_F(ImageSave, WhatStandsAtTheNameDecidesWhatIsWritten) {
    enum class There { Nothing, File, LinkToFile, Pipe, LinkToPipe, DanglingLink, Folder };
    struct Case {
        const char* name;
        std::string fileName;
        There there;
        std::string failure;  // "" when written
    };
    // The long name is 246 + 4 = 250 bytes; expected failures are the exact texts the save
    // reports, and an empty text means it must succeed.
    const Case cases[] = {
        {"nothing", "f0000.png", There::Nothing, ""},
        {"an earlier file of another owner and mode", "f0000.png", There::File, ""},
        {"an earlier file, a name of 250 bytes", std::string(246, 'n') + ".png", There::File, ""},
        {"a link to an earlier file", "f0000.png", There::LinkToFile, ""},
        {"a named pipe", "f0000.png", There::Pipe, "not a regular file"},
        {"a link to a named pipe", "f0000.png", There::LinkToPipe, "not a regular file"},
        {"a link that leads nowhere", "f0000.png", There::DanglingLink, "it links to a file that does not exist"},
        {"a folder", "f0000.png", There::Folder, "not a regular file"},
    };
    // Handing a file to another user needs root, so the owner checks run only then; the mode check
    // runs in every case.
    const bool root = ::geteuid() == 0;
    const ofPixels frame = noiseFrame(40, 20, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out);
        fs::remove_all(elsewhere);
        fs::create_directories(out);
        fs::create_directories(elsewhere);
        const std::string path = out + "/" + c.fileName;
        // Links point into the other folder, so writing through a link can be told apart from
        // replacing it: the link must survive in out and the new pixels must land in far.
        const std::string far = elsewhere + "/far.png";
        switch (c.there) {
            case There::Nothing: break;
            case There::File:
                // Mode 0640 and, as root, another owner are values that a freshly created
                // replacement would not carry, so the checks below show the save kept them.
                TempBundle::writeFile(path, earlier);
                ::chmod(path.c_str(), 0640);
                if (root) {
                    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                }
                break;
            case There::LinkToFile:
                TempBundle::writeFile(far, earlier);
                fs::create_symlink(far, path);
                break;
            // Opening a pipe for writing blocks until a reader appears, so a save that opened it
            // would hang the test instead of failing.
            case There::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
            case There::LinkToPipe:
                ASSERT_EQ(::mkfifo(far.c_str(), 0644), 0);
                fs::create_symlink(far, path);
                break;
            // far is never created in this case, and the save must not create it through the link.
            case There::DanglingLink: fs::create_symlink(far, path); break;
            case There::Folder: fs::create_directories(path); break;
        }
        // Taken before the save so its type bits can be compared with those after it.
        const struct stat before = lstatOf(path);

        // Prefilled so that a successful save must clear it to "" and a failing one must set its
        // own text; leaving it untouched fails either way.
        std::string failure = "unset";
        const bool written = ofSaveImage(frame, path, OF_IMAGE_QUALITY_BEST, failure);
        EXPECT_EQ(written, c.failure.empty());
        EXPECT_EQ(failure, c.failure);

        // Nothing but the name itself is left in either folder.
        EXPECT_EQ(entries(out), std::vector<std::string>{c.fileName});
        const struct stat after = lstatOf(path);
        // For example, a link (S_IFLNK) must still be a link even after a successful write through
        // it; only where nothing stood must a regular file appear.
        EXPECT_EQ(after.st_mode & S_IFMT, c.there == There::Nothing ? S_IFREG : before.st_mode & S_IFMT);
        switch (c.there) {
            case There::Nothing: EXPECT_TRUE(holdsPixels(path, frame)); break;
            case There::File:
                EXPECT_TRUE(holdsPixels(path, frame));
                // The 07777 mask keeps the permission, setuid, setgid and sticky bits, all of
                // which must match what was set before the save.
                EXPECT_EQ(after.st_mode & 07777, 0640u);
                if (root) {
                    EXPECT_EQ(after.st_uid, 65534u);
                    EXPECT_EQ(after.st_gid, 65534u);
                }
                break;
            case There::LinkToFile:
                // The link still names far, far holds the new frame, and elsewhere holds nothing
                // besides it, so no temporary file was left beside the target.
                EXPECT_EQ(fs::read_symlink(path), far);
                EXPECT_TRUE(holdsPixels(far, frame));
                EXPECT_EQ(entries(elsewhere), std::vector<std::string>{"far.png"});
                break;
            case There::LinkToPipe: EXPECT_TRUE(fs::is_fifo(far)); break;
            case There::DanglingLink: EXPECT_TRUE(entries(elsewhere).empty()); break;
            case There::Pipe:
            case There::Folder: break;
        }
    }
}

// A write that fails part way (here at a file size limit, as on a full disk)
// leaves the earlier file whole, or no file at all, and no temporary file.
TEST_F(ImageSave, FailedWriteKeepsTheEarlierFileWhole) {
    struct Case {
        const char* fileName;
        bool earlierThere;
    };
    // A PNG name and a JPEG name, each over an earlier file and over nothing.
    const Case cases[] = {{"f0000.png", true}, {"f0000.png", false}, {"still.jpg", true}, {"still.jpg", false}};
    // Noise does not compress: far beyond the limit as PNG and as JPEG.
    const ofPixels frame = noiseFrame(256, 256, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + (c.earlierThere ? " over an earlier file" : ""));
        fs::remove_all(out);
        fs::create_directories(out);
        const std::string path = out + "/" + c.fileName;
        if (c.earlierThere) TempBundle::writeFile(path, earlier);

        std::string failure;
        {
            // The inner block ends the limit's lifetime before the checks below read any file.
            const FileSizeLimit limit(16384);
            EXPECT_FALSE(ofSaveImage(frame, path, OF_IMAGE_QUALITY_BEST, failure));
        }
        // The text strerror gives for EFBIG, the error a write past the process's file size limit
        // returns.
        EXPECT_EQ(failure, "File too large");
        // Over an earlier file, only that name remains, with exactly the earlier bytes; with
        // nothing earlier, the folder must be empty, so neither a partial file nor a temporary one
        // remains.
        if (c.earlierThere) {
            EXPECT_EQ(entries(out), std::vector<std::string>{c.fileName});
            EXPECT_EQ(TempBundle::readFile(path), earlier);
        } else {
            EXPECT_TRUE(entries(out).empty());
        }
    }
}

// A file the user may not write stays as it is, even where the folder would
// let a new file take its place; the user's own file keeps its mode.
TEST_F(ImageSave, AsAnUnprivilegedUserAFileItMayNotWriteStays) {
    // Root is needed both for chown and for asNobody to switch to another user.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user and to drop to nobody";
    struct Case {
        const char* name;
        mode_t mode;
        bool folderWritable;
        std::string answer;
    };
    // In the first case the other user owns a writable folder, so a new file could replace the
    // read-only one, yet the answer must be refusal. In the second the file is writable but out
    // belongs to root with 0755, and the answer is still refusal. In the third the user's own 0604
    // file is written.
    const Case cases[] = {
        {"read-only file", 0444, true, "Permission denied"},
        {"folder closed, file writable", 0644, false, "Permission denied"},
        {"own file, unusual mode", 0604, true, "written"},
    };
    const ofPixels frame = noiseFrame(30, 10, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = out + "/f0000.png";
        TempBundle::writeFile(path, earlier);
        // Both folders get 0755 so the other user can search through to out; whether it may write
        // there is decided by out's owner on the next line.
        for (const std::string& dir : {bundle.root(), out}) ::chmod(dir.c_str(), 0755);
        // Owner 65534 with mode 0755 lets that user create files in out; owner 0 leaves it without
        // write access.
        ASSERT_EQ(::chown(out.c_str(), c.folderWritable ? 65534 : 0, 0), 0);
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);

        // The lambda folds success into "written", so one string compares against every case's
        // answer.
        const std::string answer = asNobody([&] {
            std::string failure;
            return ofSaveImage(frame, path, OF_IMAGE_QUALITY_BEST, failure) ? std::string("written") : failure;
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(entries(out), std::vector<std::string>{"f0000.png"});
        // The mode must be the planted one in every case, whether the save was refused or written.
        EXPECT_EQ(lstatOf(path).st_mode & 07777, c.mode);
        if (c.answer == "written") {
            EXPECT_TRUE(holdsPixels(path, frame));
        } else {
            EXPECT_EQ(TempBundle::readFile(path), earlier);
        }
        // Removed so the next case plants its file afresh; out keeps the owner this case gave it
        // until the next case sets it again.
        fs::remove(path);
    }
}
