// The element step: the hidden check, the loop sound, the ACTION dispatch.
#include "world/behaviour/step.h"

#include <cstdlib>

#include "os/rand.h"
#include "platform/trace.h"
#include "sound/game_sound.h"
#include "world/behaviour/common.h"
#include "world/behaviour/falling.h"
#include "world/behaviour/flyers.h"
#include "world/behaviour/hit_props.h"
#include "world/behaviour/pools.h"
#include "world/behaviour/props.h"
#include "world/behaviour/shootable.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

// --- The pass ------------------------------------------------------------------

namespace behaviour {

// Runs one pass over the element table, giving each slot below the live count its step. A step
// passes three gates in order: a valid slot and actor, the hidden check, then the loop sound, and
// only after them does the element's Action pick the one behaviour function that moves it. Slots
// run in ascending order over shared tables, so a change one step makes to a higher slot is seen
// in the same pass, and to a lower slot in the next.
void UpdateAllElements() {
  BehaviourValues.DebugLineCount = 0;
  for (int slot = 0; slot < Elements.ElementCount && slot < kElementCount; ++slot) UpdateElement(slot);
}

void UpdateElement(int slot) {
  if (slot < 0 || slot >= kElementCount) return;
  Element& e = ElementTable[slot];
  // A free slot has no actor to read.
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount) return;
  // A hidden element is frozen, not just undrawn: it returns before its sound and its action.
  // Nothing here sets Visible back to 1 once Hidden clears.
  if (e.Hidden) {
    SetSprite(e, SpriteField::Visible, 0);
    return;
  }
  if (e.PermSoundCount > 0) Hooks().loopSound(slot);
  switch (e.Action) {
    case kActionNothing:
      // Parked again on every pass, so a position written elsewhere does not last while the action
      // stays.
      e.X = e.Y = 10000.0f;
      SetSprite(e, SpriteField::Visible, 0);
      break;
    case kActionFly: UpdateFly(slot); break;
    case kActionInsertion: UpdateInsertion(slot); break;
    case kActionAvoid: UpdateAvoid(slot); break;
    case kActionTurnBack: UpdateTurnBack(slot); break;
    case kActionFallDown: UpdateFallDown(slot); break;
    case kActionAngel: UpdateAngel(slot); break;
    case kActionStay: UpdateStay(slot); break;
    case kActionStayCycle: UpdateStayCycle(slot); break;
    // Active is not tested in this dispatch; the shootable step checks it itself.
    case kActionByShootOne: UpdateShootableElement(slot); break;
    case kActionSight: UpdateSight(slot); break;
    case kActionSightMask: UpdateSightMask(slot); break;
    case kActionSnow: UpdateSnow(slot); break;
    case kActionEgg: UpdateEgg(slot); break;
    case kActionBurnSmoke: UpdateBurnSmoke(slot); break;
    case kActionSpecial: UpdateSpecial(slot); break;
    case kActionInterface: UpdateInterface(slot); break;
    case kActionSynchroTo: UpdateSynchroTo(slot); break;
    case kActionByShootByStep: UpdateByStep(slot); break;
    case kActionByShootOneCycle: UpdateOneCycle(slot); break;
    case kActionByShootCycle: UpdateCycle(slot); break;
    case kActionByShootFewCycleDec: UpdateFewCycleDec(slot); break;
    case kActionByShootSpeedupDec: UpdateSpeedupDec(slot); break;
    case kActionByShootDecGravity: UpdateDecGravity(slot); break;
    default: break;  // the idle values step elsewhere or not at all
  }
}

}  // namespace behaviour
