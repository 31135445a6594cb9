// The fixed name of every saved item, before scrambling. Together with the text forms of SaveHelper
// these names are the save format: changing one loses that item in every existing save.
// Per-bike, per-glove and per-mission items append numbers to their base name (see SaveManager).
#pragma once

#include <string_view>

// The literal is an item's identity in the save, so a member can be renamed freely while its text
// stays as it is. Each text must differ from the others, or two items would overwrite each other.
// A name carries no type: the SaveHelper call used to load must match the one used to save.
struct SaveConstants {
  using Key = std::string_view;

  // Settings.
  static constexpr Key musicMute = "asd336ghh3";
  // Mute and volume are separate items, so saving one leaves the other as it was.
  static constexpr Key sfxMute = "ggtynm13s2";
  static constexpr Key musicVolume = "g6d4h784fb";
  static constexpr Key sfxVolume = "uo95fghnm3";
  static constexpr Key driveOnLeft = "1234dsaqwe";
  static constexpr Key showWeatherEffects = "hur5awcfvv";
  static constexpr Key showBloodEffects = "yyhgnb77yg";
  static constexpr Key trafficDensityForRelaxMode = "unmm1qaazz";
  static constexpr Key speedUnit = "spdunt4fv1";
  static constexpr Key graphics = "mouewq567g";

  // Language.
  static constexpr Key language = "h5tr7ew6qg";

  // Controller states.
  static constexpr Key steeringType = "bu88oom012";
  static constexpr Key throttleType = "ccxxzza142";
  static constexpr Key gearType = "gear77nnvv";
  static constexpr Key detachBrakes = "yghb66rwqb";
  static constexpr Key invertControls = "7yu7640vbh";
  static constexpr Key sensitivity = "bnvczqq123";
  // SaveHelper stores a vector as three items, adding 0, 1 and 2 to the name, and a colour by
  // adding r, g and b. Switching an item between a single value and one of these forms therefore
  // changes its stored names.
  static constexpr Key calibrationOffset = "nmko09875b";

  // Player statistics.
  static constexpr Key totalCash = "bvbbfgt46c";
  static constexpr Key totalGold = "111nnmk99o";
  static constexpr Key totalKeys = "fgghjmmkkl";
  static constexpr Key extraLifeCount = "v52299kaa1";
  static constexpr Key experience = "ufhgyt331f";
  static constexpr Key level = "ttybc66aq1";
  // Differs from the name of level only in its last character, so take care when copying either
  // one.
  static constexpr Key levelTrack = "ttybc66aq2";
  // Each pairing of mode and direction has its own item; a new pairing needs a new name here and a
  // new field in PlayerStats.
  static constexpr Key localMaxScoreEndlessOneWay = "sjut006bnm";
  static constexpr Key localMaxScoreEndlessTwoWay = "nnjuuu8811";
  static constexpr Key localMaxScoreTimeTrialOneWay = "5f6g7g3d2s";
  static constexpr Key localMaxScoreTimeTrialTwoWay = "v55zzaq100";
  static constexpr Key lifetimeCash = "ff46hhnmza";
  static constexpr Key lifetimeGold = "bbbbm8111a";
  static constexpr Key lifetimePlayCount = "ouo9omn622";
  static constexpr Key lifetimePlayTime = "fr9kmza771";
  static constexpr Key lifetimeContinued = "j7h5f31a33";
  // This and the next three names belong to float fields. Text such as "12.5" does not parse as an
  // integer, so loading one with LoadInt would give the default.
  static constexpr Key lifetimeDistanceTraveled = "456234122a";
  static constexpr Key lifetimeOpposingLaneTimer = "88uu77uu88";
  static constexpr Key lifetimeWheelieTimer = "t6t6t66t66";
  static constexpr Key lifetimeMaxSpeed = "zxzxsaas22";
  static constexpr Key lifetimeCrashes = "7v7v7v7111";
  static constexpr Key lifetimeOvertakes = "777555111c";
  static constexpr Key lifetimePlayCountAboveMultistrada = "oabvmltstr";
  // Belongs to a DateTime field. SaveHelper writes such values as the decimal text of ToBinary,
  // which is negative because the top bit is set.
  static constexpr Key firstTimeTheGameOpened = "0987mnbv1q";

  // Start-up.
  static constexpr Key hasAgreedTerms = "hsgrdtms1f";

  // Player actions.
  static constexpr Key everRatedMe = "cxrfcfdre4";
  static constexpr Key everClickedRateMeButton = "evrclkrm22";
  static constexpr Key everOpenedProfileMenu = "6q81u2u2nv";
  static constexpr Key everOpenedCareerHelpMenu = "mustgoe333";
  static constexpr Key everSavedToCloud = "clofn36gnf";
  static constexpr Key nextDailyBonusTime = "blgsyr6666";
  // SaveHelper checks items one by one, so if this entry is damaged the streak falls back to its
  // default while nextDailyBonusTime still loads.
  static constexpr Key lastTakenDailyBonusDay = "7y7hyhgfak";

  // Tutorials.
  static constexpr Key everShownTutorialProfile = "4321234bnh";
  static constexpr Key everShownTutorialCloud = "clou66g661";
  static constexpr Key everShownTutorialPowerUpgradeOnMission = "7b4c1zaq12";
  static constexpr Key everShownTutorialCareer = "ninjattyy2";
  static constexpr Key everShownTutorialThrottle = "bvnvbvb737";
  static constexpr Key everShownTutorialBrake = "99oo99001d";
  static constexpr Key everShownTutorialTimeLeft = "7yhbhcf311";
  static constexpr Key everShownTutorialHighSpeed = "jhjhuyuykl";
  static constexpr Key everShownTutorialWheelie = "whli66t511";
  static constexpr Key everShownTutorialOvertake = "cdsaq1zzzz";

  // Ad statistics.
  static constexpr Key lifetimeWatchedVideoCount = "qazxcvde77";
  static constexpr Key isDailyVideoAwardActive = "eewwqqwwe4";
  // A DateTime field like nextDailyBonusTime, although the names around it belong to a flag and
  // counters.
  static constexpr Key timeForNextDailyVideoAward = "y7t6y7u8bv";
  static constexpr Key gamesPlayedAfterLastAd = "hhyynnbbtt";
  static constexpr Key lastPlayCountWhenMoreAppsClicked = "bghty89264";

  // Run selections.
  static constexpr Key lastSelectedGameMode = "mmn889443a";
  static constexpr Key lastSelectedDifficultyMode = "kkkkkkkkkh";
  static constexpr Key lastSelectedLocation = "bgt5431000";
  static constexpr Key lastSelectedTimeOfDay = "z368008311";

  // Selected bike (its uniqueId).
  static constexpr Key lastSelectedMotorId = "hjunnmppla";

  // Per bike: base name followed by the bike's uniqueId.
  static constexpr Key motorIsOwned = "hhbneewq40";
  // The uniqueId follows with no separator: bike 12 gives "hgnfjrt11312". A new base name must not
  // equal another base plus digits, or items of different bikes could share a name.
  static constexpr Key motorPowerUpgradeCur = "hgnfjrt113";
  static constexpr Key motorHandlingUpgradeCur = "hnbvjt684d";
  static constexpr Key motorBrakingUpgradeCur = "guyex93vgh";
  static constexpr Key motorSelectedColorThumbPosition = "qqrrbb09xx";
  static constexpr Key motorDecal1 = "w2e3r4vvvv";

  // Gloves: gloveIsOwned is followed by the glove index.
  static constexpr Key selectedGloveId = "8u7y6t5r4x";
  // The index decides which glove an item belongs to: glove 0 is "ywun731v510". Reordering the
  // gloves would hand saved ownership to different ones.
  static constexpr Key gloveIsOwned = "ywun731v51";

  // Lock information.
  static constexpr Key tutModeOwned = "uyuy767yu4";
  // The highway has names for evening and night only; desert, city and winter also have one for
  // noon. Each place and time is a separate item, so a new pairing needs its own name.
  static constexpr Key highwayEveningOwned = "zersdw3122";
  static constexpr Key highwayNightOwned = "12de4sg451";
  static constexpr Key desertNoonOwned = "de25gd4wfs";
  static constexpr Key desertEveningOwned = "cc2c22c22c";
  static constexpr Key desertNightOwned = "c23q11ff11";
  static constexpr Key cityNoonOwned = "f1f111fff1";
  static constexpr Key cityEveningOwned = "g1g11g11gg";
  static constexpr Key cityNightOwned = "h11h1h11h1";
  static constexpr Key winterNoonOwned = "vvv11v11vv";
  static constexpr Key winterEveningOwned = "v1v133g31f";
  static constexpr Key winterNightOwned = "v1rfffffq1";

  // Missions: missionsEverSaved + group; mission / missionScore + "_" + group + "_" + mission.
  static constexpr Key missionsEverSaved = "8j876gg442";
  // The underscores keep the two numbers apart: group 1, mission 12 ends in "_1_12" and group 11,
  // mission 2 in "_11_2". Without them both would end in "112".
  static constexpr Key mission = "b7890okm11";
  // Takes the same two numbers as mission, so a mission's two items differ only in their base
  // name.
  static constexpr Key missionScore = "zzammk1qa1";
};
