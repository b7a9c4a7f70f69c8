#pragma once
#include "engine/reflect/EnumNames.h"

namespace Vornik {

// The master's scripted conversations (see TalkPanel): the three of the
// introduction, the one after a game, the one before Survival, and the one
// for a locked mode.
enum class TalkType {
    Start1 = 0,
    Start2 = 1,
    Start3 = 2,
    GameEnd = 3,
    StartSurvival = 4,
    Doushitemo = 5,
};

ENGINE_ENUM_NAMES(TalkType, {TalkType::Start1, "Start1"}, {TalkType::Start2, "Start2"}, {TalkType::Start3, "Start3"},
                  {TalkType::GameEnd, "GameEnd"}, {TalkType::StartSurvival, "StartSurvival"},
                  {TalkType::Doushitemo, "Doushitemo"})

}  // namespace Vornik
