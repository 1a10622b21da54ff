// Listener order, consumption and the binding rules that the panel and the
// buttons rely on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofEvents.h"

namespace {

// `consume` is what onIntConsuming returns, so a test can decide whether this listener stops
// delivery.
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

// Free functions cannot capture, so freeListener logs through this global.
std::vector<std::string>* freeLog = nullptr;
void freeListener(int&) { freeLog->push_back("free"); }

}  // namespace

// Listeners run in ascending priority, BEFORE_APP then APP then AFTER_APP, and ties keep the order
// they were added. ofNotifyEvent returns false when nobody consumed the event.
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

// The listener at BEFORE_APP - 1 runs first and does not consume. gui then consumes, so app is
// skipped and notify returns true.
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

// Re-adding a at 100 moves its existing binding ahead of b at 150 instead of adding a second one,
// which is why size() is 2.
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

// One object with two member functions gives two bindings, and the free function added twice is
// bound once. Removal matches the exact object and function pair.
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
    // Removes both `victim` and itself from `event` while that event is being delivered.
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

// The remover runs first at priority 0 and unbinds `later` before its turn, so `later` is skipped
// in this delivery and the next. The remover is gone from the second delivery as well.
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
// Records the global current and previous pointer positions at the moment it is called.
struct PointerSpy {
    std::vector<int> seen;
    void onMouse(ofMouseEventArgs&) {
        seen = {ofGetMouseX(), ofGetMouseY(), ofGetPreviousMouseX(), ofGetPreviousMouseY()};
    }
};
}  // namespace

// At priority -1000 the spy runs before anything else, yet it already sees the new position and
// the previous one. The scroll at 99,99 leaves both untouched, so the release still reports 15,27
// as previous.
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

// ---- Listener handles ------------------------------------------------------

TEST(EventListener, RemovesItsOwnBindingWhenDestroyed) {
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    ofEvent<int> e;
    int v = 0;
    {
        // ofListen returns a handle that removes its binding when it is destroyed.
        ofEventListener first = ofListen(e, &a, &Recorder::onInt, OF_EVENT_ORDER_APP);
        ofEventListener other = ofListen(e, &b, &Recorder::onInt, OF_EVENT_ORDER_BEFORE_APP);
        ofNotifyEvent(e, v);
        EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
        // Binding the same pair again replaces the binding, as ofAddListener
        // does; the replaced handle has nothing left to remove.
        ofEventListener again = ofListen(e, &a, &Recorder::onInt, OF_EVENT_ORDER_BEFORE_APP - 1);
        // The binding was taken over by `again`, so this only empties `first`. `a` still runs, now
        // at BEFORE_APP - 1, ahead of b.
        first.unsubscribe();
        EXPECT_TRUE(first.empty());
        log.clear();
        ofNotifyEvent(e, v);
        EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    }
    // Leaving the block destroyed `again` and `other`, removing their bindings.
    EXPECT_EQ(e.size(), 0u);
    log.clear();
    ofNotifyEvent(e, v);
    EXPECT_TRUE(log.empty());

    // An event that goes first leaves its handles nothing to do.
    auto shortLived = std::make_unique<ofEvent<int>>();
    // Once the event is destroyed, unsubscribe() on this handle has nothing to remove and just
    // empties it.
    ofEventListener outliving = ofListen(*shortLived, &a, &Recorder::onInt);
    shortLived.reset();
    outliving.unsubscribe();
    EXPECT_TRUE(outliving.empty());
}

namespace {
// Drops handles (another's, then its own) while the event is being delivered.
struct HandleDropper {
    // A handle owned by another listener, which this listener unsubscribes mid-delivery.
    std::vector<std::string>* log;
    ofEventListener* victim;
    ofEventListener own;
    void onInt(int&) {
        log->push_back("dropper");
        victim->unsubscribe();
        // Assigning an empty handle drops this listener's own binding during its own call.
        own = ofEventListener();
    }
};
}  // namespace

// Same scenario as the Remover test, but driven through handles.
TEST(EventListener, DroppedDuringDeliveryIsNotCalledAfterwards) {
    std::vector<std::string> log;
    Recorder later{&log, "later"}, after{&log, "after"};
    ofEvent<int> e;
    ofEventListener laterHandle = ofListen(e, &later, &Recorder::onInt, 10);
    ofEventListener afterHandle = ofListen(e, &after, &Recorder::onInt, 20);
    HandleDropper dropper{&log, &laterHandle, {}};
    dropper.own = ofListen(e, &dropper, &HandleDropper::onInt, 0);
    int v = 0;
    ofNotifyEvent(e, v);
    EXPECT_EQ(log, (std::vector<std::string>{"dropper", "after"}));
    log.clear();
    ofNotifyEvent(e, v);
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

// Moving a handle transfers the binding and leaves the source empty. Move-assigning over a handle
// removes the binding it held.
TEST(EventListener, MoveCarriesTheBindingAndAssignmentDropsTheOldOne) {
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
    ofEvent<void> trigger;
    ofEventListener held;
    EXPECT_TRUE(held.empty());
    {
        ofEventListener made = ofListen(trigger, &a, &Recorder::onTrigger);
        held = std::move(made);
        // The moved-from handle is now empty, so destroying it at the end of the block removes
        // nothing.
        EXPECT_TRUE(made.empty());
    }  // the moved-from handle goes without removing anything
    ofNotifyEvent(trigger);
    EXPECT_EQ(log, std::vector<std::string>{"a"});

    std::vector<ofEventListener> handles;
    handles.push_back(std::move(held));
    handles.push_back(ofListen(trigger, &b, &Recorder::onTrigger));
    handles.resize(8);  // the vector moves its handles as it grows
    log.clear();
    ofNotifyEvent(trigger);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    // The target's old binding, a's, is removed, and b's binding moves over, leaving one binding.
    handles[0] = std::move(handles[1]);  // a's binding goes, b's stays once
    EXPECT_EQ(trigger.size(), 1u);
    log.clear();
    ofNotifyEvent(trigger);
    EXPECT_EQ(log, std::vector<std::string>{"b"});
    // Destroying the remaining handles removes the last binding.
    handles.clear();
    EXPECT_EQ(trigger.size(), 0u);
}
