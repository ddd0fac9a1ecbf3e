// EXTRA n: the chimneys of the walkers' slots, the pipes, the hen houses, the thousand bonus, the mother hen and the
// goal counters.
#pragma once

// The codes n of EXTRA n; every other code does nothing.
enum ExtraCode : int {
  kExtraToShootOne = 2,  // read only by a prop that steps by hits: it becomes a BY_SHOOT_ONE element
  kExtraChimneyOne = 3,  // the walker's chimney runs recipe 1 and pays the first SANTA value for a gift
  kExtraChimneyTwo = 4,  // recipe 2 and the second SANTA value
  kExtraWaitForSlot = 5,
  kExtraChimneyDepth = 6,
  kExtraLeaveSlot = 7,
  kExtraSantaPoints = 8,     // the third SANTA value
  kExtraThousandAtSlot = 9,  // the thousand bonus, paid at a CH slot element
  kExtraEggIntoPipe = 10,
  kExtraTrapLeft = 11,   // a trap request for hen houses 1 to 3
  kExtraTrapRight = 12,  // for houses 4 to 6
  kExtraHenHouse1 = 13,  // 13..18: hen house n - 12 lays an egg
  kExtraHenHouse2 = 14,
  kExtraHenHouse3 = 15,
  kExtraHenHouse4 = 16,
  kExtraHenHouse5 = 17,
  kExtraHenHouse6 = 18,
  kExtraThousandAtNest = 19,  // the thousand bonus, paid at NAK1
  kExtraLevelTwoMark = 20,
  kExtraCheckCombos = 21,
  kExtraMotherDecides = 22,
  kExtraMotherHeals = 23,
  kExtraLevelFive1 = 25,  // 25..27: level 5's goal marks
  kExtraLevelFive2 = 26,
  kExtraLevelFive3 = 27,
  kExtraLevelSeven3 = 28,  // 28..31 count level 7's goals
  kExtraLevelSeven1 = 29,
  kExtraLevelSeven2 = 30,
  kExtraLevelSeven4 = 31,
};

namespace behaviour {

// The recipe command EXTRA n of a shootable element.
void RunExtraCommand(int slot, int n);

}  // namespace behaviour
