#include "engine/render/Shaders.h"

#include "engine/render/Gl.h"

#include "engine/core/Log.h"

namespace dg::detail {

// Scene: lamps and the sun are lit per vertex (flat low-poly meshes carry face normals, so the
// result equals per-pixel lighting at a fraction of the cost); fog is per vertex too.
// Lit or not and a plain emission colour are uniforms, not variants: every program costs the
// software rasteriser its own compiled code per blend and depth state, so the whole scene draws
// with as few programs as the texture reads allow (none, main texture, emission map, both).
const char* const kSceneVs = R"(
#if !defined(TEX) && !defined(EMISSION_MAP)
#define VERTEX_COLOUR
#endif
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
uniform vec2 u_fog;  // start, 1 / (end - start); y = 0 turns fog off
uniform int u_lit;   // 0: the material ignores the sun and lamps (light 1)
uniform vec3 u_ambient;
uniform vec3 u_sunDir;   // toward the sun
uniform vec3 u_sunColor;
uniform vec4 u_lightPos[8];  // xyz, 1 / range^2
uniform vec4 u_lightColor[8];
uniform int u_lightCount;
#ifdef VERTEX_COLOUR
// Nothing to read per pixel: the whole colour is worked out here, so the rasteriser carries one
// colour per vertex instead of four inputs (cheaper to set up, to store and to fill).
uniform vec4 u_color;
uniform vec3 u_emission;  // zero without emission
uniform vec3 u_fogColor;
uniform float u_alpha;
out vec4 v_final;
#else
out vec4 v_color;
out vec2 v_uv;
out vec3 v_light;
out float v_fog;
#endif
void main() {
  vec4 wp = u_model * vec4(a_pos, 1.0);
  gl_Position = u_viewProj * wp;
  vec3 light = vec3(1.0);
  if (u_lit != 0) {
    vec3 n = normalize(mat3(u_model) * a_normal);
    light = u_ambient + u_sunColor * max(dot(n, u_sunDir), 0.0);
    for (int i = 0; i < 8; ++i) {
      if (i >= u_lightCount) break;
      vec3 d = u_lightPos[i].xyz - wp.xyz;
      float d2 = dot(d, d);
      float win = clamp(1.0 - d2 * u_lightPos[i].w, 0.0, 1.0);
      float lambert = max(dot(n, d * inversesqrt(max(d2, 1e-6))), 0.0) * 0.8 + 0.2;
      light += u_lightColor[i].rgb * (lambert * win * win / (1.0 + d2));
    }
  }
  float dist = length(wp.xyz - u_camPos);
  float fog = 1.0 - clamp((dist - u_fog.x) * u_fog.y, 0.0, 1.0);
#ifdef VERTEX_COLOUR
  vec4 base = u_color * a_color;
  vec3 rgb = base.rgb * light + u_emission;
  v_final = vec4(mix(u_fogColor, rgb, fog), base.a * u_alpha);
#else
  v_color = a_color;
  v_uv = a_uv;
  v_light = light;
  v_fog = fog;
#endif
}
)";

// The opening condition must stay the same as the one in kSceneVs, because it decides which
// varyings the two stages share. Emission is added after the light, so it shows in the dark, but
// before fog, so distance still hides it. A fog factor of 1 means clear: with fog from 50 to 150,
// u_fog is (50, 0.01), and a vertex 100 away gets 0.5, half its own colour and half fog. Alpha is
// left out of the fog mix.
const char* const kSceneFs = R"(
#if !defined(TEX) && !defined(EMISSION_MAP)
in vec4 v_final;
out vec4 o_color;
void main() { o_color = v_final; }
#else
in vec4 v_color;
in vec2 v_uv;
in vec3 v_light;
in float v_fog;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
uniform sampler2D u_emissionMap;
uniform vec3 u_emission;
uniform vec3 u_fogColor;
uniform float u_alpha;
out vec4 o_color;
void main() {
  // Texture reads are the dear part of a pixel in software GL: variants leave out what a
  // material does not use.
#ifdef TEX
  vec4 base = u_color * v_color * texture(u_mainTex, v_uv);
#else
  vec4 base = u_color * v_color;
#endif
  vec3 rgb = base.rgb * v_light;
#ifdef EMISSION_MAP
  rgb += texture(u_emissionMap, v_uv).rgb * u_emission;
#else
  rgb += u_emission;
#endif
  rgb = mix(u_fogColor, rgb, v_fog);
  o_color = vec4(rgb, base.a * u_alpha);
}
#endif
)";

// Sky: one triangle over the screen at the far plane, coloured by the view ray's height.
const char* const kSkyVs = R"(
uniform mat4 u_invViewProj;
out vec3 v_dir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 farPt = u_invViewProj * vec4(p, 1.0, 1.0);
  vec4 nearPt = u_invViewProj * vec4(p, -1.0, 1.0);
  v_dir = farPt.xyz / farPt.w - nearPt.xyz / nearPt.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The ray is normalised per pixel because interpolation changes its length. Both branches give the
// horizon colour at y = 0, so there is no seam. Above it the square root brings in the top colour
// early: y = 0.25 is already a half mix. Below it the ground colour is complete at y = -1/6,
// roughly ten degrees down.
const char* const kSkyFs = R"(
in vec3 v_dir;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 o_color;
void main() {
  float y = normalize(v_dir).y;
  vec3 c = y > 0.0 ? mix(u_horizon, u_top, sqrt(y)) : mix(u_horizon, u_ground, clamp(-y * 6.0, 0.0, 1.0));
  o_color = vec4(c, 1.0);
}
)";

// Draws one oversized triangle without any vertex data. Vertices 0, 1 and 2 give p = (0,0), (2,0)
// and (0,2), which become the clip positions (-1,-1), (3,-1) and (-1,3). The part on screen has
// v_uv running from 0 to 1, and there is no diagonal edge as with two triangles.
const char* const kPassVs = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Positions are in pixels from the top left, so y is flipped on the way to clip space: on a 1280
// by 720 target, (640, 0) becomes (0, 1), the middle of the top edge. The mode arrives as a float
// and is rounded to the nearest integer; flat keeps it from being interpolated.
const char* const kUiVs = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
flat out int v_mode;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_mode = int(a_mode + 0.5);
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Plain colour returns before the sampler is read, so such triangles can sit in a draw with
// whichever texture is bound. For glyphs the texel turns into white with the coverage as alpha;
// multiplying by the vertex colour then gives text in that colour, with its alpha scaled by the
// coverage.
const char* const kUiFs = R"(
// Modes, so that plain quads, pictures and text share draws: 0 plain colour (no texture read),
// 1 RGBA texture, 2 single-channel coverage as alpha (glyphs), 3 single-channel as grey.
in vec2 v_uv;
in vec4 v_color;
flat in int v_mode;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
  if (v_mode == 0) {
    o_color = v_color;
    return;
  }
  vec4 t = texture(u_tex, v_uv);
  if (v_mode == 2) t = vec4(1.0, 1.0, 1.0, t.r);
  else if (v_mode == 3) t = t.rrrr;
  o_color = t * v_color;
}
)";

// Plain colour quads alone: a software rasteriser runs a program's texture read for every
// pixel whatever the branch says, and the HUD's panels are most of its area.
const char* const kUiPlainFs = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Upscale of a reduced-resolution 3D frame.
const char* const kBlitFs = R"(
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv); }
)";

namespace {
GLuint compile(const char* name, GLenum type, const char* body, const char* defines, bool es) {
  const char* header = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                          : "#version 330 core\n";
  const char* parts[3] = {header, defines ? defines : "", body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    // The driver's compiler is outside our hands: what used the program falls back to a
    // plainer one or is not drawn (the renderer says which when it matters).
    Log::error("shader %s (%s) does not compile on this driver; not built: %s", name,
               type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

uint32_t buildProgram(const char* name, const char* vs, const char* fs, const char* defines,
                      bool es) {
  GLuint v = compile(name, GL_VERTEX_SHADER, vs, defines, es);
  GLuint f = v ? compile(name, GL_FRAGMENT_SHADER, fs, defines, es) : 0;
  if (!v || !f) {
    if (v) glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Detached, the shader objects really go: attached ones live on with the program, and with
  // them the compiler's whole intermediate form of each stage.
  glDetachShader(p, v);
  glDetachShader(p, f);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::error("shader %s does not link on this driver; not built: %s", name, log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace dg::detail
