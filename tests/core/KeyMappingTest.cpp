// How the window layer's raw keyboard callbacks become the toolkit's key codes.

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "ofGlfwInput.h"

// Checks ofKeyCodeFromGlfw row by row: keys that never produce a character get a fixed code, and
// keys that do produce one map to -1 because their press is reported by the character callback
// instead.
TEST(KeyMapping, KeysWithoutCharactersHaveFixedCodes) {
    struct Case {
        int glfwKey;
        int code;
    };
    // Both Enter keys share one code, as do left and right Shift, and the page, home, end and
    // insert keys take the consecutive codes 360 through 364.
    const Case cases[] = {
        {GLFW_KEY_BACKSPACE, 127},       {GLFW_KEY_DELETE, 8},           {GLFW_KEY_ESCAPE, 27},
        {GLFW_KEY_ENTER, 13},            {GLFW_KEY_KP_ENTER, 13},        {GLFW_KEY_TAB, 9},
        {GLFW_KEY_LEFT, OF_KEY_LEFT},    {GLFW_KEY_UP, OF_KEY_UP},       {GLFW_KEY_RIGHT, OF_KEY_RIGHT},
        {GLFW_KEY_DOWN, OF_KEY_DOWN},    {GLFW_KEY_PAGE_UP, 360},        {GLFW_KEY_PAGE_DOWN, 361},
        {GLFW_KEY_HOME, 362},            {GLFW_KEY_END, 363},            {GLFW_KEY_INSERT, 364},
        {GLFW_KEY_F1, OF_KEY_F1},        {GLFW_KEY_F12, OF_KEY_F12},     {GLFW_KEY_LEFT_SHIFT, OF_KEY_SHIFT},
        {GLFW_KEY_RIGHT_SHIFT, OF_KEY_SHIFT}, {GLFW_KEY_LEFT_CONTROL, OF_KEY_CONTROL},
        {GLFW_KEY_RIGHT_ALT, OF_KEY_ALT}, {GLFW_KEY_LEFT_SUPER, OF_KEY_SUPER},
        // Keys whose press arrives as a character.
        {GLFW_KEY_C, -1},                {GLFW_KEY_SPACE, -1},           {GLFW_KEY_1, -1},
        {GLFW_KEY_KP_5, -1},             {GLFW_KEY_SLASH, -1},
    };
    // The GLFW key number is streamed into a failing expectation so the failing table row can be
    // found.
    for (const auto& c : cases) EXPECT_EQ(ofKeyCodeFromGlfw(c.glfwKey), c.code) << "GLFW key " << c.glfwKey;
    // The function keys must form one contiguous run, so F1 plus 11 is F12.
    EXPECT_EQ(OF_KEY_F12, OF_KEY_F1 + 11);
    // Fixed codes for keys without characters sit at 256 or above, apart from character codes such
    // as 67 or 0xE9 used below.
    for (int k : {OF_KEY_LEFT, OF_KEY_F1, OF_KEY_SHIFT, OF_KEY_CONTROL, OF_KEY_ALT, OF_KEY_SUPER}) EXPECT_GE(k, 256);
}

namespace {
// Builds an expected delivery. The repeat flag marks a press caused by auto-repeat, and a release
// never carries it.
ofKeyDelivery press(int key, bool repeat = false) { return {ofKeyDelivery::Press, key, repeat}; }
ofKeyDelivery release(int key) { return {ofKeyDelivery::Release, key, false}; }
// A default-constructed delivery is what the translator returns when a callback reports nothing.
const ofKeyDelivery nothing{};
}  // namespace

// One translator is followed through a shifted press and then an unshifted press with repeat. For
// a printable key, the key callback reports nothing and the following onChar reports the press.
// The translator must also remember which code the key produced, so the release reports that code.
TEST(KeyMapping, PrintableKeysPressWithTheirCharacterAndReleaseWithTheSameCode) {
    ofGlfwKeyTranslator t;
    const int scancodeC = 54;
    // Shift held: the key callback for C, then the character 'C'.
    EXPECT_EQ(t.onKey(GLFW_KEY_LEFT_SHIFT, 50, GLFW_PRESS), press(OF_KEY_SHIFT));
    EXPECT_EQ(t.onKey(GLFW_KEY_C, scancodeC, GLFW_PRESS), nothing);
    EXPECT_EQ(t.onChar('C'), press(67));
    // Shift comes up first; the C key's release still reports 'C'.
    EXPECT_EQ(t.onKey(GLFW_KEY_LEFT_SHIFT, 50, GLFW_RELEASE), release(OF_KEY_SHIFT));
    // The release reports 67, the code remembered at the press, not 99, although Shift is no
    // longer down.
    EXPECT_EQ(t.onKey(GLFW_KEY_C, scancodeC, GLFW_RELEASE), release(67));

    EXPECT_EQ(t.onKey(GLFW_KEY_C, scancodeC, GLFW_PRESS), nothing);
    EXPECT_EQ(t.onChar('c'), press(99));
    EXPECT_EQ(t.onKey(GLFW_KEY_C, scancodeC, GLFW_REPEAT), nothing);
    // The REPEAT key callback returns nothing, yet the next character arrives flagged as a repeat,
    // so the repeat state carries over from onKey to the following onChar.
    EXPECT_EQ(t.onChar('c'), press(99, true));
    EXPECT_EQ(t.onKey(GLFW_KEY_C, scancodeC, GLFW_RELEASE), release(99));
    // A second release has no press to match.
    EXPECT_EQ(t.onKey(GLFW_KEY_C, scancodeC, GLFW_RELEASE), nothing);
}

// Keys with a fixed code are reported straight from onKey on press, repeat and release, with no
// character callback needed.
TEST(KeyMapping, KeysWithoutCharactersPressRepeatAndRelease) {
    ofGlfwKeyTranslator t;
    EXPECT_EQ(t.onKey(GLFW_KEY_BACKSPACE, 22, GLFW_PRESS), press(127));
    EXPECT_EQ(t.onKey(GLFW_KEY_BACKSPACE, 22, GLFW_REPEAT), press(127, true));
    EXPECT_EQ(t.onKey(GLFW_KEY_BACKSPACE, 22, GLFW_RELEASE), release(127));
    EXPECT_EQ(t.onKey(GLFW_KEY_ESCAPE, 9, GLFW_PRESS), press(27));
    // A key the toolkit does not report, and one without a character (Ctrl+C).
    EXPECT_EQ(t.onKey(GLFW_KEY_CAPS_LOCK, 66, GLFW_PRESS), nothing);
    // With Ctrl held no character follows, so C is neither pressed nor released as far as the app
    // can tell. Its release finds no remembered press.
    EXPECT_EQ(t.onKey(GLFW_KEY_C, 54, GLFW_PRESS), nothing);
    EXPECT_EQ(t.onKey(GLFW_KEY_C, 54, GLFW_RELEASE), nothing);
}

TEST(KeyMapping, CharacterWithoutKeyCallbackStillArrives) {
    // Composed characters come without a key of their own.
    ofGlfwKeyTranslator t;
    // 0xE9 is below 256, so it cannot be confused with the fixed codes checked above.
    EXPECT_EQ(t.onChar(0xE9), press(0xE9));
}

// ofMakeDragInfo takes the count and C strings the drop callback gives and keeps them as strings
// in order, spaces intact, alongside the drop position. The three mouse buttons map one to one.
TEST(InputMapping, DropKeepsEveryPathInOrderWithThePosition) {
    const char* paths[] = {"/a/first one.png", "/b/second.mov"};
    ofDragInfo info = ofMakeDragInfo(2, paths, 12.0, 34.0);
    EXPECT_EQ(info.files, (std::vector<std::string>{"/a/first one.png", "/b/second.mov"}));
    EXPECT_EQ(info.position, ofVec2f(12, 34));
    EXPECT_EQ(ofMouseButtonFromGlfw(GLFW_MOUSE_BUTTON_LEFT), OF_MOUSE_BUTTON_LEFT);
    EXPECT_EQ(ofMouseButtonFromGlfw(GLFW_MOUSE_BUTTON_RIGHT), OF_MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(ofMouseButtonFromGlfw(GLFW_MOUSE_BUTTON_MIDDLE), OF_MOUSE_BUTTON_MIDDLE);
}
