#include "engine/render/StreamBuffer.h"

#include "engine/render/Gl.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace dg::detail {

namespace {

#ifdef __EMSCRIPTEN__
// WebGL allows no client wait with a timeout: poll, and let the caller orphan instead.
constexpr bool kMayBlock = false;
#else
constexpr bool kMayBlock = true;
#endif

GLsync sync(void* p) {
  return static_cast<GLsync>(p);
}

/// Grows or orphans the buffer storage, then writes the data at its start. Orphaning gives the
/// buffer fresh storage of the same size: only data that no longer fits grows it (doubling on
/// every orphan ran a browser's buffer memory out within seconds, and lost the GL context).
void write(GLenum target, GLuint buf, const void* data, size_t bytes, size_t& cap, bool orphan) {
  glBindBuffer(target, buf);
  if (bytes > cap || orphan) {
    if (bytes > cap) cap = std::max(bytes, cap * 2);
    glBufferData(target, static_cast<GLsizeiptr>(cap), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

void FrameFences::endFrame(int maxInFlight) {
  const int slot = static_cast<int>(frame_ % kKept);
  if (fences_[slot]) glDeleteSync(sync(fences_[slot]));
  fences_[slot] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  frameOf_[slot] = frame_;
  // Hand the frame to the rasteriser now, so it works while the CPU builds the next one.
  glFlush();
  const int keep = std::clamp(maxInFlight, 1, kKept - 1);
  if (kMayBlock && frame_ > static_cast<uint64_t>(keep)) wait(frame_ - static_cast<uint64_t>(keep));
  ++frame_;
}

bool FrameFences::wait(uint64_t f) {
  if (f == 0 || f <= done_) return true;
  int slot = static_cast<int>(f % kKept);
  if (frameOf_[slot] != f) {
    // Its fence has been reused: a later frame's fence covers it (frames finish in order).
    slot = -1;
    for (int i = 0; i < kKept; ++i)
      if (fences_[i] && frameOf_[i] > f && (slot < 0 || frameOf_[i] < frameOf_[slot])) slot = i;
    if (slot < 0) return true;
  }
  if (!fences_[slot]) return true;
  GLenum r;
  if (kMayBlock) {
    // A second is far beyond any real frame: a hung driver gets logged, not waited on forever.
    r = glClientWaitSync(sync(fences_[slot]), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
    if (r == GL_TIMEOUT_EXPIRED || r == GL_WAIT_FAILED)
      Log::warning("Renderer: frame %llu did not finish within 1 s; its buffers are reused anyway",
                   static_cast<unsigned long long>(f));
  } else {
    r = glClientWaitSync(sync(fences_[slot]), 0, 0);
    if (r == GL_TIMEOUT_EXPIRED) return false;
  }
  done_ = std::max(done_, f);
  return true;
}

void FrameFences::reset() {
  for (void*& f : fences_) {
    if (f) glDeleteSync(sync(f));
    f = nullptr;
  }
  for (uint64_t& f : frameOf_) f = 0;
  frame_ = 1;
  done_ = 0;
}

void StreamRing::create(void (*setupAttribs)()) {
  for (StreamSlot& s : slots_) {
    s = {};
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ibo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    setupAttribs();
  }
  glBindVertexArray(0);
  next_ = 0;
}

void StreamRing::destroy() {
  for (StreamSlot& s : slots_) {
    if (s.vao) glDeleteVertexArrays(1, &s.vao);
    if (s.vbo) glDeleteBuffers(1, &s.vbo);
    if (s.ibo) glDeleteBuffers(1, &s.ibo);
    s = {};
  }
}

void StreamRing::upload(FrameFences& fences, const void* vertices, size_t vertexBytes,
                        const void* indices, size_t indexBytes) {
  StreamSlot& s = slots_[next_];
  next_ = (next_ + 1) % kSlots;
  // Rewriting storage the driver still reads would stall inside glBufferSubData anyway; wait
  // here on exactly the frame that used it, or give the buffer fresh storage where we may not.
  bool orphan = false;
  if (s.usedInFrame != 0 && s.usedInFrame != fences.current())
    orphan = !fences.wait(s.usedInFrame);
  else if (s.usedInFrame == fences.current())
    orphan = true;  // a second upload in one frame: never overwrite what this frame draws
  s.usedInFrame = fences.current();
  glBindVertexArray(s.vao);
  write(GL_ARRAY_BUFFER, s.vbo, vertices, vertexBytes, s.vboCap, orphan);
  write(GL_ELEMENT_ARRAY_BUFFER, s.ibo, indices, indexBytes, s.iboCap, orphan);
}

}  // namespace dg::detail
