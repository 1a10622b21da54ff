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
    void add(ListenerId id, Callback cb, int priority) {
        remove(id);
        auto entry = std::make_shared<Entry>(Entry{std::move(id), std::move(cb), priority, true});
        auto pos = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                    [](const std::shared_ptr<Entry>& a, const std::shared_ptr<Entry>& b) {
                                        return a->priority < b->priority;
                                    });
        entries_.insert(pos, std::move(entry));
    }

    void remove(const ListenerId& id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                entries_.erase(it);
                return;
            }
        }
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
    struct Entry {
        ListenerId id;
        Callback callback;
        int priority;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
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

}  // namespace of_detail

// An event carrying arguments of type T; listeners may consume it by
// returning true, which stops delivery to later listeners.
template <typename T>
class ofEvent {
public:
    using Callback = std::function<bool(T&)>;

    void add(of_detail::ListenerId id, Callback cb, int priority) { list_.add(std::move(id), std::move(cb), priority); }
    void remove(const of_detail::ListenerId& id) { list_.remove(id); }
    bool notify(T& args) {
        return list_.notify([&args](Callback& cb) { return cb(args); });
    }
    std::size_t size() const { return list_.size(); }
    void clear() { list_.clear(); }

private:
    of_detail::ListenerList<Callback> list_;
};

// An event without arguments (button triggers).
template <>
class ofEvent<void> {
public:
    using Callback = std::function<bool()>;

    void add(of_detail::ListenerId id, Callback cb, int priority) { list_.add(std::move(id), std::move(cb), priority); }
    void remove(const of_detail::ListenerId& id) { list_.remove(id); }
    bool notify() {
        return list_.notify([](Callback& cb) { return cb(); });
    }
    std::size_t size() const { return list_.size(); }
    void clear() { list_.clear(); }

private:
    of_detail::ListenerList<Callback> list_;
};

// ---- Binding helpers -------------------------------------------------------

template <typename T, typename Obj, typename R, typename Arg>
void ofAddListener(ofEvent<T>& event, Obj* object, R (Obj::*method)(Arg&),
                   int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(of_detail::makeListenerId(object, method),
              [object, method](T& args) {
                  return of_detail::invokeConsuming<R>([&] { return (object->*method)(args); });
              },
              priority);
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
    event.add(of_detail::makeListenerId(object, method),
              [object, method]() { return of_detail::invokeConsuming<R>([&] { return (object->*method)(); }); },
              priority);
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

// Delivers the event; answers true when a listener consumed it.
template <typename T>
bool ofNotifyEvent(ofEvent<T>& event, T& args) {
    return event.notify(args);
}

inline bool ofNotifyEvent(ofEvent<void>& event) { return event.notify(); }
