/*
 * Drives the ofxGui controls' mouse handlers directly with hand-built events and checks what each
 * press, drag, release or wheel step does to the values and whether the handler reports the event
 * as taken. Small helpers build an event at a point and return the bool of one handler. A fixture
 * sets the default row size to 384 by 24 with padding 20 before each test, and the expected
 * coordinates and values below follow from those numbers. The tests cover sliders, toggles,
 * buttons, labels, colour and vector sliders, a panel holding them all, and file calls without a
 * serializer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "ofxGui.h"

// The controls' mouse logic, driven directly (no window): what each press,
// drag and release does to the values and whether the event is taken.

namespace {

// Only x and y are set; every other field of the event keeps its default.
ofMouseEventArgs at(float x, float y) {
    ofMouseEventArgs a;
    a.x = x;
    a.y = y;
    return a;
}

// The returned bool is the handler's own answer: true means the control took the event and nothing
// behind it should see it.
bool press(ofxBaseGui& g, float x, float y) {
    auto a = at(x, y);
    return g.mousePressed(a);
}
bool drag(ofxBaseGui& g, float x, float y) {
    auto a = at(x, y);
    return g.mouseDragged(a);
}
bool release(ofxBaseGui& g, float x, float y) {
    auto a = at(x, y);
    return g.mouseReleased(a);
}
// Only scrollY is filled in; the wheel tests use plus or minus 1.
bool scroll(ofxBaseGui& g, float x, float y, float sy) {
    auto a = at(x, y);
    a.scrollY = sy;
    return g.mouseScrolled(a);
}

// The application's sizes: rows 384 x 24, text padding 20.
class GuiSizes : public ::testing::Test {
protected:
    // These defaults must be in place before a control's setup(), which happens in each test body
    // after SetUp; the width and height checks show the controls pick them up.
    void SetUp() override {
        ofxGuiSetDefaultWidth(384);
        ofxGuiSetDefaultHeight(24);
        ofxGuiSetTextPadding(20);
    }
};

using SliderTest = GuiSizes;

// The default 0 lies below the minimum 1 and is kept as given. A press at the slider's left edge
// (x 1526, y inside 100 to 124) maps to the minimum, so the value jumps to 1.
TEST_F(SliderTest, SetupKeepsAnOutOfRangeDefaultUntilTheMouseMovesIt) {
    ofxSlider<int> record;
    record.setup("Record Frame", 0, 1, 600);
    record.setPosition(1526, 100);
    EXPECT_EQ(int(record), 0);
    EXPECT_EQ(record.getWidth(), 384);
    EXPECT_EQ(record.getHeight(), 24);

    EXPECT_TRUE(press(record, 1526, 110));
    EXPECT_EQ(int(record), 1);
}

TEST_F(SliderTest, HeldSliderFollowsThePointerAnywhereUntilRelease) {
    ofxSlider<int> fps;
    fps.setup("FPS", 60, 0, 200);
    fps.setPosition(0, 0);

    // The row spans y 0 to 24, so y 30 misses it and the slider neither takes the press nor moves.
    EXPECT_FALSE(press(fps, 100, 30)) << "below the row";
    EXPECT_FALSE(drag(fps, 100, 30));
    EXPECT_EQ(int(fps), 60);

    // x 192 is half of the 384-wide row, so the value is 0 + 0.5 * 200 = 100.
    EXPECT_TRUE(press(fps, 192, 12));
    EXPECT_EQ(int(fps), 100);
    // Once held, pointer positions far outside the row still move the value, clamped to the range:
    // far right gives 200, far left gives 0.
    EXPECT_TRUE(drag(fps, 5000, 900));
    EXPECT_EQ(int(fps), 200);
    EXPECT_TRUE(drag(fps, -40, 900));
    EXPECT_EQ(int(fps), 0);
    EXPECT_TRUE(release(fps, -40, 900));
    // After the release nothing is held, so a drag over the row is ignored.
    EXPECT_FALSE(drag(fps, 192, 12)) << "a drag without a press on the slider";
    EXPECT_EQ(int(fps), 0);
    EXPECT_FALSE(release(fps, 192, 12));
}

// Each wheel step moves the value by one: from 200, -1 gives 199, then two +1 steps reach 200 and
// stop there, yet both are still taken. A scroll at y 40, off the row, is not.
TEST_F(SliderTest, WheelOverTheSliderSteps) {
    ofxSlider<int> fps;
    fps.setup("FPS", 200, 0, 200);
    EXPECT_TRUE(scroll(fps, 10, 10, -1));
    EXPECT_EQ(int(fps), 199);
    EXPECT_TRUE(scroll(fps, 10, 10, 1));
    EXPECT_TRUE(scroll(fps, 10, 10, 1));
    EXPECT_EQ(int(fps), 200);
    EXPECT_FALSE(scroll(fps, 10, 40, 1));
}

// Assigning bypasses the range clamp and notifies listeners once per assignment, so 1001 and -5
// both arrive in order.
TEST_F(SliderTest, AssignmentsAreNotClampedAndNotify) {
    ofxSlider<int> record;
    record.setup("Record Frame", 0, 1, 600);
    std::vector<int> seen;
    struct Listener {
        std::vector<int>* seen;
        void changed(int& v) { seen->push_back(v); }
    } listener{&seen};
    record.getValueParameter().addListener(&listener, &Listener::changed);
    record = 1001;
    record = -5;
    EXPECT_EQ(int(record), -5);
    EXPECT_EQ(seen, (std::vector<int>{1001, -5}));
    record.getValueParameter().removeListener(&listener, &Listener::changed);

    ofxColorSlider_<unsigned char> color;
    color.setup("Main Color", ofColor(255, 255, 255, 255), ofColor(0, 0, 0, 255), ofColor(255, 255, 255, 255));
    color = ofColor(1, 2, 3, 100);
    EXPECT_EQ(ofColor(color), ofColor(1, 2, 3, 100));
    // The alpha component slider reflects the assigned alpha of 100 even though mouse input keeps
    // alpha at 255 in the colour slider test.
    EXPECT_EQ(int(color.getComponentSlider(3)), 100) << "the 'a' slider shows the stored alpha";

    ofxVecSlider_<ofVec2f> position;
    position.setup("Position", ofVec2f(0, 0), ofVec2f(0, 0), ofVec2f(1920, 1080));
    position = ofVec2f(5000, -1);
    EXPECT_EQ(ofVec2f(position), ofVec2f(5000, -1));
    EXPECT_FLOAT_EQ(float(position.getComponentSlider(0)), 5000);
}

using ToggleTest = GuiSizes;

// The checkbox sits one pixel in from the control's corner and is 22 pixels square, so x 101 to
// 122 and y 51 to 72 react and x 123 does not.
TEST_F(ToggleTest, OnlyTheSquareReacts) {
    ofxToggle loop;
    loop.setup("Loop", true);
    loop.setPosition(100, 50);
    EXPECT_EQ(loop.getCheckboxShape(), ofRectangle(101, 51, 22, 22));

    EXPECT_FALSE(press(loop, 200, 60)) << "the label part";
    EXPECT_TRUE(bool(loop));
    EXPECT_FALSE(release(loop, 200, 60));

    EXPECT_TRUE(press(loop, 101, 51));
    EXPECT_FALSE(bool(loop));
    // A drag after pressing the square is taken while the pointer is within the 384 by 24 row,
    // here y 50 to 74; y 80 is outside it.
    EXPECT_TRUE(drag(loop, 400, 60)) << "still over the control";
    EXPECT_FALSE(drag(loop, 400, 80)) << "left the control";
    // The release is still taken after the pointer left, because the press began on the square; it
    // does not toggle again.
    EXPECT_TRUE(release(loop, 400, 80));
    EXPECT_FALSE(bool(loop));

    EXPECT_TRUE(press(loop, 122, 72));
    EXPECT_TRUE(bool(loop));
    release(loop, 122, 72);
    EXPECT_FALSE(press(loop, 123, 60)) << "just right of the square";
}

using ButtonTest = GuiSizes;

// Counts how often the button's listener runs.
struct Counter {
    int calls = 0;
    void fired() { ++calls; }
};

// Pressing sets the button true without firing; the release fires exactly once and resets it,
// wherever the pointer ends up.
TEST_F(ButtonTest, FiresOnceOnReleaseWhereverThePointerIs) {
    Counter counter;
    ofxButton button;
    button.addListener(&counter, &Counter::fired);  // bound before set-up, as the application does
    button.setup("Render");
    button.setPosition(0, 0);

    EXPECT_TRUE(press(button, 5, 5));
    EXPECT_TRUE(bool(button));
    EXPECT_EQ(counter.calls, 0) << "holding does nothing";
    EXPECT_FALSE(drag(button, 900, 900));
    EXPECT_TRUE(release(button, 900, 900));
    EXPECT_FALSE(bool(button));
    EXPECT_EQ(counter.calls, 1);

    EXPECT_FALSE(release(button, 5, 5)) << "a second release has no press to end";
    EXPECT_EQ(counter.calls, 1);

    // The press at x 200 misses the square, so the following release has nothing to end and fires
    // nothing.
    EXPECT_FALSE(press(button, 200, 5)) << "off the square";
    release(button, 200, 5);
    EXPECT_EQ(counter.calls, 1);
}

// Adding the same listener twice still yields one call per click, and one remove is enough to
// silence it.
TEST_F(ButtonTest, BindingTwiceBindsOnceAndTheValueIsNotSaved) {
    Counter counter;
    ofxButton button;
    button.addListener(&counter, &Counter::fired);
    button.addListener(&counter, &Counter::fired);
    button.setup("Save PNG");
    EXPECT_FALSE(button.getParameter().isSerializable());
    press(button, 5, 5);
    release(button, 5, 5);
    EXPECT_EQ(counter.calls, 1);
    button.removeListener(&counter, &Counter::fired);
    press(button, 5, 5);
    release(button, 5, 5);
    EXPECT_EQ(counter.calls, 1);
}

using LabelTest = GuiSizes;

// The label converts to and from its text, and all three mouse handlers decline every event.
TEST_F(LabelTest, TakesNoMouseInputAndConvertsToItsText) {
    ofxLabel label;
    label.setup("Name", "Orvek Manstrel");
    EXPECT_EQ(std::string(label), "Orvek Manstrel");
    label = "Someone Else";
    EXPECT_EQ(label.getParameter().toString(), "Someone Else");
    EXPECT_FALSE(press(label, 5, 5));
    EXPECT_FALSE(drag(label, 6, 5));
    EXPECT_FALSE(release(label, 6, 5));
}

using ColorSliderTest = GuiSizes;

// The colour control holds four component sliders named r, g, b and a, stacked under its header.
TEST_F(ColorSliderTest, SubSlidersChangeOneComponentAndAlphaStays255) {
    ofxColorSlider_<unsigned char> color;
    color.setup("Background Color", ofColor(55, 55, 55, 255), ofColor(0, 0, 0, 255), ofColor(255, 255, 255, 255));
    color.setPosition(0, 0);
    ASSERT_EQ(color.getNumControls(), 4u);
    const char* names[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(color.getComponentSlider(i).getName(), names[i]);

    // Rows: header 0-23, then r, g, b, a one row (plus a gap) apart.
    ofRectangle g = color.getComponentSlider(1).getShape();
    // Pressing halfway along the g row sets g to 0.5 * 255 = 127.5, which lands on 127; the other
    // components stay unchanged.
    EXPECT_TRUE(press(color, 384 * 0.5f, g.y + 2));
    release(color, 0, 0);
    EXPECT_EQ(ofColor(color), ofColor(55, 127, 55, 255));

    ofRectangle a = color.getComponentSlider(3).getShape();
    // At the left edge, the middle and the last pixel of the a row, press and a far-left drag are
    // taken but alpha remains 255.
    for (float x : {a.x, a.x + 100, a.x + a.width - 1}) {
        EXPECT_TRUE(press(color, x, a.y + 2));
        EXPECT_TRUE(drag(color, x - 500, a.y + 2));
        release(color, x, a.y);
        EXPECT_EQ(ofColor(color).a, 255);
    }

    // A string load writes every component, alpha included, so the a slider shows 4 although the
    // mouse never moves it off 255.
    color.getValueParameter().fromString("1, 2, 3, 4");  // as a settings load does
    EXPECT_EQ(int(color.getComponentSlider(0)), 1);
    EXPECT_EQ(int(color.getComponentSlider(3)), 4);
}

// The colour and the vector control keep value and sliders in step the
// same way: a write on either side reaches the other, and the value's
// listeners hear each change once (the echo from the sliders back into the
// value is not a second change).
template <typename Control, typename Value, typename Component>
void expectInStep(Control& control, const Value& written, int k, Component slid, const Value& afterSlide,
                  const std::vector<Component>& writtenComponents) {
    // Collects every value the listener reports, so a duplicate notification from the slider echo
    // would show up as an extra entry.
    std::vector<Value> heard;
    struct Listener {
        std::vector<Value>* heard;
        void changed(Value& v) { heard->push_back(v); }
    } listener{&heard};
    control.getValueParameter().addListener(&listener, &Listener::changed);

    // Writing the whole value must push each component into its slider.
    control = written;
    for (std::size_t i = 0; i < writtenComponents.size(); ++i) {
        EXPECT_EQ(Component(control.getComponentSlider(static_cast<int>(i))), writtenComponents[i]) << i;
    }
    // Writing one component slider must rebuild the value with just that component changed,
    // producing exactly one more notification.
    control.getComponentSlider(k) = slid;
    EXPECT_EQ(Value(control), afterSlide);
    EXPECT_EQ(heard, (std::vector<Value>{written, afterSlide}));

    control.getValueParameter().removeListener(&listener, &Listener::changed);
}

// The colour case moves b (index 2) to 200 and the vector case moves y (index 1) to 500, keeping
// the remaining components.
TEST(CompoundSliders, ValueAndSlidersStayInStep) {
    ofxColorSlider_<unsigned char> color;
    color.setup("Main Color", ofColor(255, 255, 255, 255), ofColor(0, 0, 0, 255), ofColor(255, 255, 255, 255));
    expectInStep<ofxColorSlider_<unsigned char>, ofColor, unsigned char>(
        color, ofColor(1, 2, 3, 100), 2, 200, ofColor(1, 2, 200, 100), {1, 2, 3, 100});

    ofxVecSlider_<ofVec2f> position;
    position.setup("Position", ofVec2f(0, 0), ofVec2f(0, 0), ofVec2f(1920, 1080));
    expectInStep<ofxVecSlider_<ofVec2f>, ofVec2f, float>(position, ofVec2f(30, 40), 1, 500, ofVec2f(30, 500),
                                                         {30, 40});
}

using PanelTest = GuiSizes;

// A panel laid out like the application's, smaller.
struct SmallPanel {
    // The panel is set up at (10, 10) with no title; its header is one 24-pixel row.
    ofxPanel gui;
    ofxSlider<int> fps;
    ofxVecSlider_<ofVec2f> position;
    ofxToggle loop;
    ofxButton render;
    ofxLabel name;
    ofxColorSlider_<unsigned char> color;

    SmallPanel() {
        gui.setup("", "settings.xml", 10, 10);
        gui.add(fps.setup("FPS", 60, 0, 200));
        gui.add(position.setup("Position", ofVec2f(0, 0), ofVec2f(0, 0), ofVec2f(1920, 1080)));
        gui.add(loop.setup("Loop", true));
        gui.add(render.setup("Render"));
        gui.add(name.setup("Name", "Orvek Manstrel"));
        gui.add(color.setup("Main Color", ofColor(255, 255, 255, 255), ofColor(0, 0, 0, 255),
                            ofColor(255, 255, 255, 255)));
    }
};

// Rows start at x 10 and each begins at or below where the previous one ended, the first below the
// header ending at y 34; the panel ends exactly at the bottom of its last row.
TEST_F(PanelTest, StacksControlsAndGroupsTheirParametersInAddingOrder) {
    SmallPanel p;
    EXPECT_EQ(p.gui.getWidth(), 384);
    const ofxBaseGui* rows[] = {&p.fps, &p.position, &p.loop, &p.render, &p.name, &p.color};
    float y = 10 + 24;
    for (const ofxBaseGui* row : rows) {
        EXPECT_EQ(row->getShape().x, 10);
        EXPECT_GT(row->getShape().y, y - 1);
        y = row->getShape().y + row->getShape().height;
    }
    EXPECT_EQ(p.gui.getShape().y + p.gui.getHeight(), y) << "the panel ends with its last row";

    auto& group = p.gui.getParameter().castGroup();
    std::vector<std::string> names;
    for (auto& member : group) names.push_back(member->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"FPS", "Position", "Loop", "Render", "Name", "Main Color"}));
    // The colour and the vector are one parameter each, not their sliders.
    EXPECT_EQ(group.get(5).getInternalObject(), p.color.getParameter().getInternalObject());

    // Moving the panel must carry nested sub-sliders along, keeping the a slider's vertical offset
    // from the panel's top.
    float alphaOffset = p.color.getComponentSlider(3).getShape().y - p.gui.getShape().y;
    p.gui.setPosition(1526, 40);
    EXPECT_EQ(p.color.getComponentSlider(3).getShape().x, 1526);
    EXPECT_EQ(p.color.getComponentSlider(3).getShape().y, 40 + alphaOffset);
}

// The fold area is the rightmost 60 pixels of the vector control's header. Folding shrinks that
// control to one 24-pixel row and lifts the rows below it; unfolding restores them.
TEST_F(PanelTest, FoldAreaFoldsAGroupAndTheRowsBelowMoveUp) {
    SmallPanel p;
    ofRectangle fold = p.position.getFoldShape();
    EXPECT_EQ(fold.width, 60);
    EXPECT_EQ(fold.x + fold.width, p.position.getShape().x + 384);
    float loopY = p.loop.getShape().y;
    float panelHeight = p.gui.getHeight();

    EXPECT_TRUE(press(p.gui, fold.x + 1, fold.y + 1));
    release(p.gui, fold.x + 1, fold.y + 1);
    EXPECT_TRUE(p.position.isMinimized());
    EXPECT_EQ(p.position.getHeight(), 24);
    EXPECT_LT(p.loop.getShape().y, loopY);
    EXPECT_LT(p.gui.getHeight(), panelHeight);

    // The folded sliders take nothing.
    ofRectangle x = p.position.getComponentSlider(0).getShape();
    // Folded sub-sliders keep their shapes but take no press, so the x component stays 0.
    EXPECT_FALSE(press(p.position, x.x + 100, x.y + 2));
    EXPECT_EQ(float(p.position.getComponentSlider(0)), 0);

    EXPECT_TRUE(press(p.gui, fold.x + 1, fold.y + 1));
    EXPECT_FALSE(p.position.isMinimized());
    EXPECT_EQ(p.loop.getShape().y, loopY);

    EXPECT_FALSE(press(p.gui, fold.x - 5, fold.y + 1)) << "the header left of the fold area";
}

TEST_F(PanelTest, MouseRulesOfThePanel) {
    SmallPanel p;
    // Header: the press goes on, the drag moves the panel and is taken.
    EXPECT_FALSE(press(p.gui, 100, 15));
    EXPECT_TRUE(drag(p.gui, 150, 25));
    EXPECT_EQ(p.gui.getPosition(), ofVec2f(60, 20));
    EXPECT_EQ(p.fps.getShape().x, 60);
    EXPECT_TRUE(release(p.gui, 2000, 2000));

    // Label row: press and drag go on; the release inside the panel is taken.
    ofRectangle name = p.name.getShape();
    EXPECT_FALSE(press(p.gui, name.x + 50, name.y + 5));
    EXPECT_FALSE(drag(p.gui, name.x + 60, name.y + 5));
    EXPECT_TRUE(release(p.gui, name.x + 60, name.y + 5));

    // Outside the panel with nothing held: untouched.
    EXPECT_FALSE(press(p.gui, 1000, 1000));
    EXPECT_FALSE(drag(p.gui, 1000, 1001));
    EXPECT_FALSE(release(p.gui, 1000, 1001));

    // A slider press holds it: drags anywhere are taken, and so is the
    // release outside the panel.
    ofRectangle fps = p.fps.getShape();
    // Pressing at the fps row's left edge sets the minimum 0; the held slider then takes drags and
    // the release anywhere, and a far drag clamps it to 200.
    EXPECT_TRUE(press(p.gui, fps.x, fps.y + 1));
    EXPECT_EQ(int(p.fps), 0);
    EXPECT_TRUE(drag(p.gui, 3000, 3000));
    EXPECT_EQ(int(p.fps), 200);
    EXPECT_TRUE(release(p.gui, 3000, 3000));

    // A pressed toggle keeps the drag only while the pointer is over it.
    ofRectangle box = p.loop.getCheckboxShape();
    EXPECT_TRUE(press(p.gui, box.x + 2, box.y + 2));
    EXPECT_TRUE(drag(p.gui, box.x + 200, box.y + 2));
    EXPECT_FALSE(drag(p.gui, box.x + 200, box.y + 200));
}

// With the serializer removed, save and load each log exactly one error and do nothing else.
TEST(BaseGuiFiles, WithoutSerializerNothingHappensButAnError) {
    LogCapture log;
    ofxLabel label;
    label.setup("Name", "x");
    label.serializer.reset();
    label.saveToFile("never.xml");
    label.loadFromFile("never.xml");
    EXPECT_TRUE(log.contains("ofxGui", "element has no serializer to save to"));
    EXPECT_TRUE(log.contains("ofxGui", "element has no serializer to load from"));
    EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
