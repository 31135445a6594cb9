// The endless road: four authored road pieces laid end to end around and ahead of the bike,
// recycled one at a time from the rear to the front as the bike passes a threshold, following a
// cyclic sequence of road groups. Also places the shared tunnel and the decorative train, and
// tracks whether the bike is inside the tunnel or in its darkened approach.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/Enums.h"
#include "platform/runtime/Runtime.h"

class WorldBike;

enum class RoadPutState : int32_t { Starting = 0, Inner = 1, Ending = 2 };

// One group of the road sequence: a starting piece, inner pieces laid in list order `loopCount`
// times, and an ending piece. A group may bring the tunnel or a chance of the train.
struct RoadGroup {
  std::string groupName;  // for authors only
  int loopCount = 1;
  GraphicsQuality requiredGfxQuality = GraphicsQuality::Low;  // lowest setting that may use it
  engine::GameObject* startingRoadPart = nullptr;
  engine::GameObject* endingRoadPart = nullptr;
  std::vector<engine::GameObject*> innerRoadParts;
  bool hasTunnel = false;
  bool hasTrain = false;

  // High = 0 … Low = 2: a group marked Low is always allowed, one marked High only at High.
  bool IsAllowed(GraphicsQuality current) const {
    return static_cast<int>(requiredGfxQuality) >= static_cast<int>(current);
  }
  // May open a run: laying it needs no tunnel and more than the four pieces first laid.
  bool CanStartRun(GraphicsQuality current) const {
    return !hasTunnel && innerRoadParts.size() > 4 && IsAllowed(current);
  }
};

class TerrainManager : public engine::SceneSingleton<TerrainManager> {
 public:
  TerrainManager();

  // --- authored
  float roadLength = 90.f;     // m, every piece; pieces are positioned by their centre
  float terrainOffsetY = 0.f;  // m
  std::vector<RoadGroup> roadGroups;
  glm::vec3 awayVec{5000.f, 5000.f, -5000.f};  // parking place of pieces not laid
  engine::GameObject* tunnelObject = nullptr;
  float tunnelDistanceToStartingRoad = 0.f;  // m, tunnel centre ahead of the starting piece
  float tunnelHalfLength = 90.f;             // m
  float tunnelShadowLength = 30.f;           // m of darkened approach before the mouth
  float tunnelPosX = 0.f, tunnelPosY = 0.f;  // m; Y above terrainOffsetY
  engine::GameObject* trainObject = nullptr;  // may be absent

  // --- state
  std::vector<engine::GameObject*> activeTerrains;  // laid pieces, rearmost first
  float targetZ = 45.f;  // m: the bike reference point (bike Z − 10) must pass it to advance the road
  int curRoadGroupIndex = 0;
  int curLoopCount = 1;           // 1-based
  int curInnerRoadPartIndex = 3;  // next inner piece to lay
  RoadPutState curRoadPutState = RoadPutState::Inner;
  float tunnelPosZ = 0.f;
  bool isTunnelActive = false;
  bool isMotorInTunnel = false;
  bool isMotorInTunnelShadow = false;
  bool isTrainActive = false;
  bool hasTrainActivatedThisRun = false;

  // Strictly inside the placed tunnel. Traffic applies it to its own Z.
  bool IsInTunnel(float posZ) const;

  // Advances the road by one piece as if the bike had passed targetZ (the physics step does it).
  void AdvanceRoad();

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  static constexpr int kLaidPieces = 4;
  static constexpr float kReferenceBehindBike = 10.f;  // m: the road follows bike Z − 10
  static constexpr float kTunnelHideDelay = 3.f;       // s after the bike leaves the tunnel
  static constexpr float kTrainSpeedFactor = 0.55f;    // of the bike's top speed
  static constexpr float kTrainX = 30.1f, kTrainY = 1.3f, kTrainLeadZ = 50.f;  // m, train start offset

 private:
  int ChooseFirstGroup() const;
  int NextAllowedGroup(int from) const;
  // The piece the sequence lays next at Z (m), moving the sequence state on by one.
  engine::GameObject* NextPiece(float z);
  void LayPiece(engine::GameObject* piece, float z);
  void PlaceTunnel(float startingPieceZ);
  void TryStartTrain(float z);
  void TrackTunnel(float referenceZ);

  WorldBike* bike_ = nullptr;
  float tunnelHideCountdown_ = -1.f;  // s until the passed tunnel is hidden; negative: none pending
  bool hasRoad_ = false;
  mutable bool warnedNoAllowedGroup_ = false;
  bool warnedReuse_ = false;
};
