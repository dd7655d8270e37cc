#pragma once
// Internal: GL names of meshes and textures. Names are freed only while the context that made
// them is current; after Renderer::shutdown they are simply forgotten.
#include <cstdint>

#include "engine/render/Mesh.h"

namespace dg {
class Texture;
namespace detail {

uint32_t currentContext();
void setCurrentContext(uint32_t id);
void releaseMesh(Mesh::Gpu& gpu);
void releaseTexture(Texture& t);
/// Uploads when new, changed or made under an older context; returns the VAO (0 = nothing to draw).
uint32_t meshVao(Mesh& m);
/// GL texture name, uploading as needed; 0 for nullptr.
uint32_t textureName(Texture* t);

}  // namespace detail
}  // namespace dg
