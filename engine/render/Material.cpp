/*
 * Holds a material's settings as lists of named values, one list for each value type. Setters
 * overwrite or append through writeProp and raise the version; getters search through findProp and
 * fall back to zero or nullptr. The type is part of the key, so "_Emission" can be a colour and a
 * float at the same time.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture.h"

namespace dg {

namespace {
// Searches linearly. The pointer leads into the vector, so it must not be kept across a write that
// may append.
template <class V>
V* findProp(std::vector<Material::Prop<V>>& list, const std::string& name) {
  for (auto& p : list)
    if (p.name == name) return &p.value;
  return nullptr;
}
template <class V>
const V* findProp(const std::vector<Material::Prop<V>>& list, const std::string& name) {
  for (auto& p : list)
    if (p.name == name) return &p.value;
  return nullptr;
}
template <class V>
void writeProp(std::vector<Material::Prop<V>>& list, const std::string& name, V v) {
  if (V* slot = findProp(list, name)) {
    *slot = std::move(v);
  } else {
    list.push_back({name, std::move(v)});
  }
}
}  // namespace

// Fills the lists directly, so a new material still has version 1. The FullScreen names are added
// only here: a later setKind changes the kind but adds no properties.
Material::Material(ShaderKind kind) : kind_(kind) {
  colors_.push_back({"_Color", Color{1, 1, 1, 1}});
  colors_.push_back({"_Emission", Color{0, 0, 0, 1}});
  floats_.push_back({"_Emission", 1.0f});
  floats_.push_back({"_Alpha", 1.0f});
  textures_.push_back({"_MainTex", nullptr});
  textures_.push_back({"_EmissionMap", nullptr});
  if (kind == ShaderKind::FullScreen) {
    floats_.push_back({"_Speed", 0.0f});
    floats_.push_back({"_Circle", 6.0f});
  }
}

std::shared_ptr<Material> Material::create(ShaderKind kind, const Color& color) {
  auto m = std::make_shared<Material>(kind);
  m->setColor("_Color", color);
  return m;
}

// Whole lists replace the constructor's defaults. Textures are shared, since only their pointers
// are copied, and the clone starts at version 1 whatever this material has reached.
std::shared_ptr<Material> Material::clone() const {
  auto m = std::make_shared<Material>(kind_);
  m->renderQueue = renderQueue;
  m->doubleSided = doubleSided;
  m->floats_ = floats_;
  m->colors_ = colors_;
  m->vectors_ = vectors_;
  m->textures_ = textures_;
  return m;
}

bool Material::transparent() const {
  switch (kind_) {
    case ShaderKind::Lit:
    case ShaderKind::Unlit:
      return false;
    // A kind added to the enum counts as transparent until it is listed above.
    default:
      return true;
  }
}

void Material::setFloat(const std::string& name, float v) {
  writeProp(floats_, name, v);
  ++version_;
}
float Material::getFloat(const std::string& name) const {
  const float* v = findProp(floats_, name);
  return v ? *v : 0.0f;
}
void Material::setColor(const std::string& name, const Color& c) {
  writeProp(colors_, name, c);
  ++version_;
}
Color Material::getColor(const std::string& name) const {
  const Color* v = findProp(colors_, name);
  return v ? *v : Color{0, 0, 0, 0};
}
void Material::setVector(const std::string& name, const Vec4& v) {
  writeProp(vectors_, name, v);
  ++version_;
}
Vec4 Material::getVector(const std::string& name) const {
  const Vec4* v = findProp(vectors_, name);
  return v ? *v : Vec4(0.0f);
}
void Material::setTexture(const std::string& name, std::shared_ptr<Texture> t) {
  writeProp(textures_, name, std::move(t));
  ++version_;
}
std::shared_ptr<Texture> Material::getTexture(const std::string& name) const {
  const auto* v = findProp(textures_, name);
  return v ? *v : nullptr;
}
bool Material::hasProperty(const std::string& name) const {
  return findProp(floats_, name) || findProp(colors_, name) || findProp(vectors_, name) ||
         findProp(textures_, name);
}

}  // namespace dg
