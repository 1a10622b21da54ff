/*
 * Checks the panel's arithmetic as free functions with no GL or window: pointer-to-value mapping,
 * bar fraction, wheel steps, value text and one-row label fitting. Label widths are measured as
 * one unit per byte, so room counts bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "ofxLabel.h"
#include "ofxSlider.h"

namespace {

// One pointer x mapped on the 384-pixel slider at 1526, with the expected value after clamping and
// truncation.
struct IntCase {
    const char* what;
    float x;
    int min;
    int max;
    int expected;
};

// A 384-pixel slider whose left edge is at x = 1526.
TEST(SliderValueAt, MapsClampsAndTruncates) {
    // Truncation examples: dx 191.9 gives 191.9 / 384 × 200 ≈ 99.95, so 99. dx 1 on 1–600 gives 1
    // + 1.56 = 2.56, so 2. dx 100 on -10–0 gives -10 + 2.6 = -7.4, which becomes -7 toward zero.
    const IntCase cases[] = {
        {"left edge gives the minimum", 1526, 1, 600, 1},
        {"left of the slider clamps to the minimum", 1000, 1, 600, 1},
        {"right edge gives the maximum", 1526 + 384, 1, 600, 600},
        {"beyond the right edge clamps", 3000, 1, 600, 600},
        {"middle", 1526 + 192, 0, 200, 100},
        {"just below a whole number truncates", 1526 + 191.9f, 0, 200, 99},
        {"one pixel in truncates down", 1527, 1, 600, 2},
        {"alpha range 255-255 at the left", 1526, 255, 255, 255},
        {"alpha range 255-255 in the middle", 1700, 255, 255, 255},
        {"alpha range 255-255 outside", 100, 255, 255, 255},
        {"negative range truncates toward zero", 1526 + 100, -10, 0, -7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ofxSliderValueAt<int>(c.x, 1526, 384, c.min, c.max), c.expected) << c.what;
    }
}

TEST(SliderValueAt, FloatAndByteSliders) {
    // 96 / 384 × 1920 = 480 and 1 / 384 × 1920 = 5, so float sliders are not rounded.
    EXPECT_FLOAT_EQ(ofxSliderValueAt<float>(1526 + 96, 1526, 384, 0.0f, 1920.0f), 480.0f);
    EXPECT_FLOAT_EQ(ofxSliderValueAt<float>(1526 + 1, 1526, 384, 0.0f, 1920.0f), 5.0f);
    // 383 / 384 × 255 ≈ 254.3, so the byte slider gives 254 one pixel short of the right end.
    EXPECT_EQ(ofxSliderValueAt<unsigned char>(1526 + 383, 1526, 384, 0, 255), 254);
    EXPECT_EQ(ofxSliderValueAt<unsigned char>(5000, 1526, 384, 0, 255), 255);
    // A slider without width cannot map a pointer; it answers its minimum.
    EXPECT_EQ(ofxSliderValueAt<int>(10, 10, 0, 3, 9), 3);
}

TEST(SliderFraction, OutOfRangeValuesDrawTheBarAtTheNearerEnd) {
    EXPECT_FLOAT_EQ(ofxSliderFraction<int>(0, 1, 600), 0.0f);      // "Record Frame" at set-up
    EXPECT_FLOAT_EQ(ofxSliderFraction<int>(1001, 1, 600), 1.0f);   // a long render
    EXPECT_FLOAT_EQ(ofxSliderFraction<int>(100, 0, 200), 0.5f);
    EXPECT_FLOAT_EQ(ofxSliderFraction<unsigned char>(255, 255, 255), 1.0f);
}

TEST(SliderStep, WheelStepsAndClamps) {
    EXPECT_EQ(ofxSliderStep<int>(60, 1, 0, 200), 61);
    EXPECT_EQ(ofxSliderStep<int>(60, -3, 0, 200), 59);
    EXPECT_EQ(ofxSliderStep<int>(200, 1, 0, 200), 200);
    EXPECT_EQ(ofxSliderStep<int>(0, 1, 1, 600), 1);  // out of range comes back in
    EXPECT_EQ(ofxSliderStep<int>(5000, 1, 1, 600), 600);
    EXPECT_EQ(ofxSliderStep<int>(60, 0, 0, 200), 60);
    // Here one wheel step adds 19.2, a hundredth of the 0–1920 range.
    EXPECT_FLOAT_EQ(ofxSliderStep<float>(100, 1, 0, 1920), 119.2f);
}

TEST(SliderValueText, BytesShowAsNumbers) {
    EXPECT_EQ(ofxSliderValueText<unsigned char>(55), "55");
    EXPECT_EQ(ofxSliderValueText<int>(-3), "-3");
}

// With room 5, keeping 5 - 2 = 3 bytes before ".." would cut the two-byte character, so only "ab"
// is kept. Room 1 cannot hold "..", so the result is empty.
TEST(LabelFitText, OneRowWithElision) {
    auto width = [](const std::string& s) { return static_cast<float>(s.size()); };
    EXPECT_EQ(ofxLabelFitText("a\nb", 10, width), "a b");
    EXPECT_EQ(ofxLabelFitText("abcdefgh", 6, width), "abcd..");
    EXPECT_EQ(ofxLabelFitText("abc", 1, width), "");
    // A two-byte character is dropped whole, never split.
    EXPECT_EQ(ofxLabelFitText("ab\xC3\xA9xyz", 5, width), "ab..");
}

}  // namespace
