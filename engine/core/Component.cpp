/*
 * Forwards name, renaming and transform access to the owning scene object, so a component must be
 * attached before these calls: until then _gameObject is null.
 */
#include "engine/core/Component.h"

#include "engine/core/World.h"

namespace Engine {

Transform* Component::transform() const { return _gameObject->transform(); }

const std::string& Component::name() const { return _gameObject->name(); }

void Component::SetName(std::string name) { _gameObject->SetName(std::move(name)); }

bool Component::isActiveAndEnabled() const { return _enabledState; }

void Component::SetReceivesAfterUpdates(bool on) { World::Get().SetReceivesAfterUpdates(this, on); }

}  // namespace Engine
