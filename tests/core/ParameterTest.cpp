// Parameters notify on every set, never clamp, share their value between
// copies and tell their groups after their own listeners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "ofParameter.h"

namespace {
// Records each notification as the watcher's name followed by the value, in one shared log, so
// several listeners can be checked for order as well as values.
struct Watcher {
    std::vector<std::string>* log;
    std::string name;
    void onInt(int& v) { log->push_back(name + " " + std::to_string(v)); }
    void onVec(ofVec2f& v) { log->push_back(name + " " + ofToString(v)); }
    void onAny(ofAbstractParameter& p) { log->push_back(name + " " + p.getName() + "=" + p.toString()); }
};
}  // namespace

// The min and max passed to the constructor are only stored as the range. set keeps values outside
// it unchanged, and setting the same value twice notifies twice.
TEST(Parameter, SettingStoresAsGivenAndNotifiesEveryTime) {
    std::vector<std::string> log;
    Watcher w{&log, "w"};
    ofParameter<int> interval("In Interval", 1000, 0, 10000);
    interval.addListener(&w, &Watcher::onInt);
    interval = 20000;
    interval.set(-5);
    interval.set(-5);
    EXPECT_EQ(interval.get(), -5);
    EXPECT_EQ(interval.getMin(), 0);
    EXPECT_EQ(interval.getMax(), 10000);
    EXPECT_EQ(log, (std::vector<std::string>{"w 20000", "w -5", "w -5"}));

    // Vector parameters behave the same way: -300, 5000 lies outside 0..1920 by 0..1080 and is
    // still stored and reported as given.
    ofParameter<ofVec2f> position("Position", {0, 0}, {0, 0}, {1920, 1080});
    position.addListener(&w, &Watcher::onVec);
    position = ofVec2f(-300, 5000);
    EXPECT_EQ(position.get(), ofVec2f(-300, 5000));
    EXPECT_EQ(log.back(), "w -300, 5000");
}

TEST(Parameter, CopiesAndGroupMembersShareOneValue) {
    ofParameter<int> a("FPS", 60);
    // Copying an ofParameter gives a second handle on the same value, so assigning 30 to the copy
    // changes a.
    ofParameter<int> copy = a;
    ofParameterGroup group;
    group.add(a);
    copy = 30;
    EXPECT_EQ(a.get(), 30);
    EXPECT_EQ(group.get(0).cast<int>().get(), 30);
    // Setting through the group's abstract entry parses the string into the shared int.
    group.get(0).fromString("12");
    EXPECT_EQ(a.get(), 12);
    // The equal internal objects show the group holds the shared value rather than its own.
    EXPECT_EQ(group.get(0).getInternalObject(), a.getInternalObject());
}

// One assignment notifies the parameter's own listener first, then the group holding it, then that
// group's parent. Each group passes the changed parameter itself, not the group.
TEST(Parameter, GroupsHearAfterTheParameterAndUpTheirParents) {
    std::vector<std::string> log;
    Watcher own{&log, "own"}, inner{&log, "inner"}, outer{&log, "outer"};
    ofParameter<int> timeline("timeline", 0);
    ofParameterGroup innerGroup, outerGroup;
    innerGroup.setName("inner");
    innerGroup.add(timeline);
    outerGroup.add(innerGroup);
    ofAddListener(outerGroup.parameterChangedE(), &outer, &Watcher::onAny);
    ofAddListener(innerGroup.parameterChangedE(), &inner, &Watcher::onAny);
    timeline.addListener(&own, &Watcher::onInt);
    timeline = 30;
    EXPECT_EQ(log, (std::vector<std::string>{"own 30", "inner timeline=30", "outer timeline=30"}));
    log.clear();
    // This stores the value without notifying anyone: not the parameter's own listener and not
    // either group.
    timeline.setWithoutEventNotifications(60);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(timeline.get(), 60);
}

// The group indexes members in insertion order, and find matches names case-sensitively, returning
// null when none match. A true bool prints as "1".
TEST(Parameter, GroupKeepsOrderAndFindsByName) {
    ofParameter<int> fps("FPS", 60);
    ofParameter<bool> loop("Loop", true);
    ofParameter<std::string> name("Name", "Orvek Manstrel");
    ofParameterGroup group;
    group.add(fps);
    group.add(loop);
    group.add(name);
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[0].getName(), "FPS");
    EXPECT_EQ(group[2].toString(), "Orvek Manstrel");
    ASSERT_NE(group.find("Loop"), nullptr);
    EXPECT_EQ(group.find("Loop")->toString(), "1");
    EXPECT_EQ(group.find("loop"), nullptr);
}

TEST(Parameter, SerializableFlagAndTriggers) {
    ofParameter<bool> button("Save PNG", false);
    EXPECT_TRUE(button.isSerializable());
    button.setSerializable(false);
    // The copy made after the flag was cleared also reports it cleared.
    ofParameter<bool> sameButton = button;
    EXPECT_FALSE(sameButton.isSerializable());

    int fired = 0;
    struct Counter {
        int* n;
        void onTrigger() { ++*n; }
    } counter{&fired};
    // A void parameter carries no value. trigger() and fromString with any text both fire its
    // listeners, so the two calls count two.
    ofParameter<void> trigger("go");
    trigger.addListener(&counter, &Counter::onTrigger);
    trigger.trigger();
    trigger.fromString("anything");
    EXPECT_EQ(fired, 2);
}
