/*
 * Keeps the list of enabled lights, which OnEnable appends to and OnDisable erases from.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/reflect/FieldCodec.h"

namespace Engine {

std::vector<Light*>& Light::Lights() {
    // A function-local static is built on first use, whatever order other statics start in.
    static std::vector<Light*> lights;
    return lights;
}

void Light::DeclareFields(FieldList<Light>& f) {
    f.Add("_type", &Light::_type).Add("_color", &Light::_color).Add("_intensity", &Light::_intensity).Add("_range", &Light::_range);
}

void Light::OnEnable() { Lights().push_back(this); }

void Light::OnDisable() { std::erase(Lights(), this); }

}  // namespace Engine
