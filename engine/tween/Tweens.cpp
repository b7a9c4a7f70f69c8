/*
 * Passes both scaled and unscaled frame time to the shared pool.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Time.h"

namespace Engine {

void Tweens::Update() { TweenManager::Get().Update(Time::deltaTime(), Time::unscaledDeltaTime()); }

}  // namespace Engine
