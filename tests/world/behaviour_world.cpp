// The in-memory behaviour test world: actor and element builders, recording hooks, one tick of the driver.
#include "behaviour_world.h"

#include "world/behaviour/step.h"
#include "world/level/combo_def.h"
#include "world/level/rules.h"
#include "world/play/apply_events.h"
#include "world/play/hooks.h"
#include "world/play/mascot.h"
#include "world/scoring/points.h"

// Keeps an in-memory world for the behaviour tests on top of the game's global tables. SetUp
// empties those tables and installs hooks that write into Calls and Views instead of drawing,
// playing or spawning. The builders append actors, then recipes, then elements, and return indexes
// that tests use to edit the tables. Tick applies the queued events, runs the pass and queues what
// it produced for the next tick. The recipe arrays and sprite objects belong to the fixture, so
// TearDown clears the global pointers to them.
CallLog Calls;

namespace {

// Indexed by sprite slot. Elements use their own slot plus 30; slots outside 0 to 799 are ignored
// on writing and read as a blank view.
SpriteView Views[800];

// Logs the frame slot before the range check, so a call for a sprite outside Views still counts in
// placedSlots. The true result tells the caller that a picture was placed.
bool Place(int sprite, int x, int y, int, int frameSlot, bool mirror) {
  Calls.placedSlots.push_back(frameSlot);
  if (sprite >= 0 && sprite < 800) {
    Views[sprite].screenX = x;
    Views[sprite].screenY = y;
    Views[sprite].mirror = mirror;
    Views[sprite].visible = 1;
    Views[sprite].cached = 1;
  }
  return true;
}
// Positions are cut to whole numbers towards zero, so 60.9 is recorded as 60.
void PlaceElement(int slot, int frameSlot, bool mirrored) {
  const Element& e = ElementTable[slot];
  Place(e.SpriteObjectSlot, static_cast<int>(e.X), static_cast<int>(e.Y), e.Depth, frameSlot, mirrored);
}
// Goes through Place as well, so HUD pictures appear in placedSlots among the element pictures.
void PlaceHud(int sprite, int x, int y, HudPicture, int, int frame, bool mirror) {
  Place(sprite, x, y, 0, frame, mirror);
}
SpriteView View(int sprite) { return sprite >= 0 && sprite < 800 ? Views[sprite] : SpriteView{}; }
void Set(int sprite, SpriteField f, int value) {
  if (sprite < 0 || sprite >= 800) return;
  SpriteView& v = Views[sprite];
  // Flag fields store 0 or 1 whatever the value, while Alpha below takes the number itself.
  // ClearCache ignores the value; only another Place sets cached again.
  const auto b = static_cast<std::uint8_t>(value != 0);
  switch (f) {
    case SpriteField::Visible: v.visible = b; break;
    case SpriteField::Mirror: v.mirror = b; break;
    case SpriteField::ClearCache: v.cached = 0; break;
    case SpriteField::Translucent: v.translucent = b; break;
    case SpriteField::Alpha: v.alpha = value; break;
    case SpriteField::Darkened: v.darkened = b; break;
    case SpriteField::Shadow: v.shadow = b; break;
    case SpriteField::Parallax: v.parallax = b; break;
  }
}
int Play(int voice, int volume, int pan, int frequency) {
  Calls.voices.push_back({voice, volume, pan, frequency});
  return 0;
}
void Spawn(int slot) { Calls.spawned.push_back(slot); }
// Unlike the hooks that only log, this one also changes the element, giving it the values the real
// ParkElement is tested for, so later steps see a parked element. The slot must be a valid index.
void Park(int slot) {
  Calls.parked.push_back(slot);
  ElementTable[slot].X = 10000.0f;
  ElementTable[slot].Y = 0.0f;
  ElementTable[slot].Action = kActionNothing;
}
// Refused calls are counted too: with 3 credits and 5 calls takeCalls is 5 and takeCredits ends at
// 0. A test sets the credits after SetUp, which replaces the log.
bool Consume(int) {
  ++Calls.takeCalls;
  if (Calls.takeCredits <= 0) return false;
  --Calls.takeCredits;
  return true;
}
void FromPool(int slot) { Calls.respawnedFromPool.push_back(slot); }
void Egg(int x, int y, int depth, bool forced) { Calls.eggs.push_back({x, y, depth, forced ? 1 : 0}); }
bool EggLimit() { return Calls.eggLimit; }
void Special(int x, int y, int depth, int kind, int off) { Calls.specials.push_back({x, y, depth, kind, off}); }
// Stores the points first and the position after them, not in the order of the parameters.
void Popup(std::int32_t x, std::int32_t y, std::int32_t points, std::int32_t) {
  Calls.popups.push_back({points, x, y});
}
// These limits come from the log, so a test can set them there.
std::int32_t YMax(int, int) { return Calls.yMax; }
std::int32_t YMin(int, int) { return Calls.yMin; }
void NewGame() { ++Calls.newGames; }
void HudNop(int) {}
void Nop() {}
bool No() { return false; }

}  // namespace

// Must be able to run several times in one test, since table tests call it for each row. It
// therefore drops everything the previous row left: log, views, sprite objects, elements, actors,
// events, play state and hooks.
void BehaviourWorld::SetUp() {
  Calls = CallLog{};
  DropSpriteObjects();
  for (auto& v : Views) v = SpriteView{};
  spawning::FreeAllElements();
  level::RenewLevelObjects();
  level::ResetLevelParameters();
  level::RenewComboDefs();
  actors::RenewActorDefs();
  play::RenewGameEvents();
  play::RenewPlayState();
  play::RenewShellPlayFlags();
  play::RenewTimerShared();
  behaviour::ResetBehaviourState();
  level::RenewLevelRules();
  scoring::RenewPoints();
  play::RenewMascot();
  WorldOptions.SinglePlayer = 1;
  PlayState.LogicTick = 0;
  // With this at 0 motion goes on but animation frames stand still, so the gate starts open.
  PlayState.ShellFlags.TickAdvanced = 1;
  PlayState.ShellFlags.TickScale = 1.0f;
  InputLayer.MouseX = InputLayer.MouseY = -1000;
  SoundSettings.SoundVolume = 100;
  // A fixed seed makes random choices repeat from run to run and from row to row.
  os::SeedRand(1);
  // Eggs cost nothing unless a test gives the level's bands.
  for (std::int16_t& v : LevelObjects.Params.EggPower) v = 0;
  for (std::int16_t& v : LevelObjects.Params.EggPoints) v = 0;
  // Hooks not named below, such as loopSound, keep their empty start value, and a test that needs
  // one adds it to a copy from Hooks().
  BehaviourHooks h{};
  h.placeSprite = Place;
  h.placeElementSprite = PlaceElement;
  h.placeHudSprite = PlaceHud;
  h.spriteView = View;
  h.setSprite = Set;
  h.playVoice = Play;
  h.spawnElement = Spawn;
  h.parkElement = Park;
  h.consumeTakeCount = Consume;
  h.respawnFromPool = FromPool;
  h.throwEgg = Egg;
  h.eggLimitReached = EggLimit;
  h.launchSpecial = Special;
  h.projectYMax = YMax;
  h.projectYMin = YMin;
  h.newGame = NewGame;
  h.finishRoundHud = HudNop;
  h.triggerHudFlash = Nop;
  h.openInfoOverlay = Nop;
  h.openRoundOverOverlay = Nop;
  h.roundOverShown = No;
  behaviour::SetBehaviourHooks(h);
  play::RenewPlayHooks();
  // Changes one entry in a copy of the renewed hooks, so the other play hooks keep their defaults.
  PlayHooks play = play::GetPlayHooks();
  play.spawnScorePopup = Popup;
  play::SetPlayHooks(play);
}

void BehaviourWorld::TearDown() {
  DropSpriteObjects();
  play::RenewPlayHooks();
  behaviour::RenewBehaviourHooks();
  // The actor definitions hold raw pointers into the fixture's stored arrays, which go away with
  // the fixture, so they must be renewed before that.
  actors::RenewActorDefs();
  WorldOptions.SinglePlayer = 1;
}

// Appends four zero entries, so a read just past the last step still hits valid memory and an
// empty list still gives a usable pointer. Moving a vector keeps its buffer, so the returned
// pointer stays good while the fixture holds the array.
std::int16_t* BehaviourWorld::Keep(std::vector<std::int16_t> v) {
  v.resize(v.size() + 4);
  store16_.push_back(std::move(v));
  return store16_.back().data();
}
std::uint8_t* BehaviourWorld::Keep8(std::vector<std::uint8_t> v) {
  v.resize(v.size() + 4);
  store8_.push_back(std::move(v));
  return store8_.back().data();
}

int BehaviourWorld::AddActor(const char* name) {
  const int i = ActorDefs.ActorDefCount++;
  ActorDef& a = ActorDefTable[i];
  a = ActorDef{};
  // The entry was cleared just above and the last byte is not written, so a name that is too long
  // is cut and still ends in a zero.
  std::strncpy(a.name, name, sizeof a.name - 1);
  a.flySpeed = 100;
  a.smokeA = 10000;
  a.power = -1;
  a.countShots = 1;
  a.burnable = 1;
  a.santa = -1;
  for (int r = 0; r < kInsRecipeSlots; ++r) {
    // 32000 hits stand for no shot jump: a test has to lower the count to get one.
    a.insShootJump[r].first = 32000;
    a.insShootLimit[r] = 32000;
    a.insSpeed[r] = 100;
    a.insSoundOn[r] = 1;
  }
  return i;
}

// Splits the steps into parallel arrays with one entry per step and returns the recipe index. A
// recipe of two steps gets arrays of six entries, four of them padding, and insLength 2. The rate
// is stored unchanged, so 1100 keeps its extra 1000.
int BehaviourWorld::AddIns(int actor, std::vector<InsStep> steps, std::uint16_t flags, int rate) {
  ActorDef& a = ActorDefTable[actor];
  const int r = a.insCount++;
  std::vector<std::int16_t> frames, points, sounds, p2, a1, a2, a3;
  std::vector<std::uint8_t> cmd, p1;
  for (const auto& s : steps) {
    frames.push_back(static_cast<std::int16_t>(s.frame));
    points.push_back(static_cast<std::int16_t>(s.points));
    sounds.push_back(static_cast<std::int16_t>(s.sound));
    p1.push_back(100);
    p2.push_back(100);
    cmd.push_back(static_cast<std::uint8_t>(s.command));
    a1.push_back(static_cast<std::int16_t>(s.arg1));
    a2.push_back(static_cast<std::int16_t>(s.arg2));
    a3.push_back(static_cast<std::int16_t>(s.arg3));
  }
  a.insFrames[r] = Keep(frames);
  a.insPoints[r] = Keep(points);
  a.insSound[r] = Keep(sounds);
  a.insSoundParam1[r] = Keep8(p1);
  a.insSoundParam2[r] = Keep(p2);
  a.insCommand[r] = Keep8(cmd);
  a.insArg1[r] = Keep(a1);
  a.insArg2[r] = Keep(a2);
  a.insArg3[r] = Keep(a3);
  a.insLength[r] = static_cast<std::int16_t>(steps.size());
  a.insFlags[r] = flags;
  a.insSpeed[r] = static_cast<std::int16_t>(rate);
  return r;
}

// Works like AddIns, except that the commands here are 16-bit values and not bytes. The threshold
// goes into dedParam, and dedSpeed is fixed at 100.
int BehaviourWorld::AddDed(int actor, std::vector<DedStep> steps, int kind, int threshold, int fallKind) {
  ActorDef& a = ActorDefTable[actor];
  const int d = a.dedCount++;
  std::vector<std::int16_t> frames, sounds, p1, cmd, a1, a2;
  for (const auto& s : steps) {
    frames.push_back(static_cast<std::int16_t>(s.frame));
    sounds.push_back(static_cast<std::int16_t>(s.sound));
    p1.push_back(100);
    cmd.push_back(static_cast<std::int16_t>(s.command));
    a1.push_back(static_cast<std::int16_t>(s.arg1));
    a2.push_back(static_cast<std::int16_t>(s.arg2));
  }
  a.dedFrames[d] = Keep(frames);
  a.dedSound[d] = Keep(sounds);
  a.dedSoundParam1[d] = Keep(p1);
  a.dedCommand[d] = Keep(cmd);
  a.dedArg1[d] = Keep(a1);
  a.dedArg2[d] = Keep(a2);
  a.dedLength[d] = static_cast<std::int16_t>(steps.size());
  a.dedKind[d] = static_cast<std::int16_t>(kind);
  a.dedParam[d] = static_cast<std::int16_t>(threshold);
  a.dedSpeed[d] = 100;
  a.dedSoundOn[d] = 1;
  a.dedFallKind[d] = static_cast<std::int16_t>(fallKind);
  return d;
}

int BehaviourWorld::AddTurn(int actor, std::vector<int> frames, int rate) {
  ActorDef& a = ActorDefTable[actor];
  const int t = a.turnCount++;
  std::vector<std::int16_t> f(frames.begin(), frames.end());
  a.turnFrames[t] = Keep(f);
  a.turnLength[t] = static_cast<std::int16_t>(frames.size());
  a.turnSpeed[t] = static_cast<std::int16_t>(rate);
  return t;
}

int BehaviourWorld::AddAvoid(int actor, std::vector<int> frames, int rate) {
  ActorDef& a = ActorDefTable[actor];
  const int t = a.avoCount++;
  std::vector<std::int16_t> f(frames.begin(), frames.end());
  a.avoFrames[t] = Keep(f);
  // The command and argument arrays are filled with zeros to the length of the frames, so the
  // recipe carries no command values until a test writes them.
  a.avoCommand[t] = Keep8(std::vector<std::uint8_t>(frames.size(), 0));
  a.avoArg1[t] = Keep(std::vector<std::int16_t>(frames.size(), 0));
  a.avoArg2[t] = Keep(std::vector<std::int16_t>(frames.size(), 0));
  a.avoLength[t] = static_cast<std::int16_t>(frames.size());
  a.avoKind[t] = kAvoPlain;
  a.avoSpeed[t] = static_cast<std::int16_t>(rate);
  return t;
}

// Has to come before AddElement when the mode matters, because AddElement copies the mode into the
// element's FlyFront and FlyFall.
void BehaviourWorld::SetFly(int actor, std::vector<int> frames, int mode, int rate) {
  ActorDef& a = ActorDefTable[actor];
  for (std::size_t i = 0; i < frames.size() && i < kFlyStepCount; ++i)
    a.flyFrames[i] = static_cast<std::int16_t>(frames[i]);
  a.flyCount = static_cast<std::int16_t>(frames.size());
  a.flyMode = static_cast<std::int16_t>(mode);
  a.flySpeed = static_cast<std::int16_t>(rate);
}

// The fixture owns the object and the table gets a bare pointer. The element must exist already,
// since its SpriteObjectSlot picks the entry: slot 1 fills entry 31.
void BehaviourWorld::GiveSpriteObject(int slot, int x, int y) {
  objects_.push_back(std::make_unique<SpriteObject>(0));
  SpriteObject* o = objects_.back().get();
  o->screenX = x;
  o->screenY = y;
  o->visible = 1;
  SpriteObjectTable[ElementTable[slot].SpriteObjectSlot] = o;
}

// Table entries are cleared first and the objects freed after, or the table would point at freed
// memory. Entries that hold objects from elsewhere are left alone.
void BehaviourWorld::DropSpriteObjects() {
  for (SpriteObject*& o : SpriteObjectTable)
    for (const auto& own : objects_)
      if (o == own.get()) o = nullptr;
  objects_.clear();
}

int BehaviourWorld::AddFrank() {
  const int frank = AddElement(AddActor("FRANK"), kActionNothing, 0.0f, 0.0f);
  Mascot.Round.FrankActor = frank;
  return frank;
}

// Takes the next free slot, so slots rise in the order of the calls, which is also the order of
// the pass. The actor must exist, because its countShots and flyMode are copied here. The level
// object entry is reset as well, so a test sets Kill, EnergyKind or Cartridge after this call.
int BehaviourWorld::AddElement(int actor, int action, float x, float y, int depth) {
  const int slot = Elements.ElementCount++;
  Element& e = ElementTable[slot];
  e = Element{};
  std::snprintf(e.Name, sizeof e.Name, "E%d", slot);
  e.ActorDefIndex = static_cast<std::int16_t>(actor);
  e.ObjectIndex = static_cast<std::int16_t>(slot);
  e.SpriteObjectSlot = static_cast<std::int16_t>(slot + 30);
  e.Action = static_cast<std::int16_t>(action);
  e.X = x;
  e.Y = y;
  e.StartY = y;
  e.Depth = static_cast<std::int16_t>(depth);
  // Depth is kept twice, whole and in tenths: 50 here gives 500.
  e.DepthTenths = static_cast<std::int16_t>(depth * 10);
  e.SpeedFactor = 1.0f;
  e.FdSens = 1.0f;
  e.Active = 1;
  e.Tempo = 1;
  e.SetScale = 1.0f;
  e.ShootsCount = ActorDefTable[actor].countShots;
  // -1 means no link; a 0 would point at the element in slot 0.
  e.JoinedStartObject = e.JoinedStart2Object = e.JoinedEndObject = -1;
  e.CarrierIndex = -1;
  e.ChNr = e.ChIdx = -1;
  e.ComboIndex = -1;
  e.TakeOnlyIndex = -1;
  e.OwnerPlayer = PlayState.LocalPlayerId;
  e.FlyFront = ActorDefTable[actor].flyMode == kFlyFront;
  e.FlyFall = ActorDefTable[actor].flyMode == kFlyFall;
  LevelObjects.LevelObjectDefs[slot] = LevelObjectDef{};
  LevelObjects.LevelObjectCount = Elements.ElementCount;
  return slot;
}

// Events made by one pass are not applied until the next Tick, so between two ticks a test can
// read or clear them in ApplyQueue. LogicTick rises last, which makes the first pass run at tick
// 0.
void BehaviourWorld::Tick() {
  // The game's ApplyEvents, the pass, then the local events join.
  play::ApplyEvents();
  behaviour::UpdateAllElements();
  // Stops at the capacity of ApplyQueue; local events that no longer fit are dropped when the
  // count is reset below.
  for (int i = 0; i < GameEvents.LocalEventQueue.count && GameEvents.ApplyQueue.count < kApplyQueueCapacity; ++i)
    GameEvents.ApplyQueue.events[GameEvents.ApplyQueue.count++] = GameEvents.LocalEventQueue.events[i];
  GameEvents.LocalEventQueue.count = 0;
  ++PlayState.LogicTick;
}

// Applies the event at once without a pass, so the start values can be read before a step changes
// them. Other events waiting in the queue are applied with it.
void BehaviourWorld::ApplyAction(int slot, int b, int c) {
  (void)play::QueueApplyEvent(kEventAction, slot, b, c);
  play::ApplyEvents();
}

void BehaviourWorld::RunTicks(int n) {
  for (int i = 0; i < n; ++i) Tick();
}

// Returns rows of slot, ACTION and parameter in queue order, skipping other event types. After a
// Tick these are events still waiting to be applied.
std::vector<std::vector<int>> BehaviourWorld::QueuedActions() const {
  std::vector<std::vector<int>> out;
  for (int i = 0; i < GameEvents.ApplyQueue.count; ++i)
    if (GameEvents.ApplyQueue.events[i].type == kEventAction)
      out.push_back(
          {GameEvents.ApplyQueue.events[i].a, GameEvents.ApplyQueue.events[i].b, GameEvents.ApplyQueue.events[i].c});
  return out;
}
