// Every test of this program starts from the network's and the world's start-up state.
#include "support/reset_each_test.h"
#include "support/net_reset.h"

namespace {
const bool g_reset_before_every_test = testreset::ResetBeforeEveryTest(RenewNetForTests);
}  // namespace
