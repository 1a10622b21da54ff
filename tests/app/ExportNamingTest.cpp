/*
 * Checks how the frame files of a render are named after the name chosen in the save dialog, and
 * how such names are recognised again. numberedOutputName puts the frame number, zero-padded to
 * four digits, into the chosen name and returns the extension it prints. isNumberedOutputName must
 * accept every name the builder makes. Given a kept-byte count, it also accepts a name cut to that
 * many bytes. outputDirectory removes the chosen name from the end of the chosen path.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

#include "OutputNaming.h"

namespace {

// One row of the table: the chosen name, the frame, the expected file name and the extension line
// expected back. ownExtension is empty in the rows where the built name has ".png" appended.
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
    // Each built name must also be recognised as a frame of the same chosen name, so the builder
    // and the recogniser are checked against each other.
    EXPECT_TRUE(isNumberedOutputName(c.fileName, c.chosen));
}

// The number goes before the last four characters, so "clip.jpeg" gives "clip.0000jpeg" and
// "archive.tar.gz" gives "archive.ta0007r.gz". Frame 12345 shows that wider numbers keep all their
// digits.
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
    // Each of these names has fewer than five characters; 300 frames must give 300 distinct names,
    // so no two frames share one file.
    for (const std::string chosen : {"a.b", "ab.", "a.", ".b.", "a.bc"}) {
        std::set<std::string> names;
        for (int frame = 0; frame < 300; ++frame) {
            names.insert(numberedOutputName(chosen, frame).fileName);
        }
        EXPECT_EQ(names.size(), 300u) << chosen;
    }
}

// Which files a render may take for its own: the names of its frames, and,
// where a temporary kept only the start of a long name, such a start.
TEST(NumberedOutputName, OnlyTheChosenNamesFramesAreRecognised) {
    const std::string longName = std::string(190, 'n') + ".png";  // 194 bytes, 198 with a number
    struct Case {
        std::string fileName;
        std::string chosen;
        // With zero, only whole names count. With 200, a name of exactly 200 bytes can count as
        // the start of a frame's name, e.g. 193 'n's plus "0000.pn" for 193 'n's plus ".png".
        std::size_t keptBytes;
        bool recognised;
    };
    // Numbers of three digits, or five with a leading zero, are rejected because "%04d"-style
    // padding never makes them. So "a.b0001234" is not a frame of "a.b1234".
    const Case cases[] = {
        {"saved_image0006.png", "saved_image.png", 0, true},
        {"saved_image10000.png", "saved_image.png", 0, true},
        {"saved_image.png", "saved_image.png", 0, false},
        {"saved_image006.png", "saved_image.png", 0, false},
        {"saved_image00006.png", "saved_image.png", 0, false},
        {"saved_image0006.png.bak", "saved_image.png", 0, false},
        {"saved_image000a.png", "saved_image.png", 0, false},
        {"other0006.png", "saved_image.png", 0, false},
        {"xsaved_image0006.png", "saved_image.png", 0, false},
        // The tail may itself start with digits.
        {"a.b00001234", "a.b1234", 0, true},
        {"a.b0001234", "a.b1234", 0, false},
        // Cut to 200 bytes: inside the number, inside the tail, or not cut.
        {longName.substr(0, 190) + "123456789" + "0", longName, 200, true},
        {longName.substr(0, 190) + "0000.pn", longName, 200, false},
        {std::string(192, 'n') + "00000.pn", std::string(192, 'n') + ".png", 200, false},
        {std::string(193, 'n') + "0000.pn", std::string(193, 'n') + ".png", 200, true},
        {std::string(193, 'n') + "0000.pn", std::string(193, 'n') + ".png", 0, false},
        {std::string(193, 'n') + "0000.px", std::string(193, 'n') + ".png", 200, false},
        {std::string(200, 'n'), std::string(210, 'n') + ".png", 200, true},
        {std::string(199, 'n') + "x", std::string(210, 'n') + ".png", 200, false},
        {std::string(196, 'n') + "0000", std::string(196, 'n') + ".png", 200, true},
    };
    // The message names the file, the chosen name and the kept bytes, since the table alone would
    // not say which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(isNumberedOutputName(c.fileName, c.chosen, c.keptBytes), c.recognised)
            << c.fileName << " for " << c.chosen << " kept " << c.keptBytes;
    }
}

// The name's length is taken off the end of the path: "/take" less "take" leaves "/".
TEST(OutputDirectory, IsTheChosenPathLessItsName) {
    EXPECT_EQ(outputDirectory("/home/op/My Renders/saved_image.png", "saved_image.png"), "/home/op/My Renders/");
    EXPECT_EQ(outputDirectory("/take", "take"), "/");
    EXPECT_EQ(outputDirectory("", ""), "");
    // A name that is not the path's tail never reaches past the path.
    EXPECT_EQ(outputDirectory("ab", "abc"), "");
}

}  // namespace
