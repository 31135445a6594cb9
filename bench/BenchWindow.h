// The hidden 1280×720 window the render benchmarks draw into (SDL's offscreen driver when
// there is no display). Marks the benchmark skipped when no OpenGL context can be had.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/render/Window.h"

inline bool OpenBenchWindow(engine::Window& window, benchmark::State& state) {
  engine::WindowSettings ws;
  ws.width = 1280;
  ws.height = 720;
  ws.hidden = true;
  ws.vsync = false;
  ws.highDpi = false;
  if (window.Create(ws)) return true;
  state.SkipWithError("no OpenGL context (try SDL_VIDEODRIVER=offscreen)");
  return false;
}
