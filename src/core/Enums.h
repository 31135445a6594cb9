// The game's shared vocabulary: every enumeration with its fixed numeric value. The values are
// stored in the save data and used as table indices, so they never change.
#pragma once

#include <cstdint>

enum class GameMode : int32_t { Career = 0, Endless = 1, TimeTrial = 2, Relax = 3 };  // Relax: the police chase
enum class DifficultyMode : int32_t { OneWay = 0, TwoWay = 1 };
enum class Location : int32_t { Highway = 0, Desert = 1, City = 2, Winter = 3 };
enum class TimeOfDay : int32_t { Noon = 0, Evening = 1, Night = 2 };
enum class GameState : int32_t { Running = 0, Finished = 1 };
enum class MotorState : int32_t { Blinking = 0, Going = 1 };  // Blinking: just put back, cannot be hit
enum class SpeedUnit : int32_t { Kmh = 0, Mph = 1 };
enum class GraphicsQuality : int32_t { High = 0, Medium = 1, Low = 2 };
enum class SteeringType : int32_t { Tilt = 0, Buttons = 1, Handlebar = 2, Gamepad = 3 };
enum class ThrottleType : int32_t { Auto = 0, Manual = 1 };
enum class GearType : int32_t { Auto = 0, Manual = 1 };
enum class WheelieState : int32_t { Preparing = 0, Charging = 1, Charged = 2, Wheeling = 3 };
enum class HitLocation : int32_t { Left = 0, Right = 1, Back = 2 };
enum class CloseCallLocation : int32_t { Left = 0, Right = 1, Center = 2 };
enum class ScoreBoostState : int32_t { None = 0, One = 1, Two = 2, Wheelie = 3 };
enum class HornType : int32_t { Car = 0, Bus = 1, Truck = 2 };
enum class VideoAdLocation : int32_t { Menu = 0, Resurrection = 1, GameOver = 2 };

// Names as they appear on the command line and in reports.
const char* ToString(GameMode mode);
const char* ToString(Location location);
const char* ToString(TimeOfDay timeOfDay);
const char* ToString(GameState state);
