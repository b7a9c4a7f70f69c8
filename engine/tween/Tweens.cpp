/*
 * Feeds the scaled, unscaled and real frame times to the shared tween pool.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Time.h"

namespace Engine {

void Tweens::Update() {
    const float real = Time::realDeltaTime();
    TweenManager::Get().Update(Time::deltaTime(), Time::unscaledDeltaTime(), real * Time::timeScale(), real);
}

}  // namespace Engine
