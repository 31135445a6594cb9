// Builds the player's bike for a run: the controller, the camera rig, the head anchor, the rider's
// head and body rig, the contact volume, the scrape point, the run's effects and the first-person
// model, registered as the templates "_Bikes/Ingame/<prefabName>" for every catalogue bike and
// "_Bikes/Ingame/0_Player_Moto" for the chase.
#pragma once

#include <string>

#include "bike/BikeModel.h"
#include "platform/runtime/Runtime.h"

// Registers a template per catalogue bike (and the chase bike). Safe to call again.
void RegisterBikePrefabs();

// Builds one bike with the given model; the root carries the tag "Motor".
engine::GameObject* BuildPlayerBike(const BikeModel& model, engine::GameObject* parent = nullptr);

// The model of the police-chase bike, which is the same whatever bike is selected.
const BikeModel& ChaseBikeModel();

// Adds the first-person art of a model under the bike's model root: body, bars that turn, gloved
// hands that work the throttle, brake and clutch, mirrors, the headlight, the instrument cluster
// with its live parts (BikeCockpit on the root), the night and tunnel material swaps, and the
// rider's rig for kicks and punches.
void BuildBikeArt(const BikeModel& model, engine::GameObject& modelRoot, engine::GameObject& handlebar);
// The rider's helmet, on the head's flying centre.
void BuildHeadArt(engine::GameObject& center);
// The glove designs as materials "_GloveMats/GloveMat1" … "GloveMat10" (kept when already registered).
void RegisterGloveMaterials();
