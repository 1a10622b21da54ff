#include <sys/stat.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "EndToEndProgram.h"

namespace fs = std::filesystem;

namespace {

std::size_t countFiles(const std::string& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
    return n;
}

// Short intervals, read from the settings file at start: 900 units make 31
// frames (a sum that is a multiple of 30 writes one more).
void writeShortIntervals(const TempBundle& bundle) {
    TempBundle::writeFile(bundle.dataFile("settings.xml"),
                          "<?xml version=\"1.0\"?>\n<group>\n\t<In_Interval>300</In_Interval>\n"
                          "\t<Show_Interval>300</Show_Interval>\n\t<Out_Interval>300</Out_Interval>\n</group>\n");
}

// Presses r and answers the save dialog with `path`. The name field holds
// the default name, selected: it is replaced with a full path, which the
// dialog splits into folder and name.
void renderInto(e2e::Program& program, const std::string& window, const std::string& path) {
    program.key(window, "r");
    const std::string dialog = program.waitForDialog();
    ASSERT_FALSE(dialog.empty()) << "no save dialog appeared";
    program.key(dialog, "ctrl+a");
    program.type(dialog, path);
    program.key(dialog, "Return");
    ASSERT_TRUE(program.waitForDialogGone(dialog));
}

TEST(ExportEndToEnd, SKeySavesOnePngIntoTheDataFolder) {
    TempBundle bundle;
    e2e::Program program(bundle);
    const std::string window = program.waitForMainWindow();
    ASSERT_FALSE(window.empty()) << program.standardError();

    program.key(window, "s");
    EXPECT_TRUE(e2e::waitFor([&] { return fs::exists(bundle.dataFile("0000.png")); }, 60))
        << program.standardOutput();

    program.key(window, "Escape");
    ASSERT_TRUE(program.waitForExit(60));
    EXPECT_TRUE(program.exitedCleanly());
    EXPECT_NE(program.standardOutput().find("0000.png\n"), std::string::npos);
}

TEST(ExportEndToEnd, RKeyRendersTheWholeSequenceWhereTheDialogSaid) {
    TempBundle bundle;
    const std::string folder = bundle.root() + "/My Renders";
    fs::create_directories(folder);
    writeShortIntervals(bundle);
    e2e::Program program(bundle);
    const std::string window = program.waitForMainWindow();
    ASSERT_FALSE(window.empty()) << program.standardError();
    ASSERT_NO_FATAL_FAILURE(renderInto(program, window, folder + "/take.png"));

    // Every file of the sequence; the folder's path is printed (spaces
    // escaped) once the last one is written.
    const std::string escaped = bundle.root() + "/My\\ Renders/\n";
    EXPECT_TRUE(e2e::waitFor([&] { return program.standardOutput().find(escaped) != std::string::npos; }, 600))
        << countFiles(folder) << " files so far";
    EXPECT_TRUE(e2e::waitFor([&] { return program.openedFolders() == folder + "/\n"; }, 60))
        << program.openedFolders();
    EXPECT_EQ(countFiles(folder), 31u);
    for (int frame = 0; frame < 31; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "take%04d.png", frame);
        EXPECT_TRUE(fs::is_regular_file(folder + "/" + name)) << name;
    }

    program.key(window, "Escape");
    EXPECT_TRUE(program.waitForExit(60));
    EXPECT_TRUE(program.exitedCleanly());
}

// A named pipe at one frame's name: the render still runs to its end with
// that frame reported, and a later "s" leaves every file it wrote as it was.
TEST(ExportEndToEnd, RenderPastAPipeEndsAndALaterSaveLeavesItsFiles) {
    TempBundle bundle;
    const std::string folder = bundle.root() + "/out";
    fs::create_directories(folder);
    const std::string pipe = folder + "/take0005.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    writeShortIntervals(bundle);
    e2e::Program program(bundle);
    const std::string window = program.waitForMainWindow();
    ASSERT_FALSE(window.empty()) << program.standardError();
    ASSERT_NO_FATAL_FAILURE(renderInto(program, window, folder + "/take.png"));

    ASSERT_TRUE(e2e::waitFor([&] { return program.standardOutput().find(folder + "/\n") != std::string::npos; }, 600))
        << countFiles(folder) << " files so far; " << program.standardError();
    const std::string err = program.standardError();
    EXPECT_NE(err.find("could not write file: " + pipe + " (not a regular file)\n"), std::string::npos) << err;
    EXPECT_NE(err.find("could not write 1 frame\n"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_fifo(pipe));

    std::vector<std::pair<std::string, std::string>> rendered;
    for (int frame = 0; frame < 31; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "take%04d.png", frame);
        if (frame != 5) {
            rendered.emplace_back(name, TempBundle::readFile(folder + "/" + name));
        }
    }

    program.key(window, "s");
    EXPECT_TRUE(e2e::waitFor([&] { return fs::exists(bundle.dataFile("0000.png")); }, 60))
        << program.standardOutput();
    EXPECT_EQ(countFiles(folder), 31u);
    for (const auto& [name, bytes] : rendered) {
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(TempBundle::readFile(folder + "/" + name), bytes) << name;
    }

    program.key(window, "Escape");
    EXPECT_TRUE(program.waitForExit(60));
    EXPECT_TRUE(program.exitedCleanly());
}

}  // namespace
