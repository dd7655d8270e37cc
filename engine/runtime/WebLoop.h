#pragma once

namespace dg {

class Engine;

/// The browser's frame loop: the page's animation frames call Engine::frame with the real frame
/// time. Never returns (the browser owns the loop); the engine must outlive the page.
[[noreturn]] void runWebLoop(Engine& engine);

}  // namespace dg
