/*
 * Streams an endless road by keeping a short row of pieces laid around the bike and moving on
 * through the road groups. Awake hides the pieces, Start drops unusable groups and lays the first
 * row, and FixedUpdate calls AdvanceRoad when the bike's reference point passes targetZ. NextPiece
 * is the sequence's state machine: it hands out one piece and steps the group, loop and inner
 * index, and on a start piece may also place the tunnel or the train. TrackTunnel follows the bike
 * through the one tunnel, while Update moves the train and hides a passed tunnel after a delay.
 */
#include "world/TerrainManager.h"

#include <algorithm>

#include "core/Globals.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "world/WorldLinks.h"

using engine::GameObject;
using engine::Log;

namespace {
void Hide(GameObject* obj) {
  if (obj) obj->SetActive(false);
}
}  // namespace

TerrainManager::TerrainManager() { executionOrder = 20; }

bool TerrainManager::IsInTunnel(float posZ) const {
  return isTunnelActive && tunnelPosZ - tunnelHalfLength < posZ && posZ < tunnelPosZ + tunnelHalfLength;
}

void TerrainManager::Awake() {
  if (trainObject) {
    trainObject->SetActive(false);
    isTrainActive = false;
    hasTrainActivatedThisRun = false;
  }
  isTunnelActive = isMotorInTunnel = isMotorInTunnelShadow = false;
  // The far edge of piece 0, which is centred on z = 0: with 90 m pieces, 45.
  targetZ = roadLength * 0.5f;
  for (RoadGroup& g : roadGroups) {
    Hide(g.startingRoadPart);
    Hide(g.endingRoadPart);
    for (GameObject* p : g.innerRoadParts) Hide(p);
  }
  Hide(tunnelObject);
}

void TerrainManager::Start() {
  bike_ = FindWorldBike();
  WorldHooks::Current().SetReverbZoneActive(false);

  // A group without its two end pieces cannot be laid; drop it rather than leave holes.
  const size_t before = roadGroups.size();
  std::erase_if(roadGroups, [](const RoadGroup& g) {
    const bool broken = !g.startingRoadPart || !g.endingRoadPart ||
                        std::find(g.innerRoadParts.begin(), g.innerRoadParts.end(), nullptr) != g.innerRoadParts.end();
    if (broken) Log::Error("TerrainManager: road group '{}' lacks pieces and is skipped", g.groupName);
    return broken;
  });
  if (roadGroups.empty()) {
    Log::Error("TerrainManager: {}; no road is laid", before == 0 ? "the scene has no road groups" : "no road group is usable");
    return;
  }
  hasRoad_ = true;

  curRoadGroupIndex = ChooseFirstGroup();
  const RoadGroup& first = roadGroups[static_cast<size_t>(curRoadGroupIndex)];
  activeTerrains.clear();
  activeTerrains.reserve(kLaidPieces + 1);
  // This piece bypasses NextPiece, so the fields below are set by hand to what NextPiece leaves
  // after a start piece; no tunnel is placed here.
  LayPiece(first.startingRoadPart, 0.f);
  curRoadPutState = RoadPutState::Inner;
  curInnerRoadPartIndex = 0;
  curLoopCount = 1;
  // For a group that may open a run these are inner pieces 0, 1 and 2; a fallback group with
  // fewer pieces simply carries on through its sequence.
  for (int i = 1; i < kLaidPieces; ++i) {
    const float z = roadLength * static_cast<float>(i);
    LayPiece(NextPiece(z), z);
  }
  if (first.hasTrain && !hasTrainActivatedThisRun && engine::Random::Global().Range(0, 4) == 0) TryStartTrain(0.f);
}

// Draws a random index and walks round from it: with three groups and a draw of 2 it tries 2, 0,
// 1. `roadGroups` must not be empty.
int TerrainManager::ChooseFirstGroup() const {
  const int count = static_cast<int>(roadGroups.size());
  const int start = engine::Random::Global().Range(0, count);
  const GraphicsQuality q = Globals::graphicsQuality;
  for (int i = 0; i < count; ++i) {
    const int idx = (start + i) % count;
    if (roadGroups[static_cast<size_t>(idx)].CanStartRun(q)) return idx;
  }
  // No group fits: prefer one without a tunnel at this setting, then any allowed, then any.
  int fallback = -1;
  for (int pass = 0; pass < 2 && fallback < 0; ++pass) {
    for (int i = 0; i < count; ++i) {
      const int idx = (start + i) % count;
      const RoadGroup& g = roadGroups[static_cast<size_t>(idx)];
      if (g.IsAllowed(q) && (pass == 1 || !g.hasTunnel)) {
        fallback = idx;
        break;
      }
    }
  }
  if (fallback < 0) fallback = start;
  Log::Warn("TerrainManager: no road group can open the run (no tunnel, more than four inner pieces, allowed at "
            "this quality); starting with '{}'",
            roadGroups[static_cast<size_t>(fallback)].groupName);
  return fallback;
}

// The walk ends on `from` itself, so a lone allowed group follows itself. The quality is read on
// every call, so a change made during a run takes effect at the next group change.
int TerrainManager::NextAllowedGroup(int from) const {
  const int count = static_cast<int>(roadGroups.size());
  for (int i = 1; i <= count; ++i) {
    const int idx = (from + i) % count;
    if (roadGroups[static_cast<size_t>(idx)].IsAllowed(Globals::graphicsQuality)) return idx;
  }
  if (!warnedNoAllowedGroup_) {
    warnedNoAllowedGroup_ = true;
    Log::Warn("TerrainManager: no road group is allowed at this graphics quality; using them all in turn");
  }
  return (from + 1) % count;
}

// Hands out the current piece and steps the state, so call it exactly once per laid piece, with
// the z it will be laid at. Two inner pieces with loopCount 2 come out as start, 0, 1, 0, 1, end.
GameObject* TerrainManager::NextPiece(float z) {
  RoadGroup& group = roadGroups[static_cast<size_t>(curRoadGroupIndex)];
  // A group without inner pieces goes straight from its start to its end.
  if (curRoadPutState == RoadPutState::Inner && group.innerRoadParts.empty()) curRoadPutState = RoadPutState::Ending;

  switch (curRoadPutState) {
    case RoadPutState::Ending: {
      GameObject* piece = group.endingRoadPart;
      curRoadGroupIndex = NextAllowedGroup(curRoadGroupIndex);
      curRoadPutState = RoadPutState::Starting;
      curLoopCount = 1;
      curInnerRoadPartIndex = 0;
      return piece;
    }
    case RoadPutState::Inner: {
      // `last` is at least 0 because an empty list was turned to Ending above; std::clamp is
      // undefined when its lower bound exceeds the upper.
      const int last = static_cast<int>(group.innerRoadParts.size()) - 1;
      curInnerRoadPartIndex = std::clamp(curInnerRoadPartIndex, 0, last);
      GameObject* piece = group.innerRoadParts[static_cast<size_t>(curInnerRoadPartIndex)];
      if (curInnerRoadPartIndex < last) {
        ++curInnerRoadPartIndex;
      } else {
        curInnerRoadPartIndex = 0;
        if (curLoopCount < group.loopCount) {
          ++curLoopCount;
        } else {
          curRoadPutState = RoadPutState::Ending;
          curLoopCount = 1;
        }
      }
      return piece;
    }
    case RoadPutState::Starting:
      break;
  }
  GameObject* piece = group.startingRoadPart;
  curInnerRoadPartIndex = 0;
  curRoadPutState = RoadPutState::Inner;
  // There is one tunnel object, so a tunnel still ahead of or around the bike is not moved to a
  // new group.
  if (group.hasTunnel && !isTunnelActive) {
    PlaceTunnel(z);
  } else if (group.hasTrain && !hasTrainActivatedThisRun && engine::Random::Global().Range(0, 4) == 0) {
    TryStartTrain(z);
  }
  return piece;
}

void TerrainManager::AdvanceRoad() {
  if (!hasRoad_) return;
  // targetZ is the far edge of the piece being left, so 3.5 lengths on is the centre of the fourth
  // piece after it. With 90 m pieces, the first call has targetZ 45 and lays at 360, next after
  // the piece at 270; this fits only a row of four.
  const float z = targetZ + 3.5f * roadLength;
  GameObject* piece = NextPiece(z);
  // The rearmost piece leaves before the new one is laid, so a piece that comes back after
  // exactly four others (a looped group of four) is moved to the front instead of parked.
  if (!activeTerrains.empty()) {
    GameObject* rear = activeTerrains.front();
    activeTerrains.erase(activeTerrains.begin());
    if (rear) {
      rear->transform.localPosition = awayVec;
      rear->SetActive(false);
    }
  }
  if (std::find(activeTerrains.begin(), activeTerrains.end(), piece) != activeTerrains.end() && !warnedReuse_) {
    warnedReuse_ = true;
    Log::Warn("TerrainManager: piece '{}' is laid again while still on the road; the road sequence reuses it too soon",
              piece ? piece->name : std::string("?"));
  }
  LayPiece(piece, z);
  targetZ += roadLength;
}

void TerrainManager::LayPiece(GameObject* piece, float z) {
  if (!piece) return;
  piece->transform.localPosition = glm::vec3(0.f, terrainOffsetY, z);
  piece->SetActive(true);
  activeTerrains.push_back(piece);
}

void TerrainManager::PlaceTunnel(float startingPieceZ) {
  if (!tunnelObject) return;
  tunnelHideCountdown_ = -1.f;  // a removal still pending from the previous tunnel would hide this one
  tunnelPosZ = startingPieceZ + tunnelDistanceToStartingRoad;
  tunnelObject->transform.localPosition = glm::vec3(tunnelPosX, terrainOffsetY + tunnelPosY, tunnelPosZ);
  tunnelObject->SetActive(true);
  isTunnelActive = true;
  isMotorInTunnel = false;
}

void TerrainManager::TryStartTrain(float z) {
  if (!trainObject) return;
  trainObject->transform.localPosition = glm::vec3(kTrainX, kTrainY, z + kTrainLeadZ);
  trainObject->SetActive(true);
  isTrainActive = true;
  hasTrainActivatedThisRun = true;
}

// Needs an active tunnel and a bike, and makes at most one change of stage per call. With the
// tunnel from 45 to 225 and a 30 m shadow length, the shadow starts past 15, the inside past 45,
// the shadow ends past 195 and the tunnel past 225.
void TerrainManager::TrackTunnel(float r) {
  const float mouth = tunnelPosZ - tunnelHalfLength;
  const float exit = tunnelPosZ + tunnelHalfLength;
  if (isMotorInTunnel) {
    if (r > exit) {
      isMotorInTunnel = false;
      isTunnelActive = false;
      isMotorInTunnelShadow = false;
      bike_->SetInTunnel(false);
      WorldHooks::Current().SetReverbZoneActive(false);
      // The tunnel stays visible behind the bike until Update runs this down; isTunnelActive is
      // already false, so the next tunnel group may claim it earlier.
      tunnelHideCountdown_ = kTunnelHideDelay;
    } else if (r > exit - tunnelShadowLength) {
      isMotorInTunnelShadow = false;  // the light returns before the exit
    }
  } else if (r > mouth) {
    isMotorInTunnel = true;
    bike_->SetInTunnel(true);
    WorldHooks::Current().SetReverbZoneActive(true);
    if (isTrainActive) {
      if (trainObject) trainObject->SetActive(false);
      isTrainActive = false;
    }
  } else if (r > mouth - tunnelShadowLength) {
    isMotorInTunnelShadow = true;
  }
}

void TerrainManager::Update() {
  if (tunnelHideCountdown_ >= 0.f) {
    tunnelHideCountdown_ -= engine::Time::DeltaTime();
    if (tunnelHideCountdown_ < 0.f && !isTunnelActive && tunnelObject) tunnelObject->SetActive(false);
  }
  if (!isTrainActive || !trainObject || !bike_) return;
  trainObject->transform.localPosition.z += bike_->MaxSpeed() * kTrainSpeedFactor * engine::Time::DeltaTime();
}

void TerrainManager::FixedUpdate() {
  if (!hasRoad_ || !bike_) return;
  const float r = bike_->GetPosZ() - kReferenceBehindBike;
  // Tracked before the road advances, so a tunnel left in this step is free again if AdvanceRoad
  // lays the next tunnel group's start piece.
  if (isTunnelActive) TrackTunnel(r);
  if (r <= targetZ) return;
  AdvanceRoad();
}
