#pragma once
// A stored value's name, type and default in one place, so code reads and writes the store
// through a declared key and a misspelt name does not compile. The names live in the headers
// that declare the keys (engine/prefs/EngineKeys.h for the engine's own, Assets/StoreKeys.h for
// the game's); those names are what players' files hold, so they never change.
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "engine/core/Assert.h"

namespace dg {

/// A key of the preference store: its stored name, the type of its value (int or float) and the
/// value a read gives when nothing usable is stored. A fixed key is made from a string literal at
/// compile time; a key whose name carries numbers ("2Upgrade1", "BestLap3Car1") is made by
/// composed(). The name lives inside the key (no heap), at most kMaxName characters.
template <class T>
class PrefKey {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>,
                "the store holds ints and floats");

 public:
  static constexpr std::size_t kMaxName = 31;

  template <std::size_t N>
  consteval PrefKey(const char (&name)[N], T fallback) : fallback_(fallback) {
    static_assert(N >= 2 && N - 1 <= kMaxName, "a key's name is 1 to kMaxName characters");
    for (std::size_t i = 0; i + 1 < N; ++i) name_[i] = name[i];
    size_ = N - 1;
  }

  /// A key whose name is the parts in order: texts as they are, whole numbers in decimal.
  /// composed(1, 2, "Upgrade", 1) names "2Upgrade1". A name longer than kMaxName is a
  /// programmer's error (the families' numbers are small).
  template <class... Parts>
  static PrefKey composed(T fallback, const Parts&... parts) {
    PrefKey k;
    k.fallback_ = fallback;
    (k.append(parts), ...);
    return k;
  }

  constexpr std::string_view name() const { return {name_, size_}; }
  /// The name, NUL-terminated (for log lines).
  constexpr const char* c_str() const { return name_; }
  /// What a read gives when the key is absent, of the other type or out of range.
  constexpr T fallback() const { return fallback_; }

  friend constexpr bool operator==(const PrefKey&, const PrefKey&) = default;

 private:
  constexpr PrefKey() = default;

  void append(std::string_view text) {
    DG_ASSERT(size_ + text.size() <= kMaxName, "a stored key's name is longer than kMaxName");
    for (char c : text) name_[size_++] = c;
  }
  void append(const char* text) { append(std::string_view(text)); }
  void append(int number) {
    char digits[12];
    std::size_t n = 0;
    // Through unsigned so the most negative int has a magnitude too.
    unsigned magnitude =
        number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
      digits[sizeof digits - 1 - n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) digits[sizeof digits - 1 - n++] = '-';
    append(std::string_view(digits + sizeof digits - n, n));
  }

  char name_[kMaxName + 1] = {};
  std::size_t size_ = 0;
  T fallback_{};
};

using IntKey = PrefKey<int>;
using FloatKey = PrefKey<float>;

}  // namespace dg
