// Relative names resolve against the data folder root, which stays relative
// to the working directory.

#include <gtest/gtest.h>

#include "ofFileUtils.h"

namespace {
// The data path root is global state, so each test saves it and restores it afterwards.
class DataRoot : public ::testing::Test {
protected:
    void SetUp() override { saved_ = ofGetDataPathRoot(); }
    void TearDown() override { ofSetDataPathRoot(saved_); }
    std::string saved_;
};
}  // namespace

TEST_F(DataRoot, RelativeNamesJoinTheRootUnchangedOtherwise) {
    // Relative names get the root prepended, absolute paths are returned unchanged, and a name
    // that already starts with the root is not prefixed again.
    ofSetDataPathRoot("../Resources/data/");
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"settings.xml", "../Resources/data/settings.xml"},
        {"DIN Alternate Bold.ttf", "../Resources/data/DIN Alternate Bold.ttf"},
        {"out/0000.png", "../Resources/data/out/0000.png"},
        {"/tmp/abs.png", "/tmp/abs.png"},
        {"../Resources/data/settings.xml", "../Resources/data/settings.xml"},
    };
    for (const auto& c : cases) EXPECT_EQ(ofToDataPath(c.in), c.out) << c.in;

    // A root without a trailing slash still gets a '/' between the root and the name.
    ofSetDataPathRoot("data");
    EXPECT_EQ(ofToDataPath("x.png"), "data/x.png");
    EXPECT_EQ(ofToDataPath("data/x.png"), "data/x.png");
    // A name that merely begins with the root's letters is still relative.
    EXPECT_EQ(ofToDataPath("database.xml"), "data/database.xml");
}

TEST_F(DataRoot, AbsoluteOnlyWhenAsked) {
    ofSetDataPathRoot("../Resources/data/");
    const std::string cwd = ofFilePath::getCurrentWorkingDirectory();
    // The parent is cwd cut at its last '/', which is where "../" in the root leads.
    const std::string parent = cwd.substr(0, cwd.rfind('/'));
    // Asking for an absolute path resolves the root's "../" against the working directory.
    EXPECT_EQ(ofToDataPath("settings.xml", true), parent + "/Resources/data/settings.xml");
}
