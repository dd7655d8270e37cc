#pragma once
// A void() callable kept inside the object itself: a capture of up to kInlineCallbackBytes
// (a weak handle, a pointer or two and a couple of small lambdas) is stored without touching
// the heap, where std::function allocates for anything above two pointers. Bigger callables
// still work; they go to the heap. Move-only.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace dg {

inline constexpr std::size_t kInlineCallbackBytes = 64;

class InlineCallback {
 public:
  InlineCallback() = default;
  InlineCallback(std::nullptr_t) {}  // NOLINT: reads like std::function
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineCallback> &&
                                     !std::is_same_v<D, std::nullptr_t> && std::is_invocable_v<D&>>>
  InlineCallback(F&& f) {  // NOLINT: converts from any callable, as std::function does
    if constexpr (fitsInline<D>()) {
      ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
      ops_ = &inlineOps<D>;
    } else {
      ::new (static_cast<void*>(buf_)) D*(new D(std::forward<F>(f)));
      ops_ = &heapOps<D>;
    }
  }
  InlineCallback(InlineCallback&& o) noexcept { take(o); }
  InlineCallback& operator=(InlineCallback&& o) noexcept {
    if (this != &o) {
      reset();
      take(o);
    }
    return *this;
  }
  InlineCallback& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  InlineCallback(const InlineCallback&) = delete;
  InlineCallback& operator=(const InlineCallback&) = delete;
  ~InlineCallback() { reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  void operator()() { ops_->call(buf_); }
  void reset() {
    if (ops_) ops_->destroy(buf_);
    ops_ = nullptr;
  }

 private:
  struct Ops {
    void (*call)(void*);
    void (*relocate)(void* to, void* from);  // move-constructs at to, destroys at from
    void (*destroy)(void*);
  };
  template <class D>
  static constexpr bool fitsInline() {
    return sizeof(D) <= kInlineCallbackBytes && alignof(D) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<D>;
  }
  template <class D>
  static constexpr Ops inlineOps = {[](void* p) { (*static_cast<D*>(p))(); },
                                    [](void* to, void* from) {
                                      ::new (to) D(std::move(*static_cast<D*>(from)));
                                      static_cast<D*>(from)->~D();
                                    },
                                    [](void* p) { static_cast<D*>(p)->~D(); }};
  template <class D>
  static constexpr Ops heapOps = {
      [](void* p) { (**static_cast<D**>(p))(); },
      [](void* to, void* from) { ::new (to) D*(*static_cast<D**>(from)); },
      [](void* p) { delete *static_cast<D**>(p); }};

  void take(InlineCallback& o) noexcept {
    if (!o.ops_) return;
    o.ops_->relocate(buf_, o.buf_);
    ops_ = o.ops_;
    o.ops_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char buf_[kInlineCallbackBytes];
  const Ops* ops_ = nullptr;
};

}  // namespace dg
