// Flying creatures: flight with its depth travel, cursor hunt, height keeping and random tricks; turns, insertions,
// avoids.
#include "world/behaviour/flyers.h"

#include <cstdlib>
#include <cstring>

#include "graphics/display_manager.h"
#include "os/rand.h"
#include "platform/input.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/common.h"
#include "world/behaviour/pickers.h"
#include "world/drawing/snow.h"
#include "world/level/rules.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace behaviour {

namespace {

// An insertion is drawn at random: with the first frame set among the recipes without UNFEATHER, with the second
// among those with it.
constexpr std::uint32_t kUnfeatherDraw = kInsRandomBit | kInsUnfeather;

bool InNet() { return !WorldOptions.SinglePlayer; }

// A network game scales flight by a whole percentage, so 150 gives 1.5; a single-player game flies
// at exactly 1.0.
float NetSpeed() { return InNet() ? static_cast<float>(PlayState.NetSpeedPercent) / 100.0f : 1.0f; }

// (FramePeriod x rate / 100) / SpeedFactor, truncated; FramePeriod / SpeedFactor at rate 100.
int FlyPeriod(const Element& e, int rate) {
  // The product is taken before the division to keep precision: Tempo 30 at rate 150 gives 45, and
  // a SpeedFactor of 1.5 then brings it to 30, so a hurried flyer also animates faster.
  const int base = rate == 100 ? e.Tempo : e.Tempo * rate / 100;
  // A factor of zero or below would make the division meaningless, so the unscaled period stands.
  const int p = e.SpeedFactor > 0.0f ? static_cast<int>(static_cast<float>(base) / e.SpeedFactor) : base;
  return p < 1 ? 1 : p;
}

bool IsLayoutObject(const Element& e) { return e.InLayout != 0; }

// The heading reverses; the mirrored picture must be decoded anew.
void ReverseHeading(Element& e) {
  // Turned records that the heading has already flipped, which keeps UpdateTurnBack from negating
  // Speed a second time at the end of the recipe.
  e.Turned = 1;
  e.Speed = static_cast<std::int16_t>(-e.Speed);
  SetSprite(e, SpriteField::Mirror, e.Speed >= 1);
  SetSprite(e, SpriteField::ClearCache, 1);
}

// The common way out of insertions, avoids and broken recipes: flight restarts at its first frame
// with the picture facing along Speed. AltState is kept, so a flyer on its second frame set stays
// on it.
void BackToFly(Element& e) {
  e.Action = kActionFly;
  e.FlyFrame = 0;
  SetSprite(e, SpriteField::Mirror, e.Speed > 0);
}

// The margins widen the sprite's box on both sides and the borders themselves don't count: a
// sprite at x 100, 50 wide, with marginX 50 accepts 51 to 199.
bool CursorInside(const Element& e, int marginX, int marginY) {
  const SpriteView v = ViewOf(e);
  return InputLayer.MouseX > v.screenX - marginX && InputLayer.MouseX < v.screenX + v.width + marginX &&
         InputLayer.MouseY > v.screenY - marginY && InputLayer.MouseY < v.screenY + v.height + marginY;
}

void HuntByCursor(int slot, Element& e, int marginX, int marginY) {
  // SpeedFactor must have decayed below 1.4 before the cursor can hurry the flyer again; otherwise
  // a resting cursor would queue the event at each check.
  if (e.SpeedFactor < 1.4f && !IsLayoutObject(e) && CursorInside(e, marginX, marginY))
    (void)play::QueueEvent(kEventChangeState, slot, kStateSpeedUp, 14);
}

void Smoke(const Element& e) {
  const ActorDef& a = ActorRef(e);
  // A smokeA of 10000 means the actor leaves no smoke.
  if (a.smokeA == 10000) return;
  const bool left = e.Speed < 0;
  // The horizontal offset changes sign with the heading, so a positive smokeA lies behind the
  // flyer both ways. The drift below also points against the flight: SetScale 0.5 flying left
  // gives dx 50.
  const int x = static_cast<int>(left ? e.X + a.smokeA : e.X - a.smokeA);
  const int y = static_cast<int>(e.Y + a.smokeB);
  const int dx = static_cast<int>(left ? e.SetScale * 100.0f : -(e.SetScale * 100.0f));
  int dy = static_cast<int>(e.SetScale * 100.0f);
  if (std::strncmp(e.Name, "ROCK", 4) == 0) dy *= 2;
  drawing::AddParticle(x, y, e.Depth, 1, dx, dy);
}

bool InsideEggMargins(const Element& e) {
  const SpriteView v = ViewOf(e);
  // The margin is a thirtieth of the screen, 26 pixels at a width of 800. Just the sprite's top
  // left corner is tested, not its far edges.
  const int mx = SpriteObjectSettings.ScreenWidth / 30, my = SpriteObjectSettings.ScreenHeight / 30;
  return v.screenX > mx && v.screenX < SpriteObjectSettings.ScreenWidth - mx && v.screenY > my &&
         v.screenY < SpriteObjectSettings.ScreenHeight - my;
}

void Carry(const Element& e) {
  // The cargo is another element, found by offset: CarrierIndex 10 with CarryChoice 2 gives 16.
  // UpdateFly calls this right after moving the carrier, so the cargo takes the new position in
  // the same tick and its own X, Y and Depth are overwritten.
  const int carried = e.CarrierIndex + 3 * e.CarryChoice;
  if (carried < 0 || carried >= Elements.ElementCount) return;
  Element& c = ElementTable[carried];
  c.FlyFront = 0;
  c.FlyFall = 0;
  c.Power = 20;
  c.Depth = e.Depth;
  const LevelObjectDef* o = play::ObjectOf(e);
  // SpeedUpA and SpeedUpB of the carrier's level object serve here as the cargo's offset; without
  // SpeedUpA the level's general offsets apply.
  const bool carryPos = o && o->SpeedUpA != kNotGiven;
  const bool left = e.Speed < 0;
  if (!carryPos) {
    c.X = left ? e.X : e.X - level::LevelTraits().cargoOffsetX;
    c.Y = e.Y + level::LevelTraits().cargoOffsetY;
  } else {
    // SpeedUpA counts for leftward flight alone. To the right the cargo hangs from the sprite's
    // width, 180 back for a width of 200, or a fixed 250 back; SpeedUpB holds for both headings.
    if (left)
      c.X = e.X + static_cast<float>(o->SpeedUpA);
    else if (level::LevelTraits().cargoHangsAtSpriteEdge)
      c.X = e.X - static_cast<float>(ViewOf(e).width) + 20.0f;
    else
      c.X = e.X - 250.0f;
    c.Y = e.Y + static_cast<float>(o->SpeedUpB);
  }
}

void StartInsertion(int slot, Element& e, bool killerAtEdge) {
  const ActorDef& a = ActorRef(e);
  if (a.insCount <= 0) return;
  // AltState selects the set to draw from, so a flyer on its second frame set gets a recipe drawn
  // for that set. A negative answer means nothing fits and the flight goes on.
  const int r = e.AltState == 0 ? PickTypeAnimation1(slot, kUnfeatherDraw) : PickTypeAnimation2(slot, kUnfeatherDraw);
  if (r < 0) return;
  if (a.insFlags[r] & kInsThrEgg) {
    // Until the egg pool is ready, recipe 0 is queued in place of the drawn one.
    if (!BehaviourValues.EggPoolReady) {
      (void)play::QueueApplyEvent(kEventAction, slot, kActionInsertion, 0);
      return;
    }
    // In single player an egg recipe is dropped at the egg limit or when the flyer is too near the
    // screen border; killerAtEdge overrides both, and a network game skips the test.
    if (WorldOptions.SinglePlayer && !killerAtEdge && (Hooks().eggLimitReached() || !InsideEggMargins(e))) return;
  }
  (void)play::QueueApplyEvent(kEventAction, slot, kActionInsertion, r);
}

// At the glass a FRONT flyer falls by a GLASS recipe, or the first one it has; it is no kill and comes back. Without
// any death recipe there is no fall to play: it comes back at once.
void GlassDeath(int slot, Element& e) {
  const ActorDef& a = ActorRef(e);
  if (a.dedCount <= 0) return Hooks().spawnElement(slot);
  e.GlassHit = 1;
  int r = PickTypeAnimation6(slot, kDedGlass);
  // Without a GLASS recipe the first one serves. With AltState 1 the following recipe is taken,
  // but just when it is GLASS too: a pick of 3 becomes 4.
  if (r < 0)
    r = 0;
  else if (e.AltState == 1 && r + 1 < a.dedCount && (a.dedKind[r + 1] & kDedGlass))
    r = r + 1;
  (void)play::QueueApplyEvent(kEventAction, slot, kActionFallDown,
                              r + play::GetPlayerSlot(PlayState.LocalPlayerId) * 256);
}

void MoveFlyer(Element& e, const ActorDef& a) {
  // In FALL mode Speed is a downward distance per call, whatever its sign, and neither TickScale
  // nor SpeedFactor touches it.
  if (a.flyMode == kFlyFall) {
    e.Y += static_cast<float>(std::abs(e.Speed));
  } else {
    e.X += static_cast<float>(e.Speed) * e.SpeedFactor * PlayState.ShellFlags.TickScale * NetSpeed();
    e.Y += static_cast<float>(e.DropStep) * PlayState.ShellFlags.TickScale;
    // A client adds its NetStep values on top of its own motion, without tick scaling.
    if (PlayState.IsNetClient) {
      e.X += e.NetStepX;
      e.Y += e.NetStepY;
    }
  }
}

// A FRONT flyer travels in depth, BACK ones away: true when it entered a new bank of frames. Too far away it comes
// back as a new one; too near it dies against the glass.
bool TravelInDepth(int slot, Element& e, const ActorDef& a) {
  bool newBank = false;
  const bool back = a.flyMode == kFlyFront && (a.flyBack != 0);
  if (back) {
    // Depth is kept in tenths so that it can move by fractions: at 2 tenths a step, one unit of
    // Depth takes five steps. Depth is recomputed from DepthTenths, which is therefore the value
    // to change.
    e.DepthTenths = static_cast<std::int16_t>(e.DepthTenths + 2);
    // A receding flyer above -400 is brought down by 10 a step until it reaches that height;
    // RoseAbove then latches and the correction ends.
    if (e.Y < -400.0f && !e.RoseAbove) e.Y += 10.0f;
    if (e.Y >= -400.0f) e.RoseAbove = 1;
  } else {
    e.DepthTenths = static_cast<std::int16_t>(e.DepthTenths - 2);
    if (level::LevelTraits().recedingFlyersSink) e.Y += 2.0f;
  }
  e.Depth = static_cast<std::int16_t>(e.DepthTenths / 10);
  // A bank spans ten units of Depth: going from 50 to 49 leaves bank 5 for bank 4. The height
  // jumps by 20 with it, and the caller restarts the flight recipe.
  if (e.Depth / 10 != e.DepthBand) {
    e.Y += back ? -20.0f : 20.0f;
    newBank = true;
  }
  // The authority alone replaces a flyer; a client holds it at 98 meanwhile.
  if (back && e.Depth > 98) {
    if (IsAuthority())
      Hooks().spawnElement(slot);
    else
      e.Depth = 98;
  }
  if (e.Depth < 6) {
    if (IsAuthority()) GlassDeath(slot, e);
    e.Depth = 6;
  }
  return newBank;
}

// A side flyer flees the cursor and, once a second, steers back toward its start height.
void KeepHeight(int slot, Element& e, const ActorDef& a) {
  if (a.flyMode != kFlyFall) HuntByCursor(slot, e, 50, 30);
  if (IsAuthority() && PlayState.LogicTick % 60 == 0 && a.flyMode != kFlyUpDown && a.flyMode != kFlyFall &&
      !IsLayoutObject(e)) {
    (void)play::QueueApplyEvent(kEventAction, slot, kActionFlyDown, e.Y <= e.StartY ? 2 : -2);
    (void)play::QueueApplyEvent(kEventSetPosition, slot + (ViewOf(e).mirror ? kSubjectMark : 0), static_cast<int>(e.X),
                                static_cast<int>(e.Y));
  }
}

// At the end of its flight recipe a flyer may try a trick: an insertion, sometimes a turn.
void MaybeTrick(int slot, Element& e, const ActorDef& a) {
  const int sx = ViewOf(e).screenX;
  // Despite the name this holds across the whole screen widened by 100 pixels on either side, for
  // a killer in level phase 0.
  const bool killerAtEdge =
      e.KillerFlag && level::LevelPhase() == 0 && sx > -100 && sx < SpriteObjectSettings.ScreenWidth + 100;
  // A flyer with cargo does no tricks unless it is such a killer.
  if (!IsAuthority() || (e.CarrierIndex >= 0 && !killerAtEdge)) return;
  // A killer tries an insertion without a random draw, other flyers one time in five.
  const bool tryInsertion = killerAtEdge || os::Rand() % 5 == 0;
  if (tryInsertion && a.insCount > 0) {
    // A turn is considered when no insertion was tried. With insertions available that leaves 4/5
    // x 1/8, one chance in ten, and the turn recipe must have the same index as AltState.
    StartInsertion(slot, e, killerAtEdge);
  } else if (!BehaviourValues.FewTargetsLeft && !IsLayoutObject(e) && os::Rand() % 8 == 0 && e.AltState >= 0 &&
             e.AltState < a.turnCount && a.turnLength[e.AltState] > 0) {
    (void)play::QueueApplyEvent(kEventAction, slot, kActionTurnBack, e.AltState);
  }
}

// A flyer that fell below the view, or left the world the way it flies, comes back as a new one.
void RenewWhenGone(int slot, const Element& e, const ActorDef& a, bool inWorld) {
  if (a.flyMode == kFlyFall) {
    if (e.Y > static_cast<float>(Hooks().projectYMax(200, e.Depth))) Hooks().spawnElement(slot);
  } else if (!inWorld && ((e.X < 0.0f && e.Speed < 0) || (e.X > 0.0f && e.Speed > 0))) {
    Hooks().spawnElement(slot);
  }
}

}  // namespace

// Placing and moving happen on each call, while depth, height, smoke, tricks and renewal wait for
// an animation step. An open menu stops everything after placing, so the flyer stays visible but
// frozen.
void UpdateFly(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  if (a.flyCount <= 0) return;
  if (e.FlyFrame < 0 || e.FlyFrame >= a.flyCount || e.FlyFrame >= kFlyStepCount) e.FlyFrame = 0;
  // The depth banks and the second frame set lie further on among the sprite slots.
  const int frame = a.flyFrames[e.FlyFrame] + FrontBankOffset(e) + a.flyCount * e.AltState;
  if (BehaviourValues.DebugOverlay)
    DebugTextOutBoxed(400, 100 + 15 * BehaviourValues.DebugLineCount++, "FlyChIdx:%d", slot);
  if (!ViewOf(e).cached) SetSprite(e, SpriteField::Mirror, e.Speed > 0);
  // The answer describes the position before this call's move and is used at the very end for
  // renewal.
  const bool inWorld = PlaceFlyer(e, frame);
  if (PlayState.MenuOverlay) return;
  MoveFlyer(e, a);
  if (e.CarrierIndex >= 0) Carry(e);

  if (!AnimationStep(FlyPeriod(e, a.flySpeed))) return;
  bool newBank = false;
  if (e.FlyFront)
    newBank = TravelInDepth(slot, e, a);
  else
    KeepHeight(slot, e, a);
  Smoke(e);
  // The boost fades by 2 percent a step, 1.5 to 1.47 and so on, and stops fading once it is at or
  // just under 1.
  if (e.SpeedFactor > 1.0f) e.SpeedFactor *= 0.98f;
  e.FlyFrame = static_cast<std::int16_t>(e.FlyFrame + 1);
  // Entering a new bank counts as the end of the recipe, so it also gives a chance for a trick.
  if (e.FlyFrame >= a.flyCount || newBank) {
    e.FlyFrame = 0;
    MaybeTrick(slot, e, a);
  }
  if (IsAuthority()) RenewWhenGone(slot, e, a, inWorld);
}

void UpdateTurnBack(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  const int r = e.TurnRecipe;
  // A missing recipe still completes the turn, at once and without pictures, so the heading ends
  // up reversed as requested.
  if (r < 0 || r >= a.turnCount || a.turnLength[r] <= 0 || !a.turnFrames[r]) {
    BehaviourTrace("turn without a recipe", slot, r);
    if (!e.Turned) ReverseHeading(e);
    BackToFly(e);
    return;
  }
  if (e.TurnFrame < 0 || e.TurnFrame >= a.turnLength[r]) e.TurnFrame = 0;
  int frame = a.turnFrames[r][e.TurnFrame];
  // A negative entry marks the step where the heading reverses; its absolute value is the picture,
  // -12 showing 12. The step can last many calls, and Turned keeps the reversal to one.
  if (frame < 0) {
    frame = -frame;
    if (!e.Turned) ReverseHeading(e);
  }
  PlaceFlyer(e, frame);
  if (PlayState.MenuOverlay) return;
  if (!AnimationStep(FlyPeriod(e, a.turnSpeed[r]))) return;
  // The cry sounds as step 1 ends, and the pending flag is cleared so that it isn't repeated.
  if (e.TurnFrame == 1 && e.TurnSoundPending) {
    e.TurnSoundPending = 0;
    PlaySetCry(e, BehaviourValues.ShotSfx);
  }
  if (e.TurnFrame < a.turnLength[r] - 1) {
    e.TurnFrame = static_cast<std::int16_t>(e.TurnFrame + 1);
    return;
  }
  // A recipe without a marked step reverses here instead. Mirror is not set: UpdateFly sets it
  // from Speed while the picture isn't cached.
  if (!e.Turned) {
    e.Turned = 1;
    e.Speed = static_cast<std::int16_t>(-e.Speed);
    SetSprite(e, SpriteField::ClearCache, 1);
  }
  e.Action = kActionFly;
  e.FlyFrame = 0;
}

void UpdateInsertion(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  const int r = e.InsRecipe;
  if (r < 0 || r >= a.insCount || a.insLength[r] <= 0 || !a.insFrames[r]) {
    BehaviourTrace("insertion without a recipe", slot, r);
    BackToFly(e);
    return;
  }
  if (e.InsFrame < 0 || e.InsFrame >= a.insLength[r]) e.InsFrame = 0;
  int frame = a.insFrames[r][e.InsFrame];
  const std::uint16_t flags = a.insFlags[r];
  // The sign must be read before the next line removes it: in an egg recipe a negative entry marks
  // the step that throws.
  const bool throws = frame < 0 && (flags & kInsThrEgg);
  frame = std::abs(frame) + FrontBankOffset(e);
  PlaceFlyer(e, frame);
  if (PlayState.MenuOverlay) return;
  e.X += static_cast<float>(e.Speed) * e.SpeedFactor * PlayState.ShellFlags.TickScale * NetSpeed();
  // FallSpeedY grows by 1 per animation step, so a negative start makes UPDOWN climb first and
  // then sink. FALLDOWN moves four times as far for the same value and ignores TickScale.
  if (flags & kInsUpDown)
    e.Y += static_cast<float>(e.FallSpeedY) / 2.0f * PlayState.ShellFlags.TickScale;
  else if (flags & kInsFallDown)
    e.Y += static_cast<float>(2 * e.FallSpeedY);
  // A speed above 1000 carries an added 1000 that is taken off: 1080 means rate 80.
  if (!AnimationStep(RatePeriod(e.Tempo, a.insSpeed[r] > 1000 ? a.insSpeed[r] - 1000 : a.insSpeed[r]))) return;
  HuntByCursor(slot, e, 0, 0);
  e.FallSpeedY = static_cast<std::int16_t>(e.FallSpeedY + 1);
  Smoke(e);
  if (e.SpeedFactor > 1.0f) e.SpeedFactor *= 0.98f;
  if (e.InsFrame < a.insLength[r] - 1) {
    e.InsFrame = static_cast<std::int16_t>(e.InsFrame + 1);
    // The egg leaves as its step ends, and a mark on the last step throws nothing because this
    // branch needs a following step.
    if (throws) {
      int dx, dy;
      if (e.FlyFront) {
        // The offset shrinks with distance: eggPosX 50 at Depth 40 gives 30.
        dx = a.eggPosX * (100 - e.Depth) / 100;
        dy = a.eggPosY * (100 - e.Depth) / 100;
      } else {
        dx = ViewOf(e).mirror ? -a.eggPosX : a.eggPosX;
        dy = a.eggPosY;
      }
      Hooks().throwEgg(static_cast<int>(e.X + static_cast<float>(dx)), static_cast<int>(e.Y + static_cast<float>(dy)),
                       e.Depth, e.KillerFlag != 0);
    }
  } else if (flags & kInsFallDown) {
    // A FALLDOWN recipe starts over instead of returning to flight.
    e.InsFrame = 0;
  } else {
    BackToFly(e);
  }
  // The command of the step now current (after an end, the last step's again).
  const int s = e.InsFrame;
  if (!a.insCommand[r] || s < 0 || s >= a.insLength[r]) return;
  const int command = a.insCommand[r][s];
  if (command == kCmdSeq) {
    // The argument is relative to the current recipe: 1 in recipe 2 leads to recipe 3. Without an
    // argument table the same recipe restarts.
    const int target = r + (a.insArg1[r] ? a.insArg1[r][s] : 0);
    if (target < 0 || target >= a.insCount || a.insLength[target] <= 0) {
      BehaviourTrace("insertion SEQ names no recipe", slot, target);
      BackToFly(e);
      return;
    }
    e.InsRecipe = static_cast<std::int16_t>(target);
    e.InsFrame = 0;
    e.FallSpeedY = 2;
  } else if (command == kCmdActive) {
    Hooks().launchSpecial(static_cast<int>(e.X), static_cast<int>(e.Y), e.Depth, 0, 0);
    // From here on UpdateFly shows the second frame set, flyCount slots further on.
    e.AltState = 1;
  }
}

void UpdateAvoid(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  const int r = e.AvoidRecipe;
  if (r < 0 || r >= a.avoCount || a.avoLength[r] <= 0 || !a.avoFrames[r]) {
    BehaviourTrace("avoid without a recipe", slot, r);
    BackToFly(e);
    return;
  }
  if (e.AvoidFrame < 0 || e.AvoidFrame >= a.avoLength[r]) e.AvoidFrame = 0;
  const int frame = std::abs(a.avoFrames[r][e.AvoidFrame]) + FrontBankOffset(e);
  PlaceFlyer(e, frame);
  if (PlayState.MenuOverlay) return;
  // An avoid moves at plain Speed, without SpeedFactor or the network percentage.
  e.X += static_cast<float>(e.Speed) * PlayState.ShellFlags.TickScale;
  const int rate = IsLayoutObject(e) ? 100 : a.avoSpeed[r];
  if (!AnimationStep(RatePeriod(e.Tempo, rate))) return;
  const int s = e.AvoidFrame;
  // The command runs as its step ends, before the frame advances, so one on the last step still
  // takes effect.
  if (a.avoCommand[r] && a.avoCommand[r][s] == kCmdActive) {
    const int arg1 = a.avoArg1[r] ? a.avoArg1[r][s] : 0;
    const int arg2 = a.avoArg2[r] ? a.avoArg2[r][s] : 0;
    // An arg1 of 1000 or more launches nothing, yet the switch to the second frame set below still
    // happens.
    if (arg1 < 1000) {
      int dx = arg1 * (100 - e.Depth) / 100;
      if (ViewOf(e).mirror) dx = -dx;
      const int dy = arg2 * (100 - e.Depth) / 100;
      // A flyer travelling in depth passes a value that grows as it nears, 30 at Depth 40; a side
      // flyer passes its fixed takeScale.
      const int kind = e.FlyFront ? (100 - e.Depth) / 2 : a.takeScale;
      Hooks().launchSpecial(static_cast<int>(e.X + static_cast<float>(dx)),
                            static_cast<int>(e.Y + static_cast<float>(dy)), e.Depth, kind, 0);
    }
    e.AltState = 1;
  }
  // A recipe with fewer than five steps never reaches this cry.
  if (e.AvoidFrame == 4) PlaySetCry(e, BehaviourValues.ShotSfx);
  if (e.AvoidFrame < a.avoLength[r] - 1) {
    e.AvoidFrame = static_cast<std::int16_t>(e.AvoidFrame + 1);
    return;
  }
  // With weapon 5 these two name groups don't resume flight after the avoid but go straight into
  // the fall by death recipe 1, set directly without an event.
  if ((std::strncmp(e.Name, "KG_T", 4) == 0 || std::strncmp(e.Name, "KS_T", 4) == 0) && PlayState.CurrentWeapon == 5) {
    e.Action = kActionFallDown;
    e.DeathFrame = 0;
    e.DeathRecipe = 1;
    return;
  }
  BackToFly(e);
}

}  // namespace behaviour
