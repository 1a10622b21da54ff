#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// Listener priorities: lower runs first. GUI components listen before the
// application, button handlers after it.
enum ofEventOrder {
    OF_EVENT_ORDER_BEFORE_APP = 0,
    OF_EVENT_ORDER_APP = 100,
    OF_EVENT_ORDER_AFTER_APP = 200,
};

namespace of_detail {

// Identifies a binding so that adding it twice replaces it and removing it
// finds it: the object plus the raw bytes of the member-function pointer.
struct ListenerId {
    const void* object = nullptr;
    std::string function;
    bool operator==(const ListenerId& o) const { return object == o.object && function == o.function; }
};

template <typename Fn>
ListenerId makeListenerId(const void* object, Fn fn) {
    ListenerId id;
    id.object = object;
    id.function.assign(sizeof(Fn), '\0');
    std::memcpy(&id.function[0], &fn, sizeof(Fn));
    return id;
}

// Listeners are kept sorted by priority, equal priorities in adding order.
// Delivery works on a snapshot so listeners may add or remove bindings while
// an event is being delivered; a removed listener is not called afterwards.
template <typename Callback>
class ListenerList {
public:
    struct Entry {
        ListenerId id;
        Callback callback;
        int priority;
        bool alive;
    };

    std::shared_ptr<Entry> add(ListenerId id, Callback cb, int priority) {
        remove(id);
        auto entry = std::make_shared<Entry>(Entry{std::move(id), std::move(cb), priority, true});
        auto pos = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                    [](const std::shared_ptr<Entry>& a, const std::shared_ptr<Entry>& b) {
                                        return a->priority < b->priority;
                                    });
        entries_.insert(pos, entry);
        return entry;
    }

    void remove(const ListenerId& id) {
        erase(std::find_if(entries_.begin(), entries_.end(),
                           [&id](const std::shared_ptr<Entry>& e) { return e->id == id; }));
    }

    // Removes this very binding, if it is still bound: one that a later
    // binding of the same pair replaced is gone already.
    void removeEntry(const Entry* entry) {
        erase(std::find_if(entries_.begin(), entries_.end(),
                           [entry](const std::shared_ptr<Entry>& e) { return e.get() == entry; }));
    }

    template <typename Invoke>
    bool notify(Invoke&& invoke) {
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (!e->alive) continue;
            if (invoke(e->callback)) return true;
        }
        return false;
    }

    std::size_t size() const { return entries_.size(); }
    void clear() {
        for (auto& e : entries_) e->alive = false;
        entries_.clear();
    }

private:
    using Entries = std::vector<std::shared_ptr<Entry>>;
    void erase(typename Entries::iterator it) {
        if (it == entries_.end()) return;
        (*it)->alive = false;
        entries_.erase(it);
    }
    Entries entries_;
};

template <typename R, typename Call>
bool invokeConsuming(Call&& call) {
    if constexpr (std::is_same<R, bool>::value) {
        return call();
    } else {
        call();
        return false;
    }
}

template <typename Callback>
class EventBase;

}  // namespace of_detail

// A binding owned like any other resource: it removes itself from its event
// when the handle goes, so an object that holds its handles as members can
// never be called after it is destroyed. An event destroyed first leaves the
// handle with nothing to remove. Movable, not copyable; an empty handle
// (default or moved from) removes nothing.
class ofEventListener {
public:
    ofEventListener() = default;
    ~ofEventListener() { unsubscribe(); }
    ofEventListener(ofEventListener&& other) noexcept : remove_(std::move(other.remove_)) { other.remove_ = nullptr; }
    ofEventListener& operator=(ofEventListener&& other) noexcept {
        if (this != &other) {
            unsubscribe();
            remove_ = std::move(other.remove_);
            other.remove_ = nullptr;
        }
        return *this;
    }
    ofEventListener(const ofEventListener&) = delete;
    ofEventListener& operator=(const ofEventListener&) = delete;

    // Removes the binding now; the handle is empty afterwards.
    void unsubscribe() {
        if (!remove_) return;
        auto remove = std::move(remove_);
        remove_ = nullptr;
        remove();
    }
    bool empty() const { return !remove_; }

private:
    template <typename Callback>
    friend class of_detail::EventBase;
    explicit ofEventListener(std::function<void()> remove) : remove_(std::move(remove)) {}
    std::function<void()> remove_;
};

namespace of_detail {

// The listener list of an event, shared with the handles bound to it so that
// a handle can tell whether the event still exists. Copying an event copies
// its bindings, as a plain member would.
template <typename Callback>
class EventBase {
public:
    EventBase() = default;
    EventBase(const EventBase& other) : list_(std::make_shared<List>(*other.list_)) {}
    EventBase& operator=(const EventBase& other) {
        if (this != &other) *list_ = *other.list_;
        return *this;
    }

    void add(ListenerId id, Callback cb, int priority) { list_->add(std::move(id), std::move(cb), priority); }
    void remove(const ListenerId& id) { list_->remove(id); }
    // Adds the binding (replacing the same pair, as add does) and hands back
    // the handle that removes it.
    ofEventListener listen(ListenerId id, Callback cb, int priority) {
        std::weak_ptr<List> list = list_;
        std::weak_ptr<Entry> entry = list_->add(std::move(id), std::move(cb), priority);
        return ofEventListener([list, entry] {
            auto l = list.lock();
            auto e = entry.lock();
            if (l && e) l->removeEntry(e.get());
        });
    }
    std::size_t size() const { return list_->size(); }
    void clear() { list_->clear(); }

protected:
    using List = ListenerList<Callback>;
    using Entry = typename List::Entry;
    std::shared_ptr<List> list_ = std::make_shared<List>();
};

}  // namespace of_detail

// An event carrying arguments of type T; listeners may consume it by
// returning true, which stops delivery to later listeners.
template <typename T>
class ofEvent : public of_detail::EventBase<std::function<bool(T&)>> {
public:
    using Callback = std::function<bool(T&)>;

    bool notify(T& args) {
        return this->list_->notify([&args](Callback& cb) { return cb(args); });
    }
};

// An event without arguments (button triggers).
template <>
class ofEvent<void> : public of_detail::EventBase<std::function<bool()>> {
public:
    using Callback = std::function<bool()>;

    bool notify() {
        return list_->notify([](Callback& cb) { return cb(); });
    }
};

namespace of_detail {

template <typename T, typename Obj, typename R, typename Arg>
typename ofEvent<T>::Callback memberCallback(Obj* object, R (Obj::*method)(Arg&)) {
    return [object, method](T& args) {
        return invokeConsuming<R>([&] { return (object->*method)(args); });
    };
}

template <typename Obj, typename R>
ofEvent<void>::Callback memberCallback(Obj* object, R (Obj::*method)()) {
    return [object, method]() { return invokeConsuming<R>([&] { return (object->*method)(); }); };
}

}  // namespace of_detail

// ---- Binding helpers -------------------------------------------------------

template <typename T, typename Obj, typename R, typename Arg>
void ofAddListener(ofEvent<T>& event, Obj* object, R (Obj::*method)(Arg&),
                   int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(of_detail::makeListenerId(object, method), of_detail::memberCallback<T>(object, method), priority);
}

template <typename T, typename Obj, typename R, typename Arg>
void ofRemoveListener(ofEvent<T>& event, Obj* object, R (Obj::*method)(Arg&),
                      int /*priority*/ = OF_EVENT_ORDER_AFTER_APP) {
    event.remove(of_detail::makeListenerId(object, method));
}

template <typename T, typename R, typename Arg>
void ofAddListener(ofEvent<T>& event, R (*function)(Arg&), int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(of_detail::makeListenerId(nullptr, function),
              [function](T& args) { return of_detail::invokeConsuming<R>([&] { return function(args); }); },
              priority);
}

template <typename T, typename R, typename Arg>
void ofRemoveListener(ofEvent<T>& event, R (*function)(Arg&), int /*priority*/ = OF_EVENT_ORDER_AFTER_APP) {
    event.remove(of_detail::makeListenerId(nullptr, function));
}

template <typename Obj, typename R>
void ofAddListener(ofEvent<void>& event, Obj* object, R (Obj::*method)(),
                   int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(of_detail::makeListenerId(object, method), of_detail::memberCallback(object, method), priority);
}

template <typename Obj, typename R>
void ofRemoveListener(ofEvent<void>& event, Obj* object, R (Obj::*method)(),
                      int /*priority*/ = OF_EVENT_ORDER_AFTER_APP) {
    event.remove(of_detail::makeListenerId(object, method));
}

template <typename R>
void ofAddListener(ofEvent<void>& event, R (*function)(), int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(of_detail::makeListenerId(nullptr, function),
              [function]() { return of_detail::invokeConsuming<R>([&] { return function(); }); }, priority);
}

template <typename R>
void ofRemoveListener(ofEvent<void>& event, R (*function)(), int /*priority*/ = OF_EVENT_ORDER_AFTER_APP) {
    event.remove(of_detail::makeListenerId(nullptr, function));
}

// A member function bound for as long as the returned handle lives.
template <typename T, typename Obj, typename R, typename Arg>
[[nodiscard]] ofEventListener ofListen(ofEvent<T>& event, Obj* object, R (Obj::*method)(Arg&),
                                       int priority = OF_EVENT_ORDER_AFTER_APP) {
    return event.listen(of_detail::makeListenerId(object, method), of_detail::memberCallback<T>(object, method),
                        priority);
}

template <typename Obj, typename R>
[[nodiscard]] ofEventListener ofListen(ofEvent<void>& event, Obj* object, R (Obj::*method)(),
                                       int priority = OF_EVENT_ORDER_AFTER_APP) {
    return event.listen(of_detail::makeListenerId(object, method), of_detail::memberCallback(object, method),
                        priority);
}

// A free function bound for as long as the returned handle lives.
template <typename T, typename R, typename Arg>
[[nodiscard]] ofEventListener ofListen(ofEvent<T>& event, R (*function)(Arg&),
                                       int priority = OF_EVENT_ORDER_AFTER_APP) {
    return event.listen(of_detail::makeListenerId(nullptr, function),
                        [function](T& args) { return of_detail::invokeConsuming<R>([&] { return function(args); }); },
                        priority);
}

// Delivers the event; answers true when a listener consumed it.
template <typename T>
bool ofNotifyEvent(ofEvent<T>& event, T& args) {
    return event.notify(args);
}

inline bool ofNotifyEvent(ofEvent<void>& event) { return event.notify(); }
