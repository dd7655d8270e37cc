// Fuzz target: the automation script parser. Any bytes are either a script or a clear refusal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/runtime/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static dg::Engine engine{dg::EngineOptions{}};
  dg::ScriptRunner runner(engine);
  (void)runner.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  return 0;
}
