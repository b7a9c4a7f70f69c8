#pragma once
#include "engine/reflect/FieldCodec.h"

namespace Vornik {

// The three kinds of game: a 60-second game, a 130-second game, and a game
// without a clock that ends with the first failed chop.
enum class GameMode { Choiwari = 0, TimeAttack = 1, Survival = 2 };

ENGINE_ENUM_NAMES(GameMode, {GameMode::Choiwari, "Choiwari"}, {GameMode::TimeAttack, "TimeAttack"},
                  {GameMode::Survival, "Survival"})

}  // namespace Vornik
