#pragma once
#include "engine/reflect/EnumNames.h"

namespace Vornik {

// The kinds of game. What each one plays like is its row in GameModeRules.
enum class GameMode { Choiwari = 0, TimeAttack = 1, Survival = 2 };

ENGINE_ENUM_NAMES(GameMode, {GameMode::Choiwari, "Choiwari"}, {GameMode::TimeAttack, "TimeAttack"},
                  {GameMode::Survival, "Survival"})

}  // namespace Vornik
