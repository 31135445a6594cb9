// Lanesplit: the executable. Everything it does is in the app loop and the game's scenes.
#include "core/Game.h"
#include "platform/app/App.h"

int main(int argc, char** argv) {
  engine::GameHooks hooks;
  hooks.registerGame = RegisterGame;
  hooks.defaultScene = DefaultSceneFor;
  return engine::RunApp(argc, argv, hooks);
}
