// The demo levels the generator builds, as the tests that walk them read them: from the one list beside the scripts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/content/level_list.h"

#ifdef TRX_DEMO_LEVELS

namespace demo_levels {

// Read once: parameterised suites keep pointers to the stems.
inline const std::vector<content::ListedLevel>& All() {
  static const std::vector<content::ListedLevel> levels = content::ReadLevelList(TRX_DEMO_LEVELS);
  return levels;
}

// The levels played as rounds: all but the menu's backdrop.
inline std::vector<content::ListedLevel> Played() {
  std::vector<content::ListedLevel> out;
  for (const auto& l : All())
    if (l.number != 12) out.push_back(l);
  return out;
}

}  // namespace demo_levels

#endif
