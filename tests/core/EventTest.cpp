// Listener order, consumption and the binding rules that the panel and the
// buttons rely on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofEvents.h"

namespace {

struct Recorder {
    std::vector<std::string>* log;
    std::string name;
    bool consume = false;
    void onInt(int&) { log->push_back(name); }
    bool onIntConsuming(int&) {
        log->push_back(name);
        return consume;
    }
    void onTrigger() { log->push_back(name); }
    void onOther(int&) { log->push_back(name + "-other"); }
};

std::vector<std::string>* freeLog = nullptr;
void freeListener(int&) { freeLog->push_back("free"); }

}  // namespace

TEST(Event, AscendingPriorityThenAddingOrder) {
    std::vector<std::string> log;
    Recorder app{&log, "app"}, gui{&log, "gui"}, button{&log, "button"}, app2{&log, "app2"};
    ofEvent<int> e;
    ofAddListener(e, &button, &Recorder::onInt, OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(e, &app, &Recorder::onInt, OF_EVENT_ORDER_APP);
    ofAddListener(e, &gui, &Recorder::onInt, OF_EVENT_ORDER_BEFORE_APP);
    ofAddListener(e, &app2, &Recorder::onInt, OF_EVENT_ORDER_APP);
    int v = 0;
    EXPECT_FALSE(ofNotifyEvent(e, v));
    EXPECT_EQ(log, (std::vector<std::string>{"gui", "app", "app2", "button"}));
}

TEST(Event, ConsumingListenerStopsLaterOnesOnly) {
    std::vector<std::string> log;
    Recorder gui{&log, "gui", true}, app{&log, "app"}, first{&log, "first"};
    ofEvent<int> e;
    ofAddListener(e, &app, &Recorder::onInt, OF_EVENT_ORDER_APP);
    ofAddListener(e, &gui, &Recorder::onIntConsuming, OF_EVENT_ORDER_BEFORE_APP);
    ofAddListener(e, &first, &Recorder::onIntConsuming, OF_EVENT_ORDER_BEFORE_APP - 1);
    int v = 0;
    EXPECT_TRUE(ofNotifyEvent(e, v));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "gui"}));
    log.clear();
    gui.consume = false;
    EXPECT_FALSE(ofNotifyEvent(e, v));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "gui", "app"}));
}

TEST(Event, SameBindingAddedTwiceIsBoundOnceAtTheLastPriority) {
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    ofEvent<void> trigger;
    ofAddListener(trigger, &a, &Recorder::onTrigger, 200);
    ofAddListener(trigger, &b, &Recorder::onTrigger, 150);
    ofAddListener(trigger, &a, &Recorder::onTrigger, 100);
    EXPECT_EQ(trigger.size(), 2u);
    ofNotifyEvent(trigger);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST(Event, BindingsDifferByObjectAndByMemberFunction) {
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    ofEvent<int> e;
    ofAddListener(e, &a, &Recorder::onInt);
    ofAddListener(e, &b, &Recorder::onInt);
    ofAddListener(e, &a, &Recorder::onOther);
    freeLog = &log;
    ofAddListener(e, &freeListener);
    ofAddListener(e, &freeListener);
    int v = 0;
    ofNotifyEvent(e, v);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a-other", "free"}));
    log.clear();
    ofRemoveListener(e, &a, &Recorder::onInt);
    ofRemoveListener(e, &freeListener);
    ofNotifyEvent(e, v);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a-other"}));
}

namespace {
// Removes another listener (or itself) while the event is being delivered.
struct Remover {
    ofEvent<int>* event;
    Recorder* victim;
    std::vector<std::string>* log;
    void onInt(int&) {
        log->push_back("remover");
        ofRemoveListener(*event, victim, &Recorder::onInt);
        ofRemoveListener(*event, this, &Remover::onInt);
    }
};
}  // namespace

TEST(Event, ListenerRemovedDuringDeliveryIsNotCalledAfterwards) {
    std::vector<std::string> log;
    Recorder later{&log, "later"}, after{&log, "after"};
    ofEvent<int> e;
    Remover remover{&e, &later, &log};
    ofAddListener(e, &remover, &Remover::onInt, 0);
    ofAddListener(e, &later, &Recorder::onInt, 10);
    ofAddListener(e, &after, &Recorder::onInt, 20);
    int v = 0;
    ofNotifyEvent(e, v);
    EXPECT_EQ(log, (std::vector<std::string>{"remover", "after"}));
    log.clear();
    ofNotifyEvent(e, v);
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

namespace {
struct PointerSpy {
    std::vector<int> seen;
    void onMouse(ofMouseEventArgs&) {
        seen = {ofGetMouseX(), ofGetMouseY(), ofGetPreviousMouseX(), ofGetPreviousMouseY()};
    }
};
}  // namespace

TEST(CoreEvents, PointerPositionsAreUpdatedBeforeAnyListener) {
    auto& events = ofEvents();
    PointerSpy spy;
    ofAddListener(events.mouseDragged, &spy, &PointerSpy::onMouse, -1000);
    ofAddListener(events.mouseReleased, &spy, &PointerSpy::onMouse, -1000);
    events.notifyMouseMoved(3, 4);
    events.notifyMousePressed(10, 20, 0);
    EXPECT_TRUE(ofGetMousePressed(0));
    EXPECT_FALSE(ofGetMousePressed(1));
    events.notifyMouseDragged(15, 27, 0);
    EXPECT_EQ(spy.seen, (std::vector<int>{15, 27, 10, 20}));
    // Scrolling is not a pointer step.
    events.notifyMouseScrolled(99, 99, 0, 1);
    events.notifyMouseReleased(16, 28, 0);
    EXPECT_EQ(spy.seen, (std::vector<int>{16, 28, 15, 27}));
    EXPECT_FALSE(ofGetMousePressed());
    ofRemoveListener(events.mouseDragged, &spy, &PointerSpy::onMouse);
    ofRemoveListener(events.mouseReleased, &spy, &PointerSpy::onMouse);
}
