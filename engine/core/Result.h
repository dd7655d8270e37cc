#pragma once
// What a loader of outside data (a file, a font, a track) hands back: the value, or a short
// text saying what was wrong with the input. The loader does not log; its caller knows what
// the game does instead and says both in one line.
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Assert.h"

namespace dg {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts to its result
  static Result failure(std::string why) {
    Result r;
    r.error_ = std::move(why);
    return r;
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  /// Why it failed; empty when ok().
  const std::string& error() const { return error_; }
  /// The value; only when ok().
  T& value() {
    DG_ASSERT(ok(), "Result::value() of a failed result");
    return *value_;
  }
  const T& value() const {
    DG_ASSERT(ok(), "Result::value() of a failed result");
    return *value_;
  }

 private:
  Result() = default;
  std::optional<T> value_;
  std::string error_;
};

/// A result with nothing to carry beyond success (a loader that fills an object in place).
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  static Result failure(std::string why) {
    Result r;
    r.failed_ = true;
    r.error_ = std::move(why);
    return r;
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};

}  // namespace dg
