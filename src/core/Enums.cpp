/*
 * Turns enumeration values into fixed names; the location names also become part of the run scene
 * names, so changing one breaks the match with the registered scenes.
 */
#include "core/Enums.h"

const char* ToString(GameMode mode) {
  switch (mode) {
    case GameMode::Career: return "Career";
    case GameMode::Endless: return "Endless";
    case GameMode::TimeTrial: return "TimeTrial";
    case GameMode::Relax: return "Relax";
  }
  // Reached only by a number outside the enumeration, for instance one cast from an integer.
  return "Endless";
}

const char* ToString(Location location) {
  switch (location) {
    case Location::Highway: return "Highway";
    case Location::Desert: return "Desert";
    case Location::City: return "City";
    case Location::Winter: return "Winter";
  }
  return "Highway";
}

const char* ToString(TimeOfDay timeOfDay) {
  switch (timeOfDay) {
    case TimeOfDay::Noon: return "Noon";
    case TimeOfDay::Evening: return "Evening";
    case TimeOfDay::Night: return "Night";
  }
  return "Noon";
}

const char* ToString(GameState state) { return state == GameState::Running ? "Running" : "Finished"; }
