#include <gtest/gtest.h>

#include <set>
#include <string>

#include "OutputNaming.h"

namespace {

struct NamingCase {
    std::string chosen;
    int frame;
    std::string fileName;
    std::string ownExtension;
};

class NumberedOutputNameTest : public testing::TestWithParam<NamingCase> {};

TEST_P(NumberedOutputNameTest, BuildsTheFileNameAndTheExtensionItPrints) {
    const NamingCase& c = GetParam();
    const NumberedOutputName name = numberedOutputName(c.chosen, c.frame);
    EXPECT_EQ(name.fileName, c.fileName);
    EXPECT_EQ(name.ownExtension, c.ownExtension);
}

INSTANTIATE_TEST_SUITE_P(
    ChosenNames, NumberedOutputNameTest,
    testing::Values(NamingCase{"saved_image.png", 0, "saved_image0000.png", ".png"},
                    NamingCase{"saved_image.png", 233, "saved_image0233.png", ".png"},
                    NamingCase{"saved_image.png", 12345, "saved_image12345.png", ".png"},
                    NamingCase{"take", 0, "take0000.png", ""},
                    NamingCase{"clip.jpeg", 0, "clip.0000jpeg", ".jpeg"},
                    NamingCase{"archive.tar.gz", 7, "archive.ta0007r.gz", ".gz"},
                    NamingCase{"", 0, "0000.png", ""},
                    NamingCase{"", 42, "0042.png", ""},
                    NamingCase{".hidden", 0, ".hidden0000.png", ""},
                    // Too short for the number before its last four characters.
                    NamingCase{"a.b", 3, "a0003.b", ".b"},
                    NamingCase{"ab.", 3, "ab0003.", "."},
                    NamingCase{"x.y", 1000, "x1000.y", ".y"},
                    // Four characters is just long enough.
                    NamingCase{"ab.c", 1, "0001ab.c", ".c"}));

TEST(NumberedOutputName, ShortNamesGetADifferentFileForEveryFrame) {
    for (const std::string chosen : {"a.b", "ab.", "a.", ".b.", "a.bc"}) {
        std::set<std::string> names;
        for (int frame = 0; frame < 300; ++frame) {
            names.insert(numberedOutputName(chosen, frame).fileName);
        }
        EXPECT_EQ(names.size(), 300u) << chosen;
    }
}

TEST(OutputDirectory, IsTheChosenPathLessItsName) {
    EXPECT_EQ(outputDirectory("/home/op/My Renders/saved_image.png", "saved_image.png"), "/home/op/My Renders/");
    EXPECT_EQ(outputDirectory("/take", "take"), "/");
    EXPECT_EQ(outputDirectory("", ""), "");
    // A name that is not the path's tail never reaches past the path.
    EXPECT_EQ(outputDirectory("ab", "abc"), "");
}

}  // namespace
