#pragma once
// Internal: vertex and index buffers rewritten every frame (tyre marks, particles, the screen
// effect, the UI). Each stream keeps a small ring of buffer pairs, and a pair is only waited on
// when it is about to be rewritten while the frame that last drew from it may still be in the
// rasteriser: the CPU builds frame N while the driver still draws frame N-1.
// Uses only calls that also exist in OpenGL ES 3.0 / WebGL 2. Main thread only.
#include <cstddef>
#include <cstdint>

namespace dg::detail {

/// One fence per submitted frame, kept for the last few frames.
class FrameFences {
 public:
  static constexpr int kKept = 4;
  /// Number of the frame being built (starts at 1).
  uint64_t current() const { return frame_; }
  /// Ends the frame: puts a fence behind its commands and starts the next one. Also waits for
  /// the frame maxInFlight frames back, so a renderer that streams nothing still cannot queue
  /// more than that many frames in the driver.
  void endFrame(int maxInFlight);
  /// Blocks until frame f has been drawn (no-op when it is long done or never had a fence).
  /// Where a long wait is not allowed (WebGL) it only polls; false means still busy then.
  bool wait(uint64_t f);
  void reset();

 private:
  void* fences_[kKept] = {};  // GLsync
  uint64_t frameOf_[kKept] = {};
  uint64_t frame_ = 1;
  uint64_t done_ = 0;  // every frame up to this one has finished
};

/// A streamed vertex + index buffer pair with its own vertex array.
struct StreamSlot {
  uint32_t vao = 0, vbo = 0, ibo = 0;
  size_t vboCap = 0, iboCap = 0;
  uint64_t usedInFrame = 0;
};

class StreamRing {
 public:
  static constexpr int kSlots = 2;
  /// setupAttribs is called once per slot with its VAO and buffers bound.
  void create(void (*setupAttribs)());
  void destroy();
  /// Picks the next slot, waits (or, where waiting is not allowed, orphans its storage) if the
  /// driver may still read it, uploads the data and leaves its VAO bound.
  void upload(FrameFences& fences, const void* vertices, size_t vertexBytes, const void* indices,
              size_t indexBytes);

 private:
  StreamSlot slots_[kSlots];
  int next_ = 0;
};

}  // namespace dg::detail
