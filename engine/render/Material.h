#pragma once
// A material: a shader kind and named properties that become shader uniforms. Known names:
// "_Color" (colour, default white), "_MainTex" (texture, default white), "_Emission" (colour,
// default black, and a float multiplier, default 1), "_EmissionMap" (texture, default white),
// "_Alpha" (float, default 1), full-screen pass: "_Speed" (float), "_Circle" (float).
// Shared by shared_ptr; main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace dg {

class Texture;

enum class ShaderKind {
  Lit,             ///< sun per pixel, point lamps per vertex, fog; opaque
  Unlit,           ///< colour x texture x vertex colour; opaque
  Transparent,     ///< unlit, alpha blended, drawn back to front
  TransparentLit,  ///< lit, alpha blended
  Additive,        ///< unlit, added to the frame (glows)
  Particle,        ///< unlit billboards, alpha blended
  Line,            ///< unlit ribbons, alpha blended
  FullScreen,      ///< the full-screen pass (speed lines and vignette)
};

class Material : public Object {
 public:
  explicit Material(ShaderKind kind = ShaderKind::Lit);
  /// A copy with the same kind and properties (a new object).
  std::shared_ptr<Material> clone() const;
  static std::shared_ptr<Material> create(ShaderKind kind = ShaderKind::Lit,
                                          const Color& color = {});

  ShaderKind kind() const { return kind_; }
  void setKind(ShaderKind k) { kind_ = k; }
  bool transparent() const;
  /// Draw order among transparent materials with the same depth (higher drawn later).
  int renderQueue = 0;
  /// Draw both faces (ribbons, thin panels).
  bool doubleSided = false;

  void setFloat(const std::string& name, float v);
  float getFloat(const std::string& name) const;  ///< 0 when absent
  void setColor(const std::string& name, const Color& c);
  Color getColor(const std::string& name) const;  ///< black when absent
  void setVector(const std::string& name, const Vec4& v);
  Vec4 getVector(const std::string& name) const;  ///< zero when absent
  void setTexture(const std::string& name, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> getTexture(const std::string& name) const;  ///< nullptr when absent
  /// True when any property of that name (of any type) exists; the known names always do.
  bool hasProperty(const std::string& name) const;

  /// Shortcuts for "_Color".
  Color color() const { return getColor("_Color"); }
  void setColor(const Color& c) { setColor("_Color", c); }

  /// Grows on every property write (the renderer skips unchanged uniforms).
  uint32_t version() const { return version_; }

  template <class V>
  struct Prop {
    std::string name;
    V value;
  };
  const std::vector<Prop<float>>& floats() const { return floats_; }
  const std::vector<Prop<Color>>& colors() const { return colors_; }
  const std::vector<Prop<Vec4>>& vectors() const { return vectors_; }
  const std::vector<Prop<std::shared_ptr<Texture>>>& textures() const { return textures_; }

 private:
  ShaderKind kind_;
  uint32_t version_ = 1;
  std::vector<Prop<float>> floats_;
  std::vector<Prop<Color>> colors_;
  std::vector<Prop<Vec4>> vectors_;
  std::vector<Prop<std::shared_ptr<Texture>>> textures_;
};

}  // namespace dg
