#pragma once
// A list of callbacks fired by a widget (a button's click, a slider's value change).
//
//   button->onClick.addListener([] { ... }, /*persistent=*/true);  // set up with the scene
//   button->onClick.addListener(owner, [] { ... });                  // added at run time
//   button->onClick.removeAllListeners();                           // keeps the scene's
//   button->onClick();                                               // invoke
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace dg {

template <class... Args>
class UiEvent {
 public:
  using Fn = std::function<void(Args...)>;

  /// Adds a callback; returns an id for removeListener. Persistent listeners are the ones the
  /// scene builder wires up; removeAllListeners() leaves them in place.
  int addListener(Fn fn, bool persistent = false) {
    return add(nullptr, std::move(fn), persistent);
  }
  /// As above, tied to owner: the callback is skipped (and dropped) once owner is destroyed, so
  /// a listener capturing a component never runs on a dead one.
  int addListener(const Object* owner, Fn fn, bool persistent = false) {
    return add(owner, std::move(fn), persistent);
  }
  /// Removed listeners are dropped at once, or after the call that is running when they go:
  /// an event that is rarely fired (a rewarded ad) would otherwise keep one dead entry for
  /// every screen that ever listened to it.
  void removeListener(int id) {
    for (auto& l : listeners_)
      if (l.id == id) l.removed = true;
    if (depth_ == 0) compact();
  }
  /// Removes the listeners added at run time; the persistent ones stay.
  void removeAllListeners() {
    for (auto& l : listeners_)
      if (!l.persistent) l.removed = true;
    if (depth_ == 0) compact();
  }
  /// Persistent and run-time listeners that are still live.
  int listenerCount() const {
    int n = 0;
    for (auto& l : listeners_) n += live(l) ? 1 : 0;
    return n;
  }
  /// Entries held, live or waiting to be dropped (the memory the event keeps).
  size_t heldCount() const { return listeners_.size(); }

  /// Calls every live listener in the order they were added. Listeners may add or remove
  /// listeners while it runs: removed ones are skipped, added ones run from the next call.
  void invoke(Args... args) {
    ++depth_;
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!live(listeners_[i])) continue;
      Fn fn = listeners_[i].fn;  // the vector may grow inside the call
      fn(args...);
    }
    if (--depth_ == 0) compact();
  }
  void operator()(Args... args) { invoke(args...); }

 private:
  struct Listener {
    int id;
    Fn fn;
    bool persistent;
    bool owned;
    ObjectId owner;
    bool removed = false;
  };
  static bool live(const Listener& l) { return !l.removed && (!l.owned || Object::alive(l.owner)); }
  int add(const Object* owner, Fn fn, bool persistent) {
    if (depth_ == 0) compact();  // listeners whose owner has gone since the last call
    const int id = ++nextId_;
    listeners_.push_back(
        {id, std::move(fn), persistent, owner != nullptr, owner ? owner->id() : ObjectId{}});
    return id;
  }
  void compact() {
    std::erase_if(listeners_, [](const Listener& l) { return !live(l); });
  }
  std::vector<Listener> listeners_;
  int nextId_ = 0;
  int depth_ = 0;
};

}  // namespace dg
