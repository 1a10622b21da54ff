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
#include "SettingsSaveCopy.h"
#include "SettingsSteps.h"
#include "SettingsTextLimits.h"
#include "TempBundle.h"
#include "ofFileUtils.h"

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

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// The program's working folder and data folder while it lives: the bundle's
// bin folder, and "../Resources/data/" from there, so that the settings file
// is reached by the relative path the program itself uses.
class InProgramFolder {
public:
    explicit InProgramFolder(const TempBundle& bundle) : root_(ofGetDataPathRoot()) {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) cwd_ = cwd;
        if (::chdir(bundle.binDir().c_str()) != 0) ADD_FAILURE() << "chdir";
        ofSetDataPathRoot("../Resources/data/");
    }
    ~InProgramFolder() {
        ofSetDataPathRoot(root_);
        if (!cwd_.empty()) (void)!::chdir(cwd_.c_str());
    }
    InProgramFolder(const InProgramFolder&) = delete;
    InProgramFolder& operator=(const InProgramFolder&) = delete;

    // The settings file's name as the program hands it to a load or a save.
    static std::string settingsPath() { return ofToDataPath("settings.xml"); }

private:
    std::string root_;
    std::string cwd_;
};

// The copy that an in-place save of the file at `path` from `oldText` to
// `newText` keeps.
std::string saveCopyFor(const std::string& path, const std::string& oldText, const std::string& newText) {
    SettingsSaveCopy copy;
    EXPECT_TRUE(identifySavedFile(path, copy));
    copy.oldText = oldText;
    copy.newText = newText;
    return settingsSaveCopyBytes(copy);
}

// What a save writing `newText` over `oldText` in place leaves when it is cut
// short after `written` bytes: the room for the new text is claimed first.
std::string tornText(const std::string& oldText, const std::string& newText, std::size_t written) {
    std::string torn = oldText;
    if (torn.size() < newText.size()) torn.resize(newText.size(), '\0');
    torn.replace(0, written, newText.substr(0, written));
    return torn;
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


// Each row prepares the data folder as root, then a panel load and save and
// the next start's load run as nobody (or as root, where the row says so)
// through the program's own relative path; the row says what that save
// answers, what the two loads and the save said of a save cut short, and
// what is on disk after. A file written in place when its folder takes no
// new file keeps its copy of the old text in the user's state folder while
// it is written; without one it is not written at all, and the answer says
// why each place failed.
TEST(SettingsFileSafety, SavesAsAnUnprivilegedUserKeepWhatTheFileIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user and to drop to nobody";
    const std::string valid = "<group>\n\t<Name>Old</Name>\n</group>\n";
    const std::string acl = "u::rw-,u:daemon:rw-,g::r--,m::rw-,o::---";
    const std::string earlier = "<group>\n\t<Name>Bob</Name>\n</group>\n";
    const std::string later = "<group>\n\t<Name>Alice</Name>\n</group>\n";
    const std::string torn = tornText(earlier, later, 17);
    struct Case {
        const char* name;
        std::string bytes;
        mode_t mode;
        bool folderWritable;
        gid_t group;  // 65534 is nobody's own
        bool hardLink;
        bool saved;
        std::string problem;  // the save's reason, "" when it wrote; "<root>" stands for the bundle
        bool sameInode;       // written in place
        std::string acl = "";        // an access control list the file carries
        std::string attribute = "";  // an extended attribute the file carries
        // The user's state folder: "state" one to write, "file" a file in
        // its place, "none" one that cannot be made, "unset" none named.
        std::string stateHome = "state";
        bool asRoot = false;
        bool absolutePath = false;  // the file named by its whole path
        std::function<void(const TempBundle&)> prepare = nullptr;  // more, as root, last
        std::string reports = "";   // what was said of a save cut short
        std::vector<std::string> alsoInFolder = {};
    };
    const Case cases[] = {
        {"read-only file", valid, 0444, true, 65534, false, false, "Permission denied", true},
        {"unreadable file", valid, 0000, true, 65534, false, false, "Permission denied", true},
        {"write-only unparsable file", "<group>", 0200, true, 65534, false, false,
         "it could not be read (Permission denied) and could not be kept (Permission denied)", true},
        {"folder closed, file writable", valid, 0644, false, 65534, false, true, "", true},
        {"folder closed, file writable, whole path", valid, 0644, false, 65534, false, true, "", true, "", "", "state",
         false, true},
        {"folder closed, state folder cannot be made", valid, 0644, false, 65534, false, false,
         "no copy of it could be kept while it is written in place (beside it: Permission denied; in "
         "/proc/none/quorlex: No such file or directory)",
         true, "", "", "none"},
        {"folder closed, a file in the state folder's place", valid, 0644, false, 65534, false, false,
         "no copy of it could be kept while it is written in place (beside it: Permission denied; in "
         "<root>/statefile/quorlex: Not a directory)",
         true, "", "", "file"},
        {"folder closed, no state folder named", valid, 0644, false, 65534, false, false,
         "no copy of it could be kept while it is written in place (beside it: Permission denied; no state folder "
         "(neither XDG_STATE_HOME nor HOME names one))",
         true, "", "", "unset"},
        {"folder closed, unparsable file", "<group>", 0644, false, 65534, false, false,
         "it could not be read (No element found in line 1 column 7) and could not be kept (Permission denied)",
         true},
        {"hard link", valid, 0664, true, 65534, true, true, "", true},
        {"group the user is not in", valid, 0640, true, 100, false, true, "", true},
        {"own file, unusual mode", valid, 0604, true, 65534, false, true, "", false},
        {"access control list and attribute", valid, 0640, true, 65534, false, true, "", false, acl, "user.note"},
        {"access control list and attribute, as root", valid, 0640, true, 65534, false, true, "", false, acl,
         "user.note", "state", true},
        {"attribute the user cannot set", valid, 0644, true, 65534, false, true, "", true, "", "security.quorlex"},
        // A copy planted in a shared folder by another user, made to match
        // the file exactly, still never goes into it.
        {"copy planted by another user in a shared folder", torn, 0644, false, 65534, false, true, "", false, "", "",
         "state", false, false,
         [&](const TempBundle& b) {
             ::chmod(b.dataDir().c_str(), 01777);
             TempBundle::writeFile(b.dataFile("settings.xml.saving"),
                                   saveCopyFor(b.dataFile("settings.xml"), earlier, later));
         },
         "left settings.xml.saving as it is and did not put it back: it belongs to another user",
         {"settings.xml.saving"}},
        // The copy of a save that ended, in a folder made read-only since:
        // emptied, so it never undoes the saves after it.
        {"copy that cannot be removed", later, 0644, false, 65534, false, true, "", true, "", "", "state", false, false,
         [&](const TempBundle& b) {
             const std::string copy = b.dataFile("settings.xml.saving");
             TempBundle::writeFile(copy, saveCopyFor(b.dataFile("settings.xml"), earlier, later));
             ASSERT_EQ(::chown(copy.c_str(), 65534, 65534), 0);
         },
         "could not remove settings.xml.saving, the copy an earlier save kept (Permission denied)",
         {"settings.xml.saving"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempBundle bundle(false);
        const std::string folder = bundle.dataDir();
        const std::string path = bundle.dataFile("settings.xml");
        const std::string state = bundle.root() + "/state";
        for (const std::string& dir : {bundle.root(), bundle.root() + "/Resources", folder, bundle.binDir()}) {
            ::chmod(dir.c_str(), 0755);
        }
        fs::create_directory(state);
        ASSERT_EQ(::chown(state.c_str(), 65534, 65534), 0);
        TempBundle::writeFile(bundle.root() + "/statefile", "");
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
        if (c.prepare) c.prepare(bundle);
        const struct stat before = statOf(path);
        const std::string aclBefore = aclOf(path);
        const std::string stateHome = c.stateHome == "state"  ? state
                                      : c.stateHome == "file" ? bundle.root() + "/statefile"
                                                              : "/proc/none";

        auto work = [&] {
            const char* home = std::getenv("HOME");
            const std::string savedHome = home ? home : "";
            if (c.stateHome == "unset") {
                ::unsetenv("XDG_STATE_HOME");
                ::unsetenv("HOME");
            } else {
                ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
            }
            InProgramFolder inProgram(bundle);
            const std::string name = c.absolutePath ? path : InProgramFolder::settingsPath();
            LogCapture quiet;
            std::vector<std::string> reports;
            auto note = [&](const ofXml& xml) {
                for (const std::string& line : xml.interruptedSaveReports()) {
                    if (std::find(reports.begin(), reports.end(), line) == reports.end()) reports.push_back(line);
                }
            };
            PanelParameters panel;
            ofXml xml;
            panelLoad(xml, panel, name);
            note(xml);
            panel.name = "New";
            xml.load(name);
            xml.serialize(panel.group);
            const bool saved = xml.save(name);
            note(xml);
            {
                // The next start.
                ofXml next;
                next.load(name);
                note(next);
            }
            ::unsetenv("XDG_STATE_HOME");
            if (home) ::setenv("HOME", savedHome.c_str(), 1);
            return std::string(saved ? "saved" : "not saved") + "|" + xml.saveProblem() + "|" + joined(reports);
        };
        const std::string answer = c.asRoot ? work() : asNobody(work);
        ASSERT_FALSE(answer.empty()) << "could not run as nobody";
        std::string problem = c.problem;
        if (problem.find("<root>") != std::string::npos) problem.replace(problem.find("<root>"), 6, bundle.root());
        EXPECT_EQ(answer, std::string(c.saved ? "saved" : "not saved") + "|" + problem + "|" + c.reports);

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
        expected.insert(expected.end(), c.alsoInFolder.begin(), c.alsoInFolder.end());
        EXPECT_EQ(entries(folder), expected);
        // No copy of the old text is left once the save is over.
        if (fs::exists(state + "/quorlex")) {
            EXPECT_EQ(entries(state + "/quorlex"), std::vector<std::string>{});
        }
    }
}

// A copy left beside the file is put back only over the torn text of the
// save that made it, and what it replaces is kept first; the old or the new
// text whole lets the copy go; anything else stays as it is, is said, and is
// never undone by a later start. Each row is a start, a save and a start
// after it through the program's relative path.
TEST(SettingsFileSafety, LeftoverCopyIsPutBackOnlyOverTheTornTextOfItsOwnSave) {
    const std::string earlier = "<group>\n\t<Name>Bob</Name>\n</group>\n";
    const std::string later = "<group>\n\t<Name>Alice</Name>\n</group>\n";
    const std::string hand = "<group>\n\t<Name>Fixed by hand</Name>\n</group>\n";
    const std::string left = "left settings.xml.saving as it is and did not put it back: ";
    auto copyOf = [&](const std::string& oldText, const std::string& newText) {
        return [=](const std::string& path) { return saveCopyFor(path, oldText, newText); };
    };
    struct Case {
        const char* name;
        std::string file;  // what stands in the file
        std::function<std::string(const std::string& path)> copy;  // the copy's bytes, made for the file
        std::function<void(const std::string& copy)> alter;         // then done to the copy
        std::string loaded;   // the name the first start reads
        std::string report;   // what the first start says ("" nothing)
        bool copyStays;       // the copy is there after the first start
        std::string kept = "";  // what is kept as settings.xml.broken
    };
    const Case cases[] = {
        {"torn mid-way", tornText(earlier, later, 17), copyOf(earlier, later), nullptr, "Bob",
         "a save was cut short; put back the text it was replacing from settings.xml.saving, and kept what it had "
         "written as settings.xml.broken",
         false, tornText(earlier, later, 17)},
        {"torn, new text shorter", tornText(later, earlier, 20), copyOf(later, earlier), nullptr, "Alice",
         "a save was cut short; put back the text it was replacing from settings.xml.saving, and kept what it had "
         "written as settings.xml.broken",
         false, tornText(later, earlier, 20)},
        {"new text whole", later, copyOf(earlier, later), nullptr, "Alice", "", false},
        {"old text whole", earlier, copyOf(earlier, later), nullptr, "Bob", "", false},
        {"emptied by a start that could not remove it", later, [](const std::string&) { return std::string(); },
         nullptr, "Alice", "", false},
        {"fixed by hand", hand, copyOf(earlier, later), nullptr, "Fixed by hand",
         "did not put back settings.xml.saving: the file was changed since the copy was made; kept the copy as "
         "settings.xml.saving.1",
         false},
        {"replaced since, with the same torn bytes", tornText(earlier, later, 17), copyOf(earlier, later),
         [](const std::string& copy) {
             const std::string path = copy.substr(0, copy.size() - 7);
             const std::string bytes = TempBundle::readFile(path);
             fs::remove(path);
             TempBundle::writeFile(path, bytes);
         },
         "Alb",
         "did not put back settings.xml.saving: the file was replaced since the copy was made; kept the copy as "
         "settings.xml.saving.1",
         false},
        // Removed to start afresh: the fresh file a save makes stays.
        {"removed since", earlier, copyOf(earlier, later),
         [](const std::string& copy) { fs::remove(copy.substr(0, copy.size() - 7)); }, "Orvek Manstrel",
         "did not put back settings.xml.saving: the file was removed since the copy was made; kept the copy as "
         "settings.xml.saving.1",
         false},
        {"a settings text in the copy's place", tornText(earlier, later, 17),
         [&](const std::string&) { return earlier; }, nullptr, "Alb",
         left + "it is not a whole copy as this program makes them", true},
        {"copy one byte short", tornText(earlier, later, 17), copyOf(earlier, later),
         [](const std::string& copy) { fs::resize_file(copy, fs::file_size(copy) - 1); }, "Alb",
         left + "it is not a whole copy as this program makes them", true},
        {"copy with a changed byte", tornText(earlier, later, 17),
         [&](const std::string& path) {
             std::string bytes = saveCopyFor(path, earlier, later);
             bytes[bytes.size() - later.size() - 10] = 'X';
             return bytes;
         },
         nullptr, "Alb", left + "it is not a whole copy as this program makes them", true},
        {"copy with another link", tornText(earlier, later, 17), copyOf(earlier, later),
         [](const std::string& copy) { fs::create_hard_link(copy, copy + "-link"); }, "Alb",
         left + "it has other links", true},
        {"link in the copy's place", tornText(earlier, later, 17), copyOf(earlier, later),
         [](const std::string& copy) {
             fs::rename(copy, copy + "-real");
             fs::create_symlink(fs::path(copy).filename().string() + "-real", copy);
         },
         "Alb", left + "it is not a regular file", true},
        {"copy of another user", tornText(earlier, later, 17), copyOf(earlier, later),
         [](const std::string& copy) { ASSERT_EQ(::chown(copy.c_str(), 65534, 65534), 0); }, "Alb",
         left + "it belongs to another user", true},
        {"20 MB copy", earlier, copyOf(earlier, later),
         [](const std::string& copy) { fs::resize_file(copy, 20 << 20); }, "Bob",
         left + "it is larger than " + std::to_string(settingsSaveCopyMaxBytes()) + " bytes", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "copy of another user" && ::geteuid() != 0) continue;
        TempBundle bundle(false);
        const std::string path = bundle.dataFile("settings.xml");
        const std::string copy = path + ".saving";
        TempBundle::writeFile(path, c.file);
        TempBundle::writeFile(copy, c.copy(path));
        if (c.alter) c.alter(copy);
        InProgramFolder inProgram(bundle);
        LogCapture quiet;
        PanelParameters panel;
        ofXml xml;
        panelLoad(xml, panel, InProgramFolder::settingsPath());
        EXPECT_EQ(panel.name.get(), c.loaded);
        EXPECT_EQ(joined(xml.interruptedSaveReports()), c.report);
        EXPECT_EQ(fs::exists(fs::symlink_status(copy)), c.copyStays);
        if (c.report.find("kept the copy as") != std::string::npos) {
            // Set aside whole, the earlier text in it.
            SettingsSaveCopy aside;
            EXPECT_TRUE(parseSettingsSaveCopy(TempBundle::readFile(copy + ".1"), aside));
            EXPECT_EQ(aside.oldText, earlier);
        }
        if (!c.kept.empty()) {
            EXPECT_EQ(TempBundle::readFile(path + ".broken"), c.kept);
        } else {
            EXPECT_FALSE(fs::exists(path + ".broken"));
        }
        // A save, and the start after it: what the save wrote stays.
        panel.name = "Saved";
        panelSave(xml, panel, InProgramFolder::settingsPath());
        const std::string saved = TempBundle::readFile(path);
        EXPECT_NE(saved.find("<Name>Saved</Name>"), std::string::npos);
        PanelParameters next;
        ofXml again;
        panelLoad(again, next, InProgramFolder::settingsPath());
        EXPECT_EQ(TempBundle::readFile(path), saved);
        EXPECT_EQ(next.name.get(), "Saved");
    }
}

namespace {

// Where a process of the kill tests stops itself: killed (SIGKILL) at one
// step, or stopped (SIGSTOP) at one, until the test kills it; `busy` is told
// (one byte) when it waits for another process's save.
struct StepPlan {
    std::string killAt;
    std::string stopAt;
    int busy = -1;
};

struct Child {
    pid_t pid = -1;
    int answer = -1;  // read end of what `work` answers
};

// Runs `work` as the program would: in its working folder, with the
// bundle's state folder.
std::string inProgram(const TempBundle& bundle, const std::function<std::string()>& work) {
    ::setenv("XDG_STATE_HOME", (bundle.root() + "/state").c_str(), 1);
    std::string answer;
    {
        InProgramFolder folder(bundle);
        answer = work();
    }
    ::unsetenv("XDG_STATE_HOME");
    return answer;
}

// Runs `work` in a child process, as nobody when asked, in the program's
// folder, stopping itself where `plan` says.
Child startChild(const TempBundle& bundle, bool asNobody, const StepPlan& plan,
                 const std::function<std::string()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return Child{};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (asNobody && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                         ::setresuid(65534, 65534, 65534) != 0)) {
            ::_exit(1);
        }
        setSettingsStepHook([plan](const char* step) {
            if (plan.killAt == step) ::raise(SIGKILL);
            if (plan.stopAt == step) ::raise(SIGSTOP);
            if (plan.busy >= 0 && std::string(step) == "lock busy") (void)!::write(plan.busy, "b", 1);
        });
        const std::string answer = inProgram(bundle, work);
        (void)!::write(fds[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    return Child{pid, fds[0]};
}

struct Ending {
    bool killed = false;  // it stopped itself with SIGKILL (or was killed)
    std::string answer;
};

Ending finish(const Child& child) {
    Ending ending;
    char block[4096];
    ssize_t n;
    while ((n = ::read(child.answer, block, sizeof block)) > 0) {
        ending.answer.append(block, static_cast<std::size_t>(n));
    }
    ::close(child.answer);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ending.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return ending;
}

// Runs `work` as the route's user: as nobody in a child process, as root
// in this one.
std::string asUser(const TempBundle& bundle, bool asNobody, const std::function<std::string()>& work) {
    return asNobody ? finish(startChild(bundle, true, StepPlan{}, work)).answer : inProgram(bundle, work);
}

// Torn texts kept aside by restores, in the folder.
int keptCount(const std::string& folder) {
    if (!fs::exists(folder)) return 0;
    int count = 0;
    for (const std::string& name : entries(folder)) count += name.find(".broken") != std::string::npos;
    return count;
}

std::vector<std::string> withoutKept(std::vector<std::string> names) {
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n.find(".broken") != std::string::npos; }),
                names.end());
    return names;
}

// A settings document whose "Name" is `size` times `letter`.
std::string settingsText(char letter, std::size_t size) {
    ofXml xml;
    xml.addChild("group");
    xml.addChild("Name");
    xml.setValue("Name", std::string(size, letter));
    return xml.toString();
}

std::string saveAs(const std::string& text) {
    ofXml xml;
    if (!xml.loadFromBuffer(text)) return "unparsable";
    return xml.save(InProgramFolder::settingsPath()) ? "saved" : xml.saveProblem();
}

std::string nextStart() {
    LogCapture quiet;
    ofXml next;
    next.load(InProgramFolder::settingsPath());
    return joined(next.interruptedSaveReports());
}

// The ways a save writes the file: by rename, and in place for a hard
// link, a group the user is not in, and a folder that takes no new file
// (its copy then in the state folder).
struct SaveRoute {
    const char* name;
    bool asNobody;
    bool hardLink;
    gid_t group;
    bool folderWritable;
    bool inPlace;
    bool newShorter = false;  // the text being written is the shorter one
};

void PrintTo(const SaveRoute& route, std::ostream* out) { *out << route.name; }

const SaveRoute kSaveRoutes[] = {
    {"new file and rename", false, false, 0, true, false},
    {"hard link", false, true, 0, true, true},
    {"hard link, new text shorter", false, true, 0, true, true, true},
    {"group the user is not in", true, false, 100, true, true},
    {"folder that takes no new file", true, false, 65534, false, true},
};

// A bundle whose settings file holds `text` and is written by `route`.
void prepareRoute(const TempBundle& bundle, const SaveRoute& route, const std::string& text) {
    const std::string folder = bundle.dataDir();
    const std::string path = bundle.dataFile("settings.xml");
    const std::string state = bundle.root() + "/state";
    fs::create_directory(state);
    TempBundle::writeFile(path, text);
    if (route.hardLink) fs::create_hard_link(path, bundle.dataFile("preset.xml"));
    if (route.asNobody) {
        for (const std::string& dir : {bundle.root(), bundle.root() + "/Resources", folder, bundle.binDir()}) {
            ::chmod(dir.c_str(), 0755);
        }
        ASSERT_EQ(::chown(state.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(folder.c_str(), route.folderWritable ? 65534 : 0, 0), 0);
        ASSERT_EQ(::chown(path.c_str(), 65534, route.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    }
}

// One route per instance, so that the routes run side by side in shards.
class SaveKilled : public ::testing::TestWithParam<SaveRoute> {
protected:
    void SetUp() override {
        if (GetParam().asNobody && ::geteuid() != 0) GTEST_SKIP() << "needs root to drop to nobody";
    }
};

}  // namespace

// A save stopped at each step boundary of its route leaves the old or the
// new text once the next start has run, and so does a start stopped at each
// step of putting a torn file right. A second process saving while the
// first is stopped in the middle waits for it, then finds and puts right
// what the first left before it copies anything. After the next save only
// the file and any torn texts kept aside are left.
TEST_P(SaveKilled, AtEveryStepLeavesAWholeFile) {
    const SaveRoute& route = GetParam();
    struct Case {
        std::string step;         // where the save stops
        int leaves;               // the text the file holds afterwards: 0 the old, 1 the new, 2 the second saver's
        int kept;                 // torn texts kept aside
        std::string restoreStep;  // where the next start is killed putting the old text back ("" nowhere)
        std::string second;       // where a second saver is killed ("" none, "end" it ends)
        bool firstGoesOn = false;  // the first save goes on once the second waits, instead of being killed
    };
    std::vector<Case> cases;
    if (!route.inPlace) {
        cases.push_back({"new file written", 0, 0, "", ""});
        cases.push_back({"new file renamed", 1, 0, "", ""});
    } else {
        cases.push_back({"copy written", 0, 0, "", ""});
        cases.push_back({"copy renamed", 0, 0, "", ""});
        cases.push_back({"file partly written", 0, 1, "", ""});
        // All of a shorter text written leaves the old one's tail.
        cases.push_back({"file written", route.newShorter ? 0 : 1, route.newShorter ? 1 : 0, "", ""});
        cases.push_back({"cut to length", 1, 0, "", ""});
        cases.push_back({"synced", 1, 0, "", ""});
        cases.push_back({"copy removed", 1, 0, "", ""});
    }
    if (route.inPlace && !route.newShorter) {
        // A restore that starts over keeps what it finds aside once more.
        cases.push_back({"file partly written", 0, 2, "torn text kept aside", ""});
        cases.push_back({"file partly written", 0, 2, "restore half done", ""});
        cases.push_back({"file partly written", 0, 1, "restore written", ""});
        cases.push_back({"file partly written", 0, 1, "restore synced", ""});
        cases.push_back({"file partly written", 0, 1, "restore copy removed", ""});
    }
    if (route.inPlace && !route.newShorter && route.group != 100) {
        cases.push_back({"file partly written", 0, 1, "", "copy renamed"});
        cases.push_back({"file partly written", 0, 2, "", "file partly written"});
        cases.push_back({"file partly written", 2, 1, "", "end"});
        cases.push_back({"file partly written", 1, 1, "", "file partly written", true});
        cases.push_back({"copy renamed", 2, 0, "", "end", true});
    }
    const std::string longer = settingsText('l', 30000);
    const std::string shorter = settingsText('s', 20000);
    const std::string texts[] = {route.newShorter ? longer : shorter, route.newShorter ? shorter : longer,
                                 settingsText('t', 25000)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step + (c.restoreStep.empty() ? "" : ", then " + c.restoreStep) +
                     (c.second.empty() ? "" : ", second saver " + c.second) + (c.firstGoesOn ? ", first goes on" : ""));
        TempBundle bundle(false);
        const std::string folder = bundle.dataDir();
        const std::string path = bundle.dataFile("settings.xml");
        const std::string copies = route.folderWritable ? folder : bundle.root() + "/state/quorlex";
        prepareRoute(bundle, route, texts[0]);

        const bool pauses = !c.second.empty();
        const Child first = startChild(bundle, route.asNobody, pauses ? StepPlan{"", c.step} : StepPlan{c.step, ""},
                                       [&] { return saveAs(texts[1]); });
        if (!pauses) {
            ASSERT_TRUE(finish(first).killed) << "the save never reached the step";
        } else {
            int status = 0;
            ::waitpid(first.pid, &status, WUNTRACED);
            ASSERT_TRUE(WIFSTOPPED(status)) << "the save never reached the step";
            int busy[2];
            ASSERT_EQ(::pipe(busy), 0);
            const Child second =
                startChild(bundle, route.asNobody, StepPlan{c.second == "end" ? "" : c.second, "", busy[1]},
                           [&] { return saveAs(texts[2]); });
            ::close(busy[1]);
            char byte = 0;
            EXPECT_EQ(::read(busy[0], &byte, 1), 1) << "the second save did not wait for the first";
            ::close(busy[0]);
            ::kill(first.pid, c.firstGoesOn ? SIGCONT : SIGKILL);
            EXPECT_EQ(finish(first).answer, c.firstGoesOn ? "saved" : "");
            const Ending ending = finish(second);
            EXPECT_EQ(ending.killed, c.second != "end");
            if (c.second == "end") {
                EXPECT_EQ(ending.answer, "saved");
            }
        }
        if (!c.restoreStep.empty()) {
            ASSERT_TRUE(finish(startChild(bundle, route.asNobody, StepPlan{c.restoreStep, ""}, nextStart)).killed)
                << "the restore never reached the step";
        }
        asUser(bundle, route.asNobody, nextStart);

        const std::string now = TempBundle::readFile(path);
        const auto held = std::find(std::begin(texts), std::end(texts), now) - std::begin(texts);
        EXPECT_EQ(held, c.leaves) << "3 stands for a text of none of them, here " << now.size() << " bytes";
        if (route.hardLink) {
            EXPECT_EQ(TempBundle::readFile(bundle.dataFile("preset.xml")), now);
        }
        EXPECT_EQ(keptCount(copies), c.kept);
        // The next save leaves nothing else behind.
        EXPECT_EQ(asUser(bundle, route.asNobody, [&] { return saveAs(texts[0]); }), "saved");
        EXPECT_EQ(TempBundle::readFile(path), texts[0]);
        const std::vector<std::string> settled = route.hardLink ? std::vector<std::string>{"preset.xml", "settings.xml"}
                                                                : std::vector<std::string>{"settings.xml"};
        EXPECT_EQ(withoutKept(entries(folder)), settled);
        if (copies != folder && fs::exists(copies)) {
            EXPECT_EQ(withoutKept(entries(copies)), std::vector<std::string>{});
        }
    }
}

// A few saves killed at random moments, as a net under the aimed kills
// above: the next start finds the old or the new text.
TEST_P(SaveKilled, AtRandomMomentsLeavesAWholeFile) {
    const SaveRoute& route = GetParam();
    std::mt19937 random(11);
    const std::string texts[] = {settingsText('f', 200000), settingsText('s', 220000)};
    TempBundle bundle(false);
    const std::string path = bundle.dataFile("settings.xml");
    prepareRoute(bundle, route, texts[0]);
    for (int kill = 0; kill < 6; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const Child saver = startChild(bundle, route.asNobody, StepPlan{}, [&] {
            (void)!::write(ready[1], "r", 1);
            for (int k = 0;; ++k) saveAs(texts[k % 2]);
            return std::string();
        });
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(random() % 20000));
        ::kill(saver.pid, SIGKILL);
        finish(saver);
        asUser(bundle, route.asNobody, nextStart);
        const std::string now = TempBundle::readFile(path);
        ASSERT_TRUE(now == texts[0] || now == texts[1]) << "kill " << kill << ": " << now.size() << " bytes";
        ASSERT_EQ(asUser(bundle, route.asNobody, [&] { return saveAs(texts[0]); }), "saved");
    }
}

INSTANTIATE_TEST_SUITE_P(SettingsFileSafety, SaveKilled, ::testing::ValuesIn(kSaveRoutes),
                         [](const ::testing::TestParamInfo<SaveRoute>& info) {
                             std::string name;
                             bool upper = true;
                             for (const char* at = info.param.name; *at; ++at) {
                                 if (!std::isalnum(static_cast<unsigned char>(*at))) {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*at))) : *at;
                                 upper = false;
                             }
                             return name;
                         });
