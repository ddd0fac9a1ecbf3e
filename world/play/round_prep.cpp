// PrepareLevelRound: groups, queues, meters, sound sets, level events, the network start wait, named elements.
#include "world/play/round_prep.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/sprite_object.h"
#include "os/rand.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/drawing/snow.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/level/resources.h"
#include "world/level/rules.h"
#include "world/level/script.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/play/mascot.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"

RoundPrepValues RoundPrep;

namespace play {

namespace {

// Pumps that stand for the ticks of a wait that nothing else would end.
constexpr int kMaxLoadingPumps = 600;
constexpr int kNoticeAfterTicks = 120;
constexpr int kWaitGiveUpTicks = 7200;
constexpr std::uint8_t kEscapeKey = 1;

struct StartWait {
  std::int32_t ticks = 0;
  bool noticeShown = false;
  bool gaveUp = false;         // ended in the round notice, which leads back to the menu level
  bool paced = false;          // a pump has run an update call
  std::int32_t idlePumps = 0;  // pumps without one before the first
};
// Pumps without an update call after which a pump with no pacer behind it
// counts itself: the pacer's first frame comes long before.
constexpr std::int32_t kUnpacedPumps = 1000;

struct State {
  RoundPrepHooks hooks{};
  StartWait wait;
  // The meters' pictures: static, never freed with the sprites.
  alignas(std::uint16_t) std::uint8_t meterImages[kMeterSpriteCount][kMeterImageBytes] = {};
};
State g;

bool CanPump() { return CurrentDisplay() && FileLayer.IoProgressHook != DefaultIoProgress; }
void Pump() { FileLayer.IoProgressHook("", 0, 0); }
// A pump runs a frame only when the pacer's period has come: the wait counts
// update calls, or a fast machine would spin through it in a moment. True when
// the pump ran one.
bool PumpTick() {
  if (!g.hooks.updateCalls) {
    Pump();
    return true;
  }
  const std::uint64_t before = g.hooks.updateCalls();
  Pump();
  if (g.hooks.updateCalls() != before) return g.wait.paced = true;
  return !g.wait.paced && ++g.wait.idlePumps > kUnpacedPumps;
}
void Pumps(int n) {
  if (!CanPump()) return;
  for (int i = 0; i < n;)
    if (PumpTick()) ++i;
}

template <typename Fn>
void Call(Fn fn) {
  if (fn) fn();
}

// Loads name as the next id of a set when the sound archive holds it.
void LoadSetSound(const char* name, std::int32_t& first, std::int32_t& last) {
  if (Paks.SoundPak < 0 || !PakFileExists(Paks.SoundPak, name)) return;
  const std::int32_t id = level::LoadSound(Paks.SoundPak, name);
  if (id < 0) return;
  if (first == -1) first = id;
  last = id;
}

void LoadSoundSets() {
  RoundPrep.ShotSfxFirst = RoundPrep.FallSfxFirst = RoundPrep.MetalSfxFirst = RoundPrep.StaySfxFirst = -1;
  RoundPrep.ShotSfxLast = RoundPrep.FallSfxLast = RoundPrep.MetalSfxLast = RoundPrep.StaySfxLast = 0;
  char name[64];
  level::PickDistinctRandom(RoundPrep.SfxPickList, 20, 32);
  for (std::int16_t v : RoundPrep.SfxPickList) {
    std::snprintf(name, sizeof name, v + 1 < 10 ? "SFXSHOT\\P0%d.WAV" : "SFXSHOT\\P%d.WAV", v + 1);
    LoadSetSound(name, RoundPrep.ShotSfxFirst, RoundPrep.ShotSfxLast);
  }
  level::PickDistinctRandom(RoundPrep.SfxPickList, 20, 25);
  for (int i = 0; i < 15; ++i) {
    std::snprintf(name, sizeof name, "SFXFALLD\\S%d.WAV", RoundPrep.SfxPickList[i] + 1);
    LoadSetSound(name, RoundPrep.FallSfxFirst, RoundPrep.FallSfxLast);
  }
  if (level::LevelTraits().bossesRingMetal) {
    for (int i = 1; i <= 6; ++i) {
      std::snprintf(name, sizeof name, "SFXSHOT\\M0%d.WAV", i);
      LoadSetSound(name, RoundPrep.MetalSfxFirst, RoundPrep.MetalSfxLast);
    }
  }
  Call(g.hooks.finishLoadProgress);
  for (int i = 1; i <= 7; ++i) {
    std::snprintf(name, sizeof name, "SFXSTAY\\A%d.WAV", i);
    LoadSetSound(name, RoundPrep.StaySfxFirst, RoundPrep.StaySfxLast);
  }
  // The behaviour engine picks its cries from these ranges.
  BehaviourValues.ShotSfx = {RoundPrep.ShotSfxFirst, RoundPrep.ShotSfxLast};
  BehaviourValues.FallSfx = {RoundPrep.FallSfxFirst, RoundPrep.FallSfxLast};
  BehaviourValues.BossShotSfx = {RoundPrep.MetalSfxFirst, RoundPrep.MetalSfxLast};
  BehaviourValues.StaySfx = {RoundPrep.StaySfxFirst, RoundPrep.StaySfxLast};
}

void MakeMeter(int index, std::int32_t width, std::int32_t step) {
  auto* o = new SpriteObject(0);
  o->parallax = 0;
  o->scaled = 0;
  o->mirrorOffset = 0;
  o->shadow = 0;
  auto* image = reinterpret_cast<Image16*>(g.meterImages[index]);
  o->buffer = image;
  o->bufferBytes = kMeterImageBytes;
  if (g.hooks.initBarMeter) g.hooks.initBarMeter(index, width, step, image, 100);
  o->surfacePitch = image->width;
  o->surfaceHeight = image->height;
  RoundPrep.MeterSprites[index] = o;
}

// The other players' rows carry their names from the start, not only once they
// have scored; on the host a slot whose player has gone shows so at once.
void NameHudRows() {
  const PlayHooks& h = GetPlayHooks();
  if (PlayState.IsNetClient) {
    h.setHudPlayerName(1, "Host");
    for (int p = 0; p < kPeerCount; ++p)
      if (p != PlayState.LocalPlayerId && PlayerHudRow[p] >= 2) h.setHudPlayerName(PlayerHudRow[p], PeerNames[p]);
  } else if (PlayState.IsNetHost) {
    for (int p = 0; p < kPeerCount; ++p) {
      if (!PeerNames[p][0] || PlayerHudRow[p] < 1) continue;
      h.setHudPlayerName(PlayerHudRow[p], PeerNames[p]);
      if (!PeerPresent[p]) h.setHudPlayerState(PlayerHudRow[p], 2);
    }
  }
}

void FindNames(std::int32_t* out, const char* const* names, int n) {
  for (int i = 0; i < n; ++i) out[i] = spawning::FindElementByName(names[i]);
}

}  // namespace

void SetRoundPrepHooks(const RoundPrepHooks& hooks) { g.hooks = hooks; }
const RoundPrepHooks& GetRoundPrepHooks() { return g.hooks; }

void RunNetworkStartWait() {
  BeginNetworkStartWait();
  // Each pump runs one frame of the pacer: the wait counts them as its ticks.
  while (PlayState.WaitingForPeers && CanPump()) {  // without a pump nothing could ever end it
    if (!PumpTick()) continue;
    if (!NetworkStartWaitPass()) break;
  }
  EndNetworkStartWait();
}

void BeginNetworkStartWait() {
  g.wait = StartWait{};
  PlayState.WaitingForPeers = 1;
  // Set for the whole wait: a round notice opened meanwhile shows no HUD behind it.
  PlayState.LoadAborted = 1;
  PlayState.AllPeersReady = 0;
  for (std::uint8_t& r : PeerReady) r = 0;
  Call(g.hooks.beginStartWait);
}

bool NetworkStartWaitPass() {
  const std::int32_t ticks = g.wait.ticks++;
  if (g.hooks.checkStatusReplies) g.hooks.checkStatusReplies(0);
  Call(g.hooks.sendStatusRequests);
  if (PlayState.IsNetHost) {
    bool all = true;
    for (int p = 0; p < kPeerCount; ++p) {
      if (PeerPresent[p] && g.hooks.peerSlotGone && g.hooks.peerSlotGone(p)) PeerReady[p] = 1;
      if (PeerPresent[p] && !PeerReady[p]) all = false;
    }
    if (all) PlayState.AllPeersReady = 1;
  }
  if (ticks > kNoticeAfterTicks && !g.wait.noticeShown) {
    if (g.hooks.updateInfoPanel) g.hooks.updateInfoPanel(0xC08);
    g.wait.noticeShown = true;
  }
  const bool escape = g.hooks.keyPressed && g.hooks.keyPressed(kEscapeKey);
  if (g.wait.noticeShown && (escape || ticks > kWaitGiveUpTicks)) {
    Pumps(200);
    if (g.hooks.updateInfoPanel) g.hooks.updateInfoPanel(0x10);
    g.wait.noticeShown = false;
    Pumps(60);
    Call(g.hooks.openRoundNotice);
    PlayState.WaitingForPeers = 0;
    g.wait.gaveUp = true;
    return false;
  }
  return PlayState.WaitingForPeers != 0;
}

void EndNetworkStartWait() {
  if (g.wait.noticeShown && g.hooks.updateInfoPanel) g.hooks.updateInfoPanel(0x10);
  g.wait.noticeShown = false;
  PlayState.WaitingForPeers = 0;
  // Only a wait that gave up keeps the load from beginning play.
  if (!g.wait.gaveUp) PlayState.LoadAborted = 0;
}

void GiveUpNetworkStartWait() {
  PlayState.WaitingForPeers = 0;
  PlayState.LoadAborted = 1;
  g.wait.gaveUp = true;
}

void FreeMeterSprites() {
  for (SpriteObject*& o : RoundPrep.MeterSprites) {
    DeleteSpriteObject(o, 1);  // the static picture is not the object's own buffer
    o = nullptr;
  }
}

void ResetRoundValues() {
  scoring::ResetRoundPoints();
  BehaviourValues.Round = {};
  // The last round's end blocked fire and left its result on the HUD; a new
  // level takes shots again, with the weapon board and the mascot back.
  PlayState.Round = {};
  SpawnPassState.Round = {};
  Combos.Round = {};
  Mascot.Round = {};
  Call(g.hooks.resetShellRound);
}

namespace {

void ClearEventQueues() {
  GameEvents.ApplyQueue.count = 0;
  GameEvents.LocalEventQueue.count = 0;
  std::lock_guard<std::mutex> lock(RemoteEventLock);
  GameEvents.RemoteEventQueue.count = 0;
}

void MakeBossMeters() {
  FreeMeterSprites();
  for (int i = 0; i < level::LevelTraits().bossGaugeCount && i < kMeterSpriteCount; ++i)
    MakeMeter(i, level::LevelTraits().bossGauges[i].meterWidth, level::LevelTraits().bossGauges[i].meterStep);
}

// Low detail: no element that stands in the scene casts a shadow.
void DropShadows() {
  for (std::int32_t i = 0; i < std::min(Elements.ElementCount, kElementCount); ++i) {
    const Element& e = ElementTable[i];
    if (e.ActorDefIndex < 0 || (e.Action >= 1 && e.Action <= 8) || e.Action == kActionBurned) continue;
    if (e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount && SpriteObjectTable[e.SpriteObjectSlot])
      SpriteObjectTable[e.SpriteObjectSlot]->shadow = 0;
  }
}

// The shell's loading screen plays its closing animation out, or as many pumps as it may take.
void FinishLoading() {
  RoundPrep.LoadingAnimationDone = 0;
  Call(g.hooks.rebuildHudAndMenus);
  Call(g.hooks.finishLoading);
  if (CanPump())
    for (int i = 0; i < kMaxLoadingPumps && !RoundPrep.LoadingAnimationDone; ++i) Pump();
  // The load is over whether or not the animation's end reported it.
  FramePacer.FixedRateMode = 0;
}

void CountMustKills() {
  RoundPrep.MustKillTotal = 0;
  for (std::int32_t i = 0; i < std::clamp(LevelObjects.TakeOnlyCount, 0, kTakeOnlyCount); ++i)
    if (LevelObjects.TakeOnlyList[i].MustKillSeen) RoundPrep.MustKillTotal += LevelObjects.TakeOnlyList[i].Second;
}

// The level's timed events, early or late by a coin toss, and the snow that goes with them.
void ScheduleLevelEvents() {
  RoundPrep.LevelEventsEarly = std::uint16_t(os::Rand() % 2);
  drawing::InitSnow();
  if (RoundPrep.LevelEventsEarly) {
    RoundPrep.LevelEventTime1 = level::RandomRange(5, 50) * 60;
    RoundPrep.LevelEventTime2 = RoundPrep.LevelEventTime1 + level::RandomRange(10, 15) * 60;
  } else {
    RoundPrep.LevelEventTime1 = 0;
    RoundPrep.LevelEventTime2 = level::RandomRange(10, 20) * 60;
  }
  RoundPrep.LevelEventTime3 = RoundPrep.LevelEventTime2 + level::RandomRange(40, 70) * 60;
  RoundPrep.LevelEventTime4 = RoundPrep.LevelEventTime3 + level::RandomRange(10, 20) * 60;
  RoundPrep.SnowCalm = RoundPrep.LevelEventsEarly ? 0 : 1;
  RoundPrep.LevelEventEnd = RoundPrep.LevelEventTime4 + 900;
}

// The network set-up offers the start levels of every stage reached so far.
void RecordHighestStage() {
  if (PlayState.CurrentLevel >= 0 && PlayState.CurrentLevel < kLevelStageCount &&
      LevelStageTable[PlayState.CurrentLevel] > WorldOptions.GameOptions.highestStage)
    WorldOptions.GameOptions.highestStage = LevelStageTable[PlayState.CurrentLevel];
}

void FindLevelElements() {
  static const char* const kLevelOne[] = {"PALKA1", "PALKA2", "PALKA3", "WINO", "FLOWER"};
  static const char* const kLevelTwo[] = {"BANKA1", "BANKA2", "BANKA3",      "BANKA4", "BANKA5", "BANKA6",
                                          "BANKA7", "SZPIC",  "HUSTAWKA_CH", "WIEW",   "CIEZ"};
  static const char* const kPoles[] = {"PALW1E", "PALW2E", "PALW3E", "PALW4E", "PALW5E"};
  static const char* const kPoleTops[] = {"PALW1PR", "PALW2PR", "PALW3PR", "PALW4PR", "PALW5PR"};
  if (PlayState.CurrentLevel == 1) FindNames(RoundPrep.LevelOneProps, kLevelOne, 5);
  if (PlayState.CurrentLevel == 2) FindNames(RoundPrep.LevelTwoProps, kLevelTwo, 11);
  if (PlayState.CurrentLevel == 10) {
    FindNames(LevelTenPoles, kPoles, 5);
    RoundPrep.LevelTenEgg = spawning::FindElementByName("JAJO");
    RoundPrep.LevelTenMother = spawning::FindElementByName("MAMA");
    FindNames(LevelTenPoleTops, kPoleTops, 5);
    RoundPrep.LevelTenMarker = spawning::FindElementByName("MK0");
  }
}

}  // namespace

void PrepareLevelRound() {
  for (ObjectGroup& grp : LevelObjects.ObjectGroups)
    if (grp.MemberCount > 0) grp.RandomStart = std::int16_t(os::Rand() % grp.MemberCount);
  ClearEventQueues();
  RoundPrep.SnowLevelValue = level::LevelTraits().snowLevel;
  MakeBossMeters();
  RoundPrep.LevelTwentyBelt = level::LevelTraits().stage ? spawning::FindElementByName("TASMA") : -1;
  const bool detail = g.hooks.graphicsDetail ? g.hooks.graphicsDetail() != 0 : true;
  if (!detail) DropShadows();
  ResetRoundValues();
  RoundPrep.LayerDriftRight = std::uint8_t(os::Rand() % 2);
  LevelObjects.CurrentTakeSet = LevelObjects.TakeSet;
  LevelObjects.CurrentTakeCount = &LevelObjects.TakeCount;
  drawing::ClearParticles();
  BehaviourValues.SightTilt = 90;
  PlayState.CurrentWeapon = 1;
  LoadSoundSets();
  FinishLoading();
  CountMustKills();
  // The rebuilt HUD laid its score out as 0: the game's score carries on.
  GetPlayHooks().setHudScore(Points.Score, 0, 0);
  ScheduleLevelEvents();

  PlayState.Level10Phase = 0;
  PlayState.Level11Phase = 0;
  level::PrepareLevelRules();  // the CH slots, traps, quake, round flags and the goals' carry-over
  Call(g.hooks.setInfoPanelTexts);
  RecordHighestStage();
  if (level::LevelTraits().menuBackground) Call(g.hooks.menuLevelPrepared);
  if (!WorldOptions.SinglePlayer && !level::LevelTraits().menuBackground) RunNetworkStartWait();
  for (std::uint32_t& p : PlayerPaused) p = 0;
  if (!WorldOptions.SinglePlayer && !level::LevelTraits().menuBackground) NameHudRows();
  FindLevelElements();
}

void RenewRoundPrep() {
  FreeMeterSprites();
  g = State{};
  RoundPrep = RoundPrepValues{};
}

}  // namespace play
