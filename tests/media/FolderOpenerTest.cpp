/*
 * Checks how ofOpenFolder opens a folder in three ways. First, the argument vector it builds.
 * Second, the hook that replaces opening. Third, a real start of a fake xdg-open found through
 * PATH, with folder names full of shell characters. The last test then checks that the process
 * left no "pwned" file and was collected rather than left as a zombie.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <vector>

#include "PollUntil.h"
#include "TempBundle.h"
#include "ofFolderOpener.h"

namespace {

// Folder names a shell would split, expand or run.
const std::vector<std::string> kAwkwardFolders = {
    "/tmp/My Renders/",
    "/tmp/it's \"here\"/",
    "/tmp/$HOME $(touch pwned)/",
    "/tmp/a; touch pwned; b/",
    "/tmp/`id` & | > < * ?/",
};

// Children of this process that have exited but were never collected.
int zombieChildren() {
    // The command name in /proc/<pid>/stat sits in parentheses and may contain spaces or ')', so
    // fields are read after the last ')': the state comes first, then the parent pid. Entries with
    // no readable stat file are skipped.
    int zombies = 0;
    const std::string self = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::string state, ppid;
        std::istringstream rest(line.substr(close + 1));
        rest >> state >> ppid;
        if (ppid == self && state == "Z") ++zombies;
    }
    closedir(proc);
    return zombies;
}

// Polls every 20 ms for up to 10 s.
template <typename Pred>
bool waitFor(Pred pred) {
    return pollUntil(pred, std::chrono::milliseconds(10000), std::chrono::milliseconds(20));
}

// Puts front first on PATH for its lifetime and restores the old PATH, or unsets it if there was
// none.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& front) {
        const char* old = std::getenv("PATH");
        had_ = old != nullptr;
        if (had_) old_ = old;
        // With no PATH set, old_ is empty and PATH becomes "front:".
        setenv("PATH", (front + ":" + old_).c_str(), 1);
    }
    ~ScopedPath() {
        if (had_) setenv("PATH", old_.c_str(), 1);
        else unsetenv("PATH");
    }

private:
    bool had_ = false;
    std::string old_;
};

}  // namespace

// An empty folder yields no arguments at all.
TEST(FolderOpener, ArgumentsKeepTheFolderWhole) {
    for (const auto& folder : kAwkwardFolders) {
        EXPECT_EQ(ofOpenFolderArguments(folder), (std::vector<std::string>{"xdg-open", folder})) << folder;
    }
    EXPECT_TRUE(ofOpenFolderArguments("").empty());
}

// The hook gets the folder exactly as given, and an empty folder never reaches it. The hook is
// cleared before checking so later tests start the real opener.
TEST(FolderOpener, HookReceivesTheFolderAndEmptyOpensNothing) {
    std::vector<std::string> opened;
    ofSetOpenFolderHook([&](const std::string& folder) { opened.push_back(folder); });
    ofOpenFolder("/tmp/My Renders; rm -rf x/");
    ofOpenFolder("");
    ofSetOpenFolderHook(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"/tmp/My Renders; rm -rf x/"}));
}

// A stand-in xdg-open found through PATH records its arguments, one per
// line. Shell expansion or splitting would show as extra or changed lines,
// and a command smuggled in the name would leave a "pwned" file behind.
TEST(FolderOpener, StartsXdgOpenWithOneArgumentNoShellAndLeavesNoZombie) {
    TempBundle dir(false);
    const std::string bin = dir.root() + "/bin";
    const std::string script = bin + "/xdg-open";
    // The script writes to a .tmp file and renames it, so the log appears whole and waitFor never
    // reads half a file. Each argument goes on its own line after its count.
    TempBundle::writeFile(script,
                          "#!/bin/sh\n"
                          "out=\"$QUORLEX_OPENER_LOG\"\n"
                          "{ echo \"argc=$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.tmp\"\n"
                          "mv \"$out.tmp\" \"$out\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // A relative "touch pwned" would create the file here; the test returns to "/" at the end.
    ASSERT_EQ(chdir(dir.root().c_str()), 0);  // where a smuggled "touch pwned" would land
    ScopedPath path(bin);

    int n = 0;
    for (const auto& folder : kAwkwardFolders) {
        const std::string log = dir.root() + "/args" + std::to_string(n++) + ".txt";
        // Each folder gets its own log name, so a file from an earlier folder cannot satisfy the
        // wait.
        setenv("QUORLEX_OPENER_LOG", log.c_str(), 1);
        ofOpenFolder(folder);
        ASSERT_TRUE(waitFor([&] { return access(log.c_str(), F_OK) == 0; })) << folder;
        EXPECT_EQ(TempBundle::readFile(log), "argc=1\n" + folder + "\n");
    }
    unsetenv("QUORLEX_OPENER_LOG");
    EXPECT_NE(access((dir.root() + "/pwned").c_str(), F_OK), 0);
    // The opener's child must be collected after it exits, so the count of zombie children drops
    // to 0.
    EXPECT_TRUE(waitFor([] { return zombieChildren() == 0; }));
    ASSERT_EQ(chdir("/"), 0);
}
