/*
 * Keeps GL copies of meshes and textures in step with their CPU data, uploading lazily at the
 * moment a draw asks for a name. Both upload paths compare the version and context stored with the
 * object against the current ones, and return the cached name when they match. The context id set
 * through setCurrentContext is the shared state: 0 means no GL, so nothing is uploaded or deleted.
 * Names from another context are forgotten rather than deleted, since the same numbers may belong
 * to different objects in the current one.
 */
#include "engine/render/GlResources.h"

#include "engine/render/Gl.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/render/Texture.h"

namespace dg::detail {

namespace {
uint32_t gContext = 0;

// Layout of one vertex in the buffer; the attribute pointers in meshVao take their offsets from
// it, so a changed field must be matched there.
struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  uint8_t r, g, b, a;
  float u, v;
};
// 12 bytes of position, 12 of normal, 4 of colour and 8 of uv: any padding would break this sum.
static_assert(sizeof(MeshVertex) == 36);

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5, stored as 128.
uint8_t unorm(float v) {
  return static_cast<uint8_t>((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f + 0.5f);
}
}  // namespace

uint32_t currentContext() {
  return gContext;
}
void setCurrentContext(uint32_t id) {
  gContext = id;
}

void releaseMesh(Mesh::Gpu& gpu) {
  if (gpu.context != 0 && gpu.context == gContext) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
    if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
  }
  // Cleared even when nothing was deleted, so the next meshVao call builds new objects.
  gpu = {};
}

void releaseTexture(Texture& t) {
  if (t.glName && t.glContext != 0 && t.glContext == gContext) glDeleteTextures(1, &t.glName);
  t.glName = 0;
  t.glVersion = 0;
  t.glContext = 0;
}

uint32_t meshVao(Mesh& m) {
  if (gContext == 0) return 0;
  Mesh::Gpu& g = m.gpu;
  // The usual path on a drawn frame: no GL call is made while context and version both match.
  if (g.context == gContext && g.version == m.version() && g.vao) return g.vao;
  if (g.context != gContext) g = {};
  // A mesh that let go of its arrays promised to die with the context it was uploaded to.
  DG_ASSERT(!m.arraysReleased(), "mesh: drawn in a new GL context after freeing its arrays");
  if (m.positions.empty() || m.indices.empty()) return 0;
  // Indices past the vertex array would read garbage on the GPU. Meshes are built by our own
  // code, so one is a bug in its builder.
  const uint32_t nv = static_cast<uint32_t>(m.positions.size());
  for (uint32_t i : m.indices) DG_ASSERT(i < nv, "mesh: an index points past its vertices");
  // Flat-shaded meshes give every triangle its own vertices, so their indices often just count
  // up: then they are drawn as arrays and keep no index buffer.
  bool counting = m.indices.size() == m.positions.size();
  // Stops at the first mismatch: 0, 1, 2 counts, while 0, 2, 1 fails at i = 1 and needs an index
  // buffer.
  for (size_t i = 0; counting && i < m.indices.size(); ++i) counting = m.indices[i] == i;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
  }
  // A changed mesh can switch between the two kinds, so the index buffer is dropped or created to
  // match. An ibo of 0 is what marks the mesh as drawn by arrays.
  if (counting && g.ibo) {
    glDeleteBuffers(1, &g.ibo);
    g.ibo = 0;
  } else if (!counting && !g.ibo) {
    glGenBuffers(1, &g.ibo);
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // Null data only reserves the storage; the slices below fill it. 10000 vertices reserve 360000
  // bytes and arrive as 4096, 4096 and 1808.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.positions.size() * sizeof(MeshVertex)),
               nullptr, GL_STATIC_DRAW);
  // Interleaved in slices through a small buffer, not a copy of the whole mesh.
  constexpr size_t kSlice = 4096;
  // Static, so its memory is reused by later uploads; two uploads must not run at once.
  static std::vector<MeshVertex> scratch(kSlice);
  for (size_t first = 0; first < m.positions.size(); first += kSlice) {
    const size_t n = std::min(kSlice, m.positions.size() - first);
    for (size_t k = 0; k < n; ++k) {
      const size_t i = first + k;
      const Vec3& p = m.positions[i];
      // Missing or short attribute arrays are filled per vertex with the defaults, so they need
      // not match the length of positions.
      const Vec3 nrm = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
      const Color c = i < m.colors.size() ? m.colors[i] : Color{};
      const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.0f);
      scratch[k] = {p.x,        p.y,        p.z,        nrm.x,      nrm.y, nrm.z,
                    unorm(c.r), unorm(c.g), unorm(c.b), unorm(c.a), uv.x,  uv.y};
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(MeshVertex)),
                    static_cast<GLsizeiptr>(n * sizeof(MeshVertex)), scratch.data());
  }
  // The element buffer binding is part of the VAO's state, so this must happen while g.vao is
  // bound. Binding 0 also clears an index buffer the mesh used before.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  if (g.ibo)
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, px)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps the bytes back to 0..1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, u)));
  glBindVertexArray(0);
  g.version = m.version();
  g.context = gContext;
  // Comes last, because both uploads above read the arrays.
  if (!m.keepArraysAfterUpload) m.releaseArrays();
  return g.vao;
}

uint32_t textureName(Texture* t) {
  if (!t || gContext == 0) return 0;
  // A cached name is returned without binding it, while an upload leaves the texture bound on the
  // active unit; callers must not count on either.
  if (t->glName && t->glContext == gContext && t->glVersion == t->version()) return t->glName;
  if (t->glContext != gContext) {
    t->glName = 0;
  }
  if (!t->glName) glGenTextures(1, &t->glName);
  glBindTexture(GL_TEXTURE_2D, t->glName);
  // Rows are tightly packed. With GL's default alignment of 4, an R8 image 5 texels wide would be
  // read as 8 bytes a row.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (t->format() == TextureFormat::R8) {
    // One byte a texel. WebGL has no texture swizzle: the UI shader spreads the red channel
    // itself (grey or coverage), see kUiFs.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t->width(), t->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 t->pixels().data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels().data());
  }
  const GLint wrap = t->repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (t->mipmaps()) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else if (t->smooth()) {
    // Only level 0 is uploaded here. GL's default minifying filter expects mipmaps, so each branch
    // sets its own filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  t->glVersion = t->version();
  t->glContext = gContext;
  return t->glName;
}

}  // namespace dg::detail
