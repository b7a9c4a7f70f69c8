/*
 * Forwards sprite queries to a single provider shared by the whole process, which SetProvider
 * replaces.
 */
#include "engine/ui/SpriteMetrics.h"

namespace Engine::UI {

namespace {
std::function<SpriteMetrics(const Sprite&)>& Provider() {
    // Built on first use, so a provider can be registered even during static initialisation.
    static std::function<SpriteMetrics(const Sprite&)> provider;
    return provider;
}
}  // namespace

SpriteMetrics SpriteMetrics::Of(const Sprite* sprite) {
    if (!sprite || !Provider()) return SpriteMetrics{};
    return Provider()(*sprite);
}

void SpriteMetrics::SetProvider(std::function<SpriteMetrics(const Sprite&)> provider) { Provider() = std::move(provider); }

bool SpriteMetrics::hasProvider() { return static_cast<bool>(Provider()); }

}  // namespace Engine::UI
