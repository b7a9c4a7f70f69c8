#include "engine/render/Light.h"

#include <algorithm>

namespace Engine {

std::vector<Light*>& Light::Lights() {
    static std::vector<Light*> lights;
    return lights;
}

void Light::OnEnable() { Lights().push_back(this); }

void Light::OnDisable() { std::erase(Lights(), this); }

}  // namespace Engine
