// The points a chimney's gift pays, told apart from every other payment: a walker that comes to a chimney it had
// marked busy is paid the first SANTA value there, with no shot.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/play/hooks.h"

namespace demo_gifts {

struct Tally {
  std::uint8_t atStep[kChSlots]{};  // the gift flags as the step began
  int points = 0;
  void (*popup)(std::int32_t, std::int32_t, std::int32_t, std::int32_t) = nullptr;
};
inline Tally Gifts;

// Every payment that reaches the score raises its pop-up: one raised while a
// flag the step began with is cleared is that gift's.
inline void PopupCountingGifts(std::int32_t x, std::int32_t y, std::int32_t points, std::int32_t kind) {
  for (int i = 0; i < kChSlots; ++i)
    if (Gifts.atStep[i] && !BehaviourValues.ChGift[i]) {
      Gifts.points += points;
      break;
    }
  if (Gifts.popup) Gifts.popup(x, y, points, kind);
}

// From now on the payments' pop-ups pass the tally on their way to the HUD.
inline void CountGifts() {
  PlayHooks h = play::GetPlayHooks();
  Gifts = Tally{};
  Gifts.popup = h.spawnScorePopup;
  h.spawnScorePopup = PopupCountingGifts;
  play::SetPlayHooks(h);
}
// Before each step of the elements.
inline void MarkGiftStep() {
  std::copy(std::begin(BehaviourValues.ChGift), std::end(BehaviourValues.ChGift), Gifts.atStep);
}

}  // namespace demo_gifts
