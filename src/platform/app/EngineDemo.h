// A small scene that exercises the runtime: moving objects, sequences, tweens and
// triggers. It is the default scene until the game registers its own, and the subject
// of the frame-cost benchmark.
#pragma once

namespace engine {

class Runtime;

// Registers "engineDemo" with the given number of moving objects.
void RegisterEngineDemo(Runtime& rt, int objectCount = 200);

}  // namespace engine
