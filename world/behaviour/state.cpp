// The behaviour engine's own values and their one reset.
#include "world/behaviour/state.h"

#include "world/play/game_options.h"
#include "world/play/state.h"

const std::int16_t SightTiltFrames[20] = {6, 6, 6, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6, 0};

BehaviourStateValues BehaviourValues;

namespace behaviour {

namespace {

template <typename T, std::size_t N>
void Clear(T (&a)[N]) {
  for (auto& v : a) v = T{};
}

}  // namespace

void ResetBehaviourState() { BehaviourValues = BehaviourStateValues{}; }

bool IsAuthority() { return WorldOptions.SinglePlayer || PlayState.IsNetHost; }

}  // namespace behaviour
