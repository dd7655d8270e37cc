#pragma once
// Internal: lists of enabled render components, kept by their OnEnable/OnDisable (and the
// destructor, in case an object dies without OnDisable). Order is enable order.
#include <algorithm>
#include <vector>

namespace dg::detail {

template <class T>
struct Registry {
  static std::vector<T*>& items() {
    static std::vector<T*> v;
    return v;
  }
  static void add(T* t) {
    auto& v = items();
    if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
  }
  static void remove(T* t) {
    auto& v = items();
    v.erase(std::remove(v.begin(), v.end(), t), v.end());
  }
};

}  // namespace dg::detail
