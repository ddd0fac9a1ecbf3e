// The element step: one behaviour step per element and tick, dispatched on ACTION, and the start values of an ACTION
// change.
#pragma once
#include <cstdint>

// Every slot below ElementCount, in slot order.
void UpdateAllElements();
void UpdateElement(int slot);

// The start values an ACTION event gives an element (b the new ACTION, c its
// parameter); ApplyEvents calls it for type 0. A b outside 0..34, or a recipe
// parameter that names no recipe of the actor, is refused with a trace line.
void StartElementAction(int slot, std::int32_t b, std::int32_t c);

// The behaviour steps, one per ACTION family (their own files).
void UpdateFly(int slot);
void UpdateTurnBack(int slot);
void UpdateInsertion(int slot);
void UpdateAvoid(int slot);
void UpdateFallDown(int slot);
void UpdateAngel(int slot);
void UpdateStay(int slot);
void UpdateStayCycle(int slot);
void UpdateShootableElement(int slot);
void UpdateSight(int slot);
void UpdateSightMask(int slot);
void UpdateSnow(int slot);
void UpdateEgg(int slot);
void UpdateBurnSmoke(int slot);
void UpdateSpecial(int slot);
void UpdateInterface(int slot);
void UpdateSynchroTo(int slot);
// The hit-driven props.
void UpdateByStep(int slot);
void UpdateOneCycle(int slot);
void UpdateCycle(int slot);
void UpdateFewCycleDec(int slot);
void UpdateSpeedupDec(int slot);
void UpdateDecGravity(int slot);

// The pickers over an element's actor (-1 when nothing qualifies).
int PickTypeAnimation1(int slot, std::uint32_t mask);
int PickTypeAnimation2(int slot, std::uint32_t mask);
int PickTypeAnimation3(int slot, std::uint32_t mask);
int PickTypeAnimation4(int slot, std::uint32_t mask);
int PickTypeAnimation5(int slot, std::uint32_t mask);
int PickTypeAnimation6(int slot, std::uint32_t mask);
