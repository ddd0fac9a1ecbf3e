// The points a chimney's gift pays, told apart from every other payment: a walker that comes to a chimney it had
// marked busy is paid the first SANTA value there, with no shot.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"

namespace demo_gifts {

struct Tally {
  std::uint8_t atStep[kChSlots]{};  // the gift flags as the step began
  int points = 0;
  void (*pay)(int, int, int) = nullptr;
};
inline Tally Gifts;

// A payment made while a flag the step began with is cleared is that gift's.
inline void PayCountingGifts(int points, int x, int y) {
  for (int i = 0; i < kChSlots; ++i)
    if (Gifts.atStep[i] && !ChGift[i]) {
      Gifts.points += points;
      break;
    }
  if (Gifts.pay) Gifts.pay(points, x, y);
}

// From now on the behaviours' payments pass the tally.
inline void CountGifts() {
  BehaviourHooks h = Hooks();
  Gifts = Tally{};
  Gifts.pay = h.addPoints;
  h.addPoints = PayCountingGifts;
  SetBehaviourHooks(h);
}
// Before each step of the elements.
inline void MarkGiftStep() { std::copy(std::begin(ChGift), std::end(ChGift), Gifts.atStep); }

}  // namespace demo_gifts
