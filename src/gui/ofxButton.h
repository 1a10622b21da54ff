#pragma once

#include <string>

#include "ofxToggle.h"

// A toggle-looking row whose value is true only while its square is held.
// Its value is never written to the settings file. The trigger event fires
// when the value returns to false, that is on the release of a press on the
// square, wherever the pointer is by then.
class ofxButton : public ofxToggle {
public:
    ofxButton();

    ofxButton* setup(const std::string& name, float width = ofxGuiGetDefaultWidth(),
                     float height = ofxGuiGetDefaultHeight());

    // Binds a member function to the trigger; binding the same pair again
    // leaves one binding.
    template <class O, class R>
    void addListener(O* obj, R (O::*method)(), int priority = OF_EVENT_ORDER_AFTER_APP) {
        ofAddListener(triggerEvent, obj, method, priority);
    }
    template <class O, class R>
    void removeListener(O* obj, R (O::*method)(), int priority = OF_EVENT_ORDER_AFTER_APP) {
        ofRemoveListener(triggerEvent, obj, method, priority);
    }

    ofEvent<void> triggerEvent;

protected:
    void pressCheckbox() override;
    void releaseCheckbox() override;
    void render() override;

private:
    void valueChanged(bool& value);
    bool wasPressed_ = false;
    ofEventListener valueListener_;
};
