// What the settings file does with files a hand edit, another user or a
// killed process left behind: values stay what they were, a file the user
// may not write is never replaced, permissions, owner, group and links are
// kept, and an interrupted save leaves the old or the new file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "LogCapture.h"
#include <Poco/SAX/SAXException.h>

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

// The file's access control list in its long text form; empty without one.
std::string aclOf(const std::string& path) {
    acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl) return std::string();
    char* text = ::acl_to_text(acl, nullptr);
    std::string out = text ? text : "";
    ::acl_free(text);
    ::acl_free(acl);
    return out;
}

bool setAcl(const std::string& path, const std::string& shortText) {
    acl_t acl = ::acl_from_text(shortText.c_str());
    if (!acl) return false;
    const bool set = ::acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0;
    ::acl_free(acl);
    return set;
}

std::string attributeOf(const std::string& path, const std::string& name) {
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(n));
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

// Each limit holds on what a load reads, however the bytes are arranged: the
// quick scan refuses what it finds, and the parser refuses the same on its
// own, so that nothing the scan misreads gets past the limits.
TEST(SettingsFileSafety, LimitsHoldWhateverTheBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::string breach;
    };
    const std::string deep = "<group>" + repeat("<a>", 255) + repeat("</a>", 255) + "</group>";
    const std::string tooDeep = "<group>\n" + repeat("<a>", 256) + repeat("</a>", 256) + "</group>";
    const std::string tooDeepAt = "Nested deeper than 256 levels in line 2 column 765";
    // Element "e" gets a hundred empty attributes from the document type,
    // each with a name of a hundred bytes and more, so that a few elements
    // reach the size limit.
    auto defaults = [] {
        std::string list;
        for (int i = 0; i < 100; ++i) list += " " + std::string(100, 'a') + std::to_string(i) + " CDATA \"\"";
        return "<!DOCTYPE group [<!ATTLIST e" + list + ">]>\n";
    };
    // One more name a line, every other one an attribute of "e": with
    // "group" and "e", `count` + 2 distinct names.
    auto distinctNames = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += i % 2 ? "\n<e a" + std::to_string(i) + "=\"\"/>" : "\n<e" + std::to_string(i) + "/>";
        }
        return text;
    };
    const Case cases[] = {
        {"256 levels", deep, ""},
        {"257 levels", tooDeep, tooDeepAt},
        {"empty elements add no level", "<group>" + repeat("<a/>", 1000) + "</group>", ""},
        {"markup inside comments, CDATA, instructions and attributes",
         "<group a=\"b>b>\" b='>'><!--" + repeat("<a>", 300) + "--><![CDATA[" + repeat("<a>", 300) + "]]><?p " +
             repeat("<a>", 300) + "?></group>",
         ""},
        {"document type without entities", "<!DOCTYPE group [<!ELEMENT group ANY>]><group/>", ""},
        {"quoted default holding brackets", "<!DOCTYPE group [<!ATTLIST group a CDATA \"]>\">]><group/>", ""},
        {"entity declaration", "<!DOCTYPE group [\n<!ENTITY e \"<a>\">]><group/>",
         "Entity declarations are not supported in line 2 column 0"},
        {"bracket in an instruction of the document type", "<!DOCTYPE group [<?a [ ?>]>" + tooDeep, tooDeepAt},
        {"quote in a comment of the document type", "<!DOCTYPE group [<!-- \" -->]>" + tooDeep, tooDeepAt},
        {"entity declaration between quotes in instructions",
         "<!DOCTYPE group [<?x ' ?><!ENTITY e \"<a>\"><?x ' ?>]><group>&e;</group>",
         "Entity declarations are not supported in line 1 column 25"},
        {"parameter entity reference", "<!DOCTYPE group [%p;]><group/>",
         "Document type not supported in line 1 column 17"},
        {"unclosed document type", "<!DOCTYPE group [<!ELEMENT group ANY>" + tooDeep,
         "Document type not supported in line 1 column 37"},
        {"entity an external document type would declare",
         "<!DOCTYPE group SYSTEM \"group.dtd\">\n<group>&e;</group>", "Undefined entity \"e\" in line 2 column 7"},
        {"the same in an attribute", "<!DOCTYPE group SYSTEM \"group.dtd\">\n<group a=\"before&e;after\"/>",
         "Undefined entity \"e\" in line 2 column 16"},
        {"the same in an attribute, public identifier",
         "<!DOCTYPE group PUBLIC \"-//x//y\" \"group.dtd\">\n<group>\n\t<Extra a='x' b='&e;'>x</Extra></group>",
         "Undefined entity \"e\" in line 3 column 17"},
        {"the same after UTF-8 text, the tag over two lines",
         "<!DOCTYPE group SYSTEM \"g\">\r\n<group>\xc3\xa9\xe2\x82\xac<Name a='\xc3\xa9'\r\n  b=\"&e;\"/></group>",
         "Undefined entity \"e\" in line 3 column 5"},
        {"the same after a byte-order mark", "\xEF\xBB\xBF<!DOCTYPE group SYSTEM \"g\"><group a=\"&e;\"/>",
         "Undefined entity \"e\" in line 1 column 38"},
        {"the same in a single-byte encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE group SYSTEM \"g\">\n<group>\xe9\xe9<Name "
         "a=\"&e;\"/></group>",
         "Undefined entity \"e\" in line 3 column 18"},
        {"predefined and character references in attributes",
         "<!DOCTYPE group SYSTEM \"g\">\n<group a=\"&amp;&lt;&gt;&#38;&#x26;&quot;'\" b='&apos;\"'/>", ""},
        {"entity in a default of the document type",
         "<!DOCTYPE group SYSTEM \"g\" [<!ATTLIST group a CDATA \"x&e;\">]><group/>",
         "Document type default refers to undefined entity \"e\" in line 1 column 54"},
        {"default attributes beyond the size limit", defaults() + "<group>\n" + repeat("<e/>", 20000) + "</group>",
         "Larger than 1048576 bytes with the default attributes of its document type in line 3 column 392"},
        {"default attributes within it", defaults() + "<group>\n" + repeat("<e/>", 90) + "</group>", ""},
        {"4096 distinct names", "<group>" + distinctNames(4094) + "\n</group>", ""},
        {"4097 distinct names", "<group>" + distinctNames(4095) + "\n</group>",
         "More than 4096 distinct element and attribute names in line 4096 column 0"},
        {"one byte more than 1 MiB", std::string(kSettingsMaxBytes + 1, ' '),
         "Larger than 1048576 bytes (1048577 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ofXml xml;
        LogCapture log;
        EXPECT_EQ(xml.loadFromBuffer(c.text), c.breach.empty());
        EXPECT_EQ(log.contains("ofXml", "parse error: " + c.breach), !c.breach.empty());
        // The parser alone, as though the scan had let the text through.
        if (c.breach.empty() || c.text.size() > kSettingsMaxBytes) continue;
        const std::string reason = c.breach.substr(0, c.breach.find(" in line"));
        try {
            Poco::XML::AutoPtr<Poco::XML::Document> parsed = parseSettingsText(c.text);
            if (reason.rfind("Document type", 0) != 0) ADD_FAILURE() << "parsed";
        } catch (const Poco::XML::SAXParseException& e) {
            if (reason.rfind("Document type", 0) != 0) {
                EXPECT_EQ(e.message().rfind(reason, 0), 0u) << e.message();
            }
        }
    }
    // Entities that expand beyond the size limit stop the parser too.
    std::string entities = "<!ENTITY a \"" + std::string(60, 'a') + "\">";
    for (char name = 'b'; name <= 'h'; ++name) {
        entities += std::string("<!ENTITY ") + name + " \"" + repeat(std::string("&") + char(name - 1) + ";", 6) + "\">";
    }
    ofXml xml;
    LogCapture log;
    EXPECT_FALSE(xml.loadFromBuffer("<!DOCTYPE group [<?x ' ?>" + entities + "<?x ' ?>]><group>&h;</group>"));
}

// Each row prepares the data folder as root, then a panel load and save run
// as nobody (or as root, where the row says so); the row says what that
// save answers and what is on disk after. A file written in place when its
// folder takes no new file keeps its copy of the old text in the user's
// state folder while it is written; without one it is not written at all.
TEST(SettingsFileSafety, SavesAsAnUnprivilegedUserKeepWhatTheFileIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user and to drop to nobody";
    const std::string valid = "<group>\n\t<Name>Old</Name>\n</group>\n";
    const std::string acl = "u::rw-,u:daemon:rw-,g::r--,m::rw-,o::---";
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
        std::string acl = "";        // an access control list the file carries
        std::string attribute = "";  // an extended attribute the file carries
        bool stateFolder = true;     // the user has a state folder to write
        bool asRoot = false;
    };
    const Case cases[] = {
        {"read-only file", valid, 0444, true, 65534, false, false, "Permission denied", true},
        {"unreadable file", valid, 0000, true, 65534, false, false, "Permission denied", true},
        {"write-only unparsable file", "<group>", 0200, true, 65534, false, false,
         "it could not be read (Permission denied) and could not be kept (Permission denied)", true},
        {"folder closed, file writable", valid, 0644, false, 65534, false, true, "", true},
        {"folder closed, no state folder", valid, 0644, false, 65534, false, false,
         "no copy of it could be kept while it is written in place (Permission denied)", true, "", "", false},
        {"folder closed, unparsable file", "<group>", 0644, false, 65534, false, false,
         "it could not be read (No element found in line 1 column 7) and could not be kept (Permission denied)",
         true},
        {"hard link", valid, 0664, true, 65534, true, true, "", true},
        {"group the user is not in", valid, 0640, true, 100, false, true, "", true},
        {"own file, unusual mode", valid, 0604, true, 65534, false, true, "", false},
        {"access control list and attribute", valid, 0640, true, 65534, false, true, "", false, acl, "user.note"},
        {"access control list and attribute, as root", valid, 0640, true, 65534, false, true, "", false, acl,
         "user.note", true, true},
        {"attribute the user cannot set", valid, 0644, true, 65534, false, true, "", true, "", "security.quorlex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempBundle bundle(false);
        const std::string folder = bundle.dataDir();
        const std::string path = bundle.dataFile("settings.xml");
        const std::string state = bundle.root() + "/state";
        for (const std::string& dir : {bundle.root(), bundle.root() + "/Resources", folder}) ::chmod(dir.c_str(), 0755);
        fs::create_directory(state);
        ASSERT_EQ(::chown(state.c_str(), 65534, 65534), 0);
        TempBundle::writeFile(path, c.bytes);
        ASSERT_EQ(::chown(folder.c_str(), c.folderWritable ? 65534 : 0, 0), 0);
        ASSERT_EQ(::chown(path.c_str(), 65534, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.hardLink) fs::create_hard_link(path, bundle.dataFile("preset.xml"));
        if (!c.acl.empty()) {
            ASSERT_TRUE(setAcl(path, c.acl));
        }
        if (!c.attribute.empty()) {
            ASSERT_EQ(::setxattr(path.c_str(), c.attribute.c_str(), "kept", 4, 0), 0);
        }
        const struct stat before = statOf(path);
        const std::string aclBefore = aclOf(path);

        auto work = [&] {
            ::setenv("XDG_STATE_HOME", c.stateFolder ? state.c_str() : "/proc/none", 1);
            LogCapture quiet;
            PanelParameters panel;
            ofXml xml;
            panelLoad(xml, panel, path);
            panel.name = "New";
            xml.load(path);
            xml.serialize(panel.group);
            const bool saved = xml.save(path);
            ::unsetenv("XDG_STATE_HOME");
            return std::string(saved ? "saved" : "not saved") + "|" + xml.saveProblem();
        };
        const std::string answer = c.asRoot ? work() : asNobody(work);
        ASSERT_FALSE(answer.empty()) << "could not run as nobody";
        EXPECT_EQ(answer, std::string(c.saved ? "saved" : "not saved") + "|" + c.problem);

        const struct stat after = statOf(path);
        EXPECT_EQ(after.st_ino == before.st_ino, c.sameInode);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(aclOf(path), aclBefore);
        if (!c.attribute.empty()) {
            EXPECT_EQ(attributeOf(path, c.attribute), "kept");
        }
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
        // No copy of the old text is left once the save is over.
        if (fs::exists(state + "/quorlex")) {
            EXPECT_EQ(entries(state + "/quorlex"), std::vector<std::string>{});
        }
    }
}

// A save killed at a random moment leaves the old or the new file, never a
// part of one, once the next start has run: the rename route never tears,
// and the in-place routes (a hard link, a group the user is not in, a
// folder that takes no new file) keep a copy of the old text that the next
// load puts back. Temporary files and copies are gone after the next save.
TEST(SettingsFileSafety, SaveKilledAtAnyMomentLeavesAWholeFile) {
    struct Case {
        const char* name;
        int kills;
        std::size_t bytes;  // about the size of each of the two texts
        bool asNobody;  // the killed saves run as nobody
        bool hardLink;
        gid_t group;
        bool folderWritable;
        bool inPlace;
    };
    const Case cases[] = {
        {"new file and rename", 200, 20000, false, false, 0, true, false},
        // About 900 KB, so that a save in place spans many writes.
        {"hard link", 40, 900000, false, true, 0, true, true},
        {"group the user is not in", 40, 900000, true, false, 100, true, true},
        {"folder that takes no new file", 40, 900000, true, false, 65534, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asNobody && ::geteuid() != 0) continue;
        ofXml first;
        first.addChild("group");
        first.addChild("Name");
        first.setValue("Name", std::string(c.bytes - 20000, 'f'));
        ofXml second;
        second.addChild("group");
        second.addChild("Name");
        second.setValue("Name", std::string(c.bytes, 's'));
        const std::string texts[] = {first.toString(), second.toString()};
        TempBundle bundle(false);
        const std::string folder = bundle.dataDir();
        const std::string path = bundle.dataFile("settings.xml");
        const std::string state = bundle.root() + "/state";
        fs::create_directory(state);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        ASSERT_TRUE(first.save(path));
        if (c.hardLink) fs::create_hard_link(path, bundle.dataFile("preset.xml"));
        if (c.asNobody) {
            for (const std::string& dir : {bundle.root(), bundle.root() + "/Resources", folder}) {
                ::chmod(dir.c_str(), 0755);
            }
            ASSERT_EQ(::chown(state.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown(folder.c_str(), c.folderWritable ? 65534 : 0, 0), 0);
            ASSERT_EQ(::chown(path.c_str(), 65534, c.group), 0);
            ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
        }
        const std::string copies = c.folderWritable ? folder : state + "/quorlex";
        const std::vector<std::string> settled =
            c.hardLink ? std::vector<std::string>{"preset.xml", "settings.xml"} : std::vector<std::string>{"settings.xml"};

        // About how long one save takes here, to spread the kills over it.
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i) second.save(path);
        const auto perSave = (std::chrono::steady_clock::now() - t0) / 5;
        const long spread = std::max<long>(
            50, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(perSave).count() * 3));

        std::mt19937 random(11);
        int killedMidway = 0;
        // On a loaded machine a child may be killed before its first save
        // starts; it goes on until some kills have landed inside a save.
        for (int iteration = 0; iteration < c.kills || (killedMidway == 0 && iteration < 10 * c.kills);
             ++iteration) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(ready[0]);
                if (c.asNobody && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                   ::setresuid(65534, 65534, 65534) != 0)) {
                    ::_exit(1);
                }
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

            const bool leftBehind = entries(folder) != settled || (fs::exists(copies) && copies != folder &&
                                                                   !entries(copies).empty());
            if (leftBehind) ++killedMidway;
            {
                // The next start.
                LogCapture quiet;
                ofXml next;
                next.load(path);
            }
            const std::string now = TempBundle::readFile(path);
            ASSERT_TRUE(now == texts[0] || now == texts[1]) << "iteration " << iteration << ": " << now.size() << " bytes";
            if (c.hardLink) {
                ASSERT_EQ(TempBundle::readFile(bundle.dataFile("preset.xml")), now);
            }
            ASSERT_TRUE(first.save(path));
            ASSERT_EQ(entries(folder), settled) << "iteration " << iteration;
        }
        ::unsetenv("XDG_STATE_HOME");
        // The kills did land inside saves, or the test shows nothing.
        EXPECT_GT(killedMidway, 0);
    }
}
