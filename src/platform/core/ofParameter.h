#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ofEvent.h"
#include "ofLog.h"
#include "ofStringConv.h"

template <typename T>
class ofParameter;
class ofParameterGroup;

// The base that the panel, the settings file and the application see of every
// named, observable value, and of groups of them.
class ofAbstractParameter {
public:
    virtual ~ofAbstractParameter() = default;

    virtual std::string getName() const = 0;
    virtual void setName(const std::string& name) = 0;
    // The value text of the settings file, and its reading.
    virtual std::string toString() const = 0;
    virtual void fromString(const std::string& text) = 0;
    // The run-time type name of the parameter class (ofParameter<int>, ...).
    virtual std::string type() const { return typeid(*this).name(); }
    // getName() with each of " <>{}[],()/\." turned into "_".
    virtual std::string getEscapedName() const { return escape(getName()); }
    virtual std::string escape(const std::string& text) const;
    virtual bool isSerializable() const = 0;

    // A new parameter object sharing this one's value.
    virtual std::shared_ptr<ofAbstractParameter> newReference() const = 0;
    // Registers a group that is told after each change of this value.
    virtual void setParent(ofParameterGroup& parent) = 0;
    // The shared value's identity: two references to one value answer the same.
    virtual const void* getInternalObject() const = 0;

    template <typename T>
    ofParameter<T>& cast() {
        return static_cast<ofParameter<T>&>(*this);
    }
    template <typename T>
    const ofParameter<T>& cast() const {
        return static_cast<const ofParameter<T>&>(*this);
    }
    ofParameterGroup& castGroup();
    const ofParameterGroup& castGroup() const;
};

namespace of_detail {

struct GroupData {
    std::string name;
    std::vector<std::shared_ptr<ofAbstractParameter>> parameters;
    bool serializable = true;
    ofEvent<ofAbstractParameter> parameterChangedE;
    std::vector<std::weak_ptr<GroupData>> parents;
};

// Tells a group (and, through it, the groups above it) that a member changed.
void notifyGroupChanged(const std::shared_ptr<GroupData>& group, ofAbstractParameter& changed);

}  // namespace of_detail

// A named value with a minimum and a maximum that are never enforced: setting
// it stores the value as given, notifies its listeners, then its groups.
// Copies share the value (a control and the panel's group see one value).
template <typename T>
class ofParameter : public ofAbstractParameter {
public:
    ofParameter() : obj_(std::make_shared<Value>()) {}
    ofParameter(const ofParameter& other) = default;
    explicit ofParameter(const T& v) : ofParameter() { obj_->value = v; }
    ofParameter(const std::string& name, const T& v) : ofParameter() {
        obj_->name = name;
        obj_->value = v;
    }
    ofParameter(const std::string& name, const T& v, const T& min, const T& max) : ofParameter(name, v) {
        obj_->min = min;
        obj_->max = max;
    }

    // Assigning from another parameter sets this one's value; it does not
    // rebind (use makeReferenceTo for that).
    ofParameter& operator=(const ofParameter& other) {
        if (this != &other) set(other.get());
        return *this;
    }
    ofParameter& operator=(const T& v) {
        set(v);
        return *this;
    }

    ofParameter& set(const T& v) {
        eventsSetValue(v);
        return *this;
    }
    ofParameter& set(const std::string& name, const T& v) {
        setName(name);
        set(v);
        return *this;
    }
    ofParameter& set(const std::string& name, const T& v, const T& min, const T& max) {
        setName(name);
        obj_->min = min;
        obj_->max = max;
        set(v);
        return *this;
    }
    // Stores without notifying anyone.
    void setWithoutEventNotifications(const T& v) { obj_->value = v; }

    // Stores, notifies the listeners, then the parent groups.
    void eventsSetValue(const T& v) {
        obj_->value = v;
        T notified = obj_->value;
        obj_->changedE.notify(notified);
        auto parents = obj_->parents;
        for (auto& weak : parents) {
            if (auto group = weak.lock()) of_detail::notifyGroupChanged(group, *this);
        }
    }

    const T& get() const { return obj_->value; }
    operator const T&() const { return obj_->value; }
    const T* operator->() const { return &obj_->value; }

    const T& getMin() const { return obj_->min; }
    const T& getMax() const { return obj_->max; }
    void setMin(const T& v) { obj_->min = v; }
    void setMax(const T& v) { obj_->max = v; }

    std::string getName() const override { return obj_->name; }
    void setName(const std::string& name) override { obj_->name = name; }

    std::string toString() const override {
        try {
            return ofToString(obj_->value);
        } catch (...) {
            ofLogError("ofParameter") << "Trying to serialize non-serializable parameter";
            return "";
        }
    }
    void fromString(const std::string& text) override {
        try {
            set(ofFromString<T>(text));
        } catch (...) {
            ofLogError("ofParameter") << "Trying to de-serialize non-serializable parameter";
        }
    }

    bool isSerializable() const override { return obj_->serializable; }
    void setSerializable(bool serializable) { obj_->serializable = serializable; }

    std::shared_ptr<ofAbstractParameter> newReference() const override {
        return std::make_shared<ofParameter<T>>(*this);
    }
    void setParent(ofParameterGroup& parent) override;
    const void* getInternalObject() const override { return obj_.get(); }
    void makeReferenceTo(const ofParameter& other) { obj_ = other.obj_; }

    ofEvent<T>& changedEvent() { return obj_->changedE; }

    template <typename Obj, typename R, typename Arg>
    void addListener(Obj* object, R (Obj::*method)(Arg&), int priority = OF_EVENT_ORDER_AFTER_APP) {
        ofAddListener(obj_->changedE, object, method, priority);
    }
    template <typename Obj, typename R, typename Arg>
    void removeListener(Obj* object, R (Obj::*method)(Arg&), int priority = OF_EVENT_ORDER_AFTER_APP) {
        ofRemoveListener(obj_->changedE, object, method, priority);
    }
    // Bound for as long as the returned handle lives.
    template <typename Obj, typename R, typename Arg>
    [[nodiscard]] ofEventListener listen(Obj* object, R (Obj::*method)(Arg&),
                                         int priority = OF_EVENT_ORDER_AFTER_APP) {
        return ofListen(obj_->changedE, object, method, priority);
    }

private:
    struct Value {
        T value{};
        T min{};
        T max{};
        std::string name;
        bool serializable = true;
        ofEvent<T> changedE;
        std::vector<std::weak_ptr<of_detail::GroupData>> parents;
    };
    std::shared_ptr<Value> obj_;
};

// A value-less trigger: setting it only notifies its listeners.
template <>
class ofParameter<void> : public ofAbstractParameter {
public:
    ofParameter() : obj_(std::make_shared<Value>()) {}
    explicit ofParameter(const std::string& name) : ofParameter() { obj_->name = name; }

    void trigger() { obj_->changedE.notify(); }

    std::string getName() const override { return obj_->name; }
    void setName(const std::string& name) override { obj_->name = name; }
    std::string toString() const override { return ""; }
    void fromString(const std::string&) override { trigger(); }
    bool isSerializable() const override { return obj_->serializable; }
    void setSerializable(bool serializable) { obj_->serializable = serializable; }
    std::shared_ptr<ofAbstractParameter> newReference() const override {
        return std::make_shared<ofParameter<void>>(*this);
    }
    void setParent(ofParameterGroup&) override {}
    const void* getInternalObject() const override { return obj_.get(); }

    ofEvent<void>& changedEvent() { return obj_->changedE; }
    template <typename Obj, typename R>
    void addListener(Obj* object, R (Obj::*method)(), int priority = OF_EVENT_ORDER_AFTER_APP) {
        ofAddListener(obj_->changedE, object, method, priority);
    }

private:
    struct Value {
        std::string name;
        bool serializable = true;
        ofEvent<void> changedE;
    };
    std::shared_ptr<Value> obj_;
};

// An ordered, named collection of parameters. Members are references that
// share their values with the originals.
class ofParameterGroup : public ofAbstractParameter {
public:
    ofParameterGroup() : obj_(std::make_shared<of_detail::GroupData>()) {}
    ofParameterGroup(const ofParameterGroup&) = default;
    ofParameterGroup& operator=(const ofParameterGroup&) = default;

    // Appends a reference to p and makes this group one of p's parents.
    void add(ofAbstractParameter& p);
    void clear() { obj_->parameters.clear(); }

    std::size_t size() const { return obj_->parameters.size(); }
    ofAbstractParameter& get(std::size_t i) { return *obj_->parameters.at(i); }
    const ofAbstractParameter& get(std::size_t i) const { return *obj_->parameters.at(i); }
    ofAbstractParameter& operator[](std::size_t i) { return get(i); }
    const ofAbstractParameter& operator[](std::size_t i) const { return get(i); }
    // The first member with this name, or nullptr.
    ofAbstractParameter* find(const std::string& name);

    std::vector<std::shared_ptr<ofAbstractParameter>>::iterator begin() { return obj_->parameters.begin(); }
    std::vector<std::shared_ptr<ofAbstractParameter>>::iterator end() { return obj_->parameters.end(); }
    std::vector<std::shared_ptr<ofAbstractParameter>>::const_iterator begin() const {
        return obj_->parameters.begin();
    }
    std::vector<std::shared_ptr<ofAbstractParameter>>::const_iterator end() const {
        return obj_->parameters.end();
    }

    std::string getName() const override { return obj_->name; }
    void setName(const std::string& name) override { obj_->name = name; }
    // The unnamed group is the element "group".
    std::string getEscapedName() const override;
    std::string toString() const override;
    void fromString(const std::string&) override {}
    bool isSerializable() const override { return obj_->serializable; }
    void setSerializable(bool serializable) { obj_->serializable = serializable; }
    std::shared_ptr<ofAbstractParameter> newReference() const override {
        return std::make_shared<ofParameterGroup>(*this);
    }
    void setParent(ofParameterGroup& parent) override;
    const void* getInternalObject() const override { return obj_.get(); }

    ofEvent<ofAbstractParameter>& parameterChangedE() { return obj_->parameterChangedE; }

private:
    template <typename T>
    friend class ofParameter;
    std::shared_ptr<of_detail::GroupData> obj_;
};

template <typename T>
void ofParameter<T>::setParent(ofParameterGroup& parent) {
    obj_->parents.push_back(parent.obj_);
}
