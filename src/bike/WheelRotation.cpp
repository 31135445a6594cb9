/*
 * Applies the turn unscaled by time, so the physics step rate sets the spin.
 */
#include "bike/WheelRotation.h"

void WheelRotation::FixedUpdate() { transform().Rotate({1.f, 0.f, 0.f}, speed, engine::Space::Self); }
