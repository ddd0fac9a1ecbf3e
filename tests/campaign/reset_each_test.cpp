// Every test of this program starts from the game's start-up state.
#include "support/reset_each_test.h"
#include "support/game_reset.h"

namespace {
const bool g_reset_before_every_test = testreset::ResetBeforeEveryTest(RenewGameForTests);
}  // namespace
