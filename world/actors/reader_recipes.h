// Recipes of the [ACTORS] reader: one recipe, header and body, into the actor being read.
#pragma once
#include "world/actors/def.h"
#include "world/actors/recipe_commands.h"
#include "world/level/script.h"

namespace actors {

// A recipe command's keyword and how its arguments are written after it.
enum class CommandArgs { None, A, AB, ABC, Choose, WordAB, Word, WordA, RunAt, MultiRun, ABWord, PointsABC, RunRecAt };

struct CommandKeyword {
  const char* word;
  RecipeCommand code;
  CommandArgs args;
};
constexpr int kRecipeCommandKeywords = 61;
// The reader's command table, which the content checks walk as well.
extern const CommandKeyword kCommands[kRecipeCommandKeywords];

void ReadRecipe(ScriptReader& r, ActorDef& a);

}  // namespace actors
