#pragma once

#include <string>
#include <vector>

#include "ofxGuiGroup.h"
#include "ofxSlider.h"

// What a compound value is made of: specialised next to each control that
// shows one (the number of components, their slider names and access to
// the component at an index).
template <typename Value>
struct ofxComponents;

// A compound value (a colour, a vector) shown as a header and one slider per
// component, each over its component's range. The value is one parameter;
// the sliders follow it and write back into it.
template <typename Value>
class ofxComponentSliders : public ofxGuiGroup {
public:
    using Components = ofxComponents<Value>;
    using Component = typename Components::Component;
    static constexpr int kComponents = Components::kCount;

    // The value itself, not its component sliders.
    ofAbstractParameter& getParameter() override { return value_; }
    ofParameter<Value>& getValueParameter() { return value_; }
    Value getMin() const { return value_.getMin(); }
    Value getMax() const { return value_.getMax(); }
    ofxSlider<Component>& getComponentSlider(int i) { return sliders_[i]; }
    operator const Value&() const { return value_.get(); }

protected:
    ofxComponentSliders() {
        listeners_.push_back(value_.listen(this, &ofxComponentSliders::onValueChanged, OF_EVENT_ORDER_BEFORE_APP));
        for (auto& s : sliders_) {
            listeners_.push_back(
                s.getValueParameter().listen(this, &ofxComponentSliders::onComponentChanged, OF_EVENT_ORDER_BEFORE_APP));
        }
    }

    void setupComponents(const std::string& name, const Value& value, const Value& min, const Value& max, float width,
                         float height) {
        ofxGuiGroup::setup(name, shape_.x, shape_.y, width, height);
        Value v = value, lo = min, hi = max;
        syncing_ = true;
        value_.set(name, value, min, max);
        for (int i = 0; i < kComponents; ++i) {
            sliders_[i].setup(Components::kNames[i], Components::get(v, i), Components::get(lo, i),
                              Components::get(hi, i), width, height);
            add(&sliders_[i]);
        }
        syncing_ = false;
    }

    // Stores the value without clamping and notifies its listeners.
    void store(const Value& value) { value_ = value; }

private:
    void onComponentChanged(Component&) {
        if (syncing_) return;
        syncing_ = true;
        Value v;
        for (int i = 0; i < kComponents; ++i) Components::get(v, i) = sliders_[i].getValueParameter().get();
        value_ = v;
        syncing_ = false;
    }

    void onValueChanged(Value& value) {
        if (syncing_) return;
        syncing_ = true;
        for (int i = 0; i < kComponents; ++i) sliders_[i] = Components::get(value, i);
        syncing_ = false;
    }

    ofParameter<Value> value_;
    ofxSlider<Component> sliders_[kComponents];
    // Set while one side writes the other, so the echo is ignored.
    bool syncing_ = false;
    // Last, so the bindings go before the values they watch.
    std::vector<ofEventListener> listeners_;
};
