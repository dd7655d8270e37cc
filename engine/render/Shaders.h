#pragma once
// Internal: GLSL sources (the common subset of GLSL 3.30 core and GLSL ES 3.00; the #version
// line is chosen at compile time) and a compile helper.
#include <cstdint>

namespace dg::detail {

extern const char* const kSceneVs;
extern const char* const kSceneFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kPassVs;
extern const char* const kUiVs;
extern const char* const kUiFs;
extern const char* const kUiPlainFs;
extern const char* const kBlitFs;

/// Compiles and links a program from a vertex and fragment body with optional #define lines
/// placed after the version line. 0 (and one logged error with the compiler's message) on failure.
uint32_t buildProgram(const char* name, const char* vs, const char* fs, const char* defines,
                      bool es);

}  // namespace dg::detail
