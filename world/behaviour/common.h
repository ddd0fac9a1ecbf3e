// What the behaviour steps share: the element's records, the animation gate, placement and positional sound.
#pragma once
#include <cstdint>

#include "world/actors/def.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/level/object.h"
#include "world/play/access.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

namespace behaviour {

// The actor of a live element (its index was checked when the element was made).
inline ActorDef& ActorRef(const Element& e) { return ActorDefTable[e.ActorDefIndex]; }

// A step period from a base and a recipe rate: base x rate / 100, at least 1.
int RatePeriod(int base, int rate);
// LogicTick is a multiple of the period and the tick moved.
bool AnimationStep(int period);

// Places the flyer's sprite at its truncated position with the frame slot
// (its absolute value), mirrored when Speed > 0; the answer: x in the world range.
bool PlaceFlyer(Element& e, int frameSlot);
SpriteView ViewOf(const Element& e);
// The sprite slots a FRONT flyer's frames move by at its depth (one bank per 10
// depth units, BankStride apart); records the bank in DepthBand. 0 for the others.
int FrontBankOffset(Element& e);
void SetSprite(const Element& e, SpriteField field, int value);

// A sound list entry of the actor played at the sprite's screen x; the voice or 0.
int PlayListSound(const Element& e, int list, int index, int width = -1);
// A random voice of a level set at SoundVolume, panned by the sprite's screen x.
void PlaySetCry(const Element& e, const VoiceSet& set);
// The positional step sound: start it and steer it while it plays.
void PlayPositional(Element& e, int voice, int volume, int width);
void SteerPositional(Element& e, int width);

// The depth of the main layer, 0 without layers.
int MainLayerDepth();

// A free-text trace line of the behaviours.
void BehaviourTrace(const char* what, int slot, int value);

}  // namespace behaviour
