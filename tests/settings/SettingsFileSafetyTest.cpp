// What the settings file does with files a hand edit, another user or a
// killed process left behind: values stay what they were, a file the user
// may not write is never replaced, permissions, owner, group and links are
// kept, and an interrupted save leaves the old or the new file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "LogCapture.h"
#include "PanelParameters.h"
#include "RunAsNobody.h"
#include "SettingsTextLimits.h"
#include "TempBundle.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

// Loading and saving with nothing changed reaches a fixed point by the second
// save, and the value never gains the writer's layout or repeated text; a
// changed value is stored whole and stays so.
TEST(SettingsFileSafety, ValuesAreStableAcrossRunsWhateverSurroundsThem) {
    struct Case {
        const char* name;
        std::string file;
        std::string value;    // what the load gives
        std::string changed;  // set before the second save ("" keeps it)
    };
    const Case cases[] = {
        {"comment before the text", "<group>\n\t<Name><!-- stage name -->Bob</Name>\n</group>\n", "Bob", ""},
        {"comment before the text, changed", "<group>\n\t<Name><!-- stage name -->Bob</Name>\n</group>\n", "Bob",
         "Alice"},
        {"comment after the text", "<group><Name>Bob<!-- x --></Name></group>", "Bob", "Alice"},
        {"processing instruction", "<group><Name><?note x?>Bob</Name></group>", "Bob", "Alice"},
        {"CDATA section", "<group><Name><![CDATA[Bob & <co>]]></Name></group>", "Bob & <co>", "Alice"},
        {"element inside the value", "<group><Name><b>Bob</b></Name></group>", "Bob", "Alice"},
        {"text around a comment", "<group><Name>Bob <!--c--> Smith</Name></group>", "Bob  Smith", "Alice"},
        {"comment holding only a comment", "<group><Name><!--c--></Name></group>", "", "Alice"},
        {"comments around the element", "<!--a--><group><!--b--><Name>Bob</Name><!--c--></group>", "Bob", "Alice"},
        {"white space only", "<group><Name> </Name></group>", " ", "Alice"},
        {"line breaks in the value", "<group><Name>\n\tBob\n</Name></group>", "\n\tBob\n", ""},
        {"default namespace", "<group xmlns=\"urn:x\"><Name>Bob</Name></group>", "Bob", "Alice"},
        {"undeclared prefix", "<group><x:Name>1</x:Name><Name>Bob</Name></group>", "Bob", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempBundle bundle(false);
        const std::string path = bundle.dataFile("settings.xml");
        TempBundle::writeFile(path, c.file);
        std::vector<std::string> saves;
        for (int run = 0; run < 4; ++run) {
            LogCapture quiet;
            PanelParameters panel;
            panel.fps = 30;
            ofXml xml;
            panelLoad(xml, panel, path);
            const std::string expected = run < 2 || c.changed.empty() ? c.value : c.changed;
            EXPECT_EQ(panel.name.get(), expected) << "run " << run;
            if (run == 1 && !c.changed.empty()) panel.name = c.changed;
            panelSave(xml, panel, path);
            saves.push_back(TempBundle::readFile(path));
        }
        EXPECT_EQ(saves[3], saves[2]);
        if (c.changed.empty()) {
            EXPECT_EQ(saves[2], saves[1]);
        }
        EXPECT_EQ(saves[3].find("ns1"), std::string::npos);
    }
}

TEST(SettingsFileSafety, DefaultNamespaceKeepsTheElementNames) {
    TempBundle bundle(false);
    const std::string path = bundle.dataFile("settings.xml");
    TempBundle::writeFile(path, "<group xmlns=\"urn:x\">\n\t<FPS>30</FPS>\n\t<Name>Bob</Name>\n</group>\n");
    PanelParameters panel;
    panel.fps = 30;
    ofXml xml;
    LogCapture quiet;
    panelLoad(xml, panel, path);
    EXPECT_EQ(panel.name.get(), "Bob");
    panelSave(xml, panel, path);
    EXPECT_EQ(TempBundle::readFile(path).find("<group xmlns=\"urn:x\">\n\t<FPS>30</FPS>\n\t<Name>Bob</Name>\n<group/>\n"),
              0u);
}

TEST(SettingsFileSafety, LimitsAreFoundInTheRawBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::string breach;
    };
    const std::string deep = "<group>" + repeat("<a>", 255) + repeat("</a>", 255) + "</group>";
    const std::string tooDeep = "<group>\n" + repeat("<a>", 256) + repeat("</a>", 256) + "</group>";
    const Case cases[] = {
        {"256 levels", deep, ""},
        {"257 levels", tooDeep, "Nested deeper than 256 levels in line 2 column 765"},
        {"empty elements add no level", "<group>" + repeat("<a/>", 1000) + "</group>", ""},
        {"markup inside comments, CDATA, instructions and attributes",
         "<group a=\"<b><b>\" b='>'><!--" + repeat("<a>", 300) + "--><![CDATA[" + repeat("<a>", 300) + "]]><?p " +
             repeat("<a>", 300) + "?></group>",
         ""},
        {"document type without entities", "<!DOCTYPE group [<!ELEMENT group ANY>]><group/>", ""},
        {"entity declaration", "<!DOCTYPE group [\n<!ENTITY e \"<a>\">]><group/>",
         "Entity declarations are not supported in line 2 column 0"},
        {"one byte more than 1 MiB", std::string(kSettingsMaxBytes + 1, ' '),
         "Larger than 1048576 bytes (1048577 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(settingsTextLimitBreach(c.text), c.breach) << c.name;
}

// Each row prepares the data folder as root, then a panel load and save run
// as nobody; the row says what that save answers and what is on disk after.
TEST(SettingsFileSafety, SavesAsAnUnprivilegedUserKeepWhatTheFileIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user and to drop to nobody";
    const std::string valid = "<group>\n\t<Name>Old</Name>\n</group>\n";
    struct Case {
        const char* name;
        std::string bytes;
        mode_t mode;
        bool folderWritable;
        gid_t group;  // 65534 is nobody's own
        bool hardLink;
        bool saved;
        std::string problem;  // the save's reason, "" when it wrote
        bool sameInode;       // written in place
    };
    const Case cases[] = {
        {"read-only file", valid, 0444, true, 65534, false, false, "Permission denied", true},
        {"unreadable file", valid, 0000, true, 65534, false, false, "Permission denied", true},
        {"write-only unparsable file", "<group>", 0200, true, 65534, false, false,
         "it could not be read (Permission denied) and could not be kept (Permission denied)", true},
        {"folder closed, file writable", valid, 0644, false, 65534, false, true, "", true},
        {"folder closed, unparsable file", "<group>", 0644, false, 65534, false, false,
         "it could not be read (No element found in line 1 column 7) and could not be kept (Permission denied)",
         true},
        {"hard link", valid, 0664, true, 65534, true, true, "", true},
        {"group the user is not in", valid, 0640, true, 100, false, true, "", true},
        {"own file, unusual mode", valid, 0604, true, 65534, false, true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempBundle bundle(false);
        const std::string folder = bundle.dataDir();
        const std::string path = bundle.dataFile("settings.xml");
        for (const std::string& dir : {bundle.root(), bundle.root() + "/Resources", folder}) ::chmod(dir.c_str(), 0755);
        TempBundle::writeFile(path, c.bytes);
        ASSERT_EQ(::chown(folder.c_str(), c.folderWritable ? 65534 : 0, 0), 0);
        ASSERT_EQ(::chown(path.c_str(), 65534, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.hardLink) fs::create_hard_link(path, bundle.dataFile("preset.xml"));
        const struct stat before = statOf(path);

        const std::string answer = asNobody([&] {
            LogCapture quiet;
            PanelParameters panel;
            ofXml xml;
            panelLoad(xml, panel, path);
            panel.name = "New";
            xml.load(path);
            xml.serialize(panel.group);
            const bool saved = xml.save(path);
            return std::string(saved ? "saved" : "not saved") + "|" + xml.saveProblem();
        });
        ASSERT_FALSE(answer.empty()) << "could not run as nobody";
        EXPECT_EQ(answer, std::string(c.saved ? "saved" : "not saved") + "|" + c.problem);

        const struct stat after = statOf(path);
        EXPECT_EQ(after.st_ino == before.st_ino, c.sameInode);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        const std::string now = TempBundle::readFile(path);
        if (c.saved) {
            EXPECT_NE(now.find("<Name>New</Name>"), std::string::npos);
        } else {
            EXPECT_EQ(now, c.bytes);
        }
        if (c.hardLink) {
            EXPECT_EQ(TempBundle::readFile(bundle.dataFile("preset.xml")), now);
        }
        std::vector<std::string> expected{"settings.xml"};
        if (c.hardLink) expected.insert(expected.begin(), "preset.xml");
        EXPECT_EQ(entries(folder), expected);
    }
}

// A save killed at a random moment leaves the old or the new file, never a
// part of one; the temporary files it may leave are gone after the next save.
TEST(SettingsFileSafety, SaveKilledAtAnyMomentLeavesAWholeFile) {
    TempBundle bundle(false);
    const std::string path = bundle.dataFile("settings.xml");
    ofXml first;
    first.addChild("group");
    first.addChild("Name");
    first.setValue("Name", "first");
    ofXml second;
    second.addChild("group");
    second.addChild("Name");
    second.setValue("Name", std::string(20000, 's'));
    ASSERT_TRUE(first.save(path));
    const std::string texts[] = {first.toString(), second.toString()};

    // About how long one save takes here, to spread the kills over it.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) second.save(path);
    const auto perSave = (std::chrono::steady_clock::now() - t0) / 20;
    const long spread = std::max<long>(
        50, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(perSave).count() * 3));

    std::mt19937 random(11);
    int killedMidway = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            (void)!::write(ready[1], "r", 1);
            for (int k = 0;; ++k) (k % 2 ? first : second).save(path);
        }
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(random() % spread));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const std::string now = TempBundle::readFile(path);
        ASSERT_TRUE(now == texts[0] || now == texts[1]) << "iteration " << iteration << ": " << now.size() << " bytes";
        if (entries(bundle.dataDir()).size() > 1) ++killedMidway;
        ASSERT_TRUE(first.save(path));
        ASSERT_EQ(entries(bundle.dataDir()), std::vector<std::string>{"settings.xml"}) << "iteration " << iteration;
    }
    // The kills did land inside saves, or the test shows nothing.
    EXPECT_GT(killedMidway, 0);
}
