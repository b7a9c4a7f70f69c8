/*
 * Turns a target written as Type._field into a click on the interface element that field refers
 * to. ScreenPointOf resolves the type and field by reflection, finds a live component of that
 * type, and captures the object its field points at. Queue sends the press and release for that
 * point to Input, which applies them at its next BeginFrame.
 */
#include "engine/input/ReplayClick.h"

#include <stdexcept>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

namespace {

// Writing a reference field through this context yields the object it points
// at instead of a path: components are written as their object plus a type.
class TargetCapture final : public WriteContext {
public:
    // The returned value only lets the write complete; ScreenPointOf discards it and reads
    // `object`.
    Json ObjectRef(const GameObject* target) override {
        object = target;
        return Json::object({{"ref", ""}});
    }
    const GameObject* object = nullptr;
};

// Components that are not Behaviours have no enabled flag to test, so an active object is enough
// for them.
bool IsLive(const Component* c) {
    if (!c->gameObject()->activeInHierarchy()) return false;
    if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->enabled();
    return true;
}

Component* FindLive(std::string_view typeName) {
    Component* found = nullptr;
    World::Get().ForEachObject([&](GameObject* o) {
        // Returning ends one visit, not the walk, so `found` must be tested to keep the first
        // match.
        if (found || !o->activeInHierarchy()) return;
        for (const auto& c : o->components()) {
            const TypeInfo* type = TypeRegistry::TypeOf(c.get());
            if (type && TypeRegistry::Names(*type, typeName) && IsLive(c.get())) {
                found = c.get();
                return;
            }
        }
    });
    return found;
}

}  // namespace

Vector2 ReplayClick::ScreenPointOf(std::string_view target) {
    const std::string text(target);
    // Splits at the first dot: "Menu._start" gives "Menu" and "_start". An empty part on either
    // side is refused.
    const auto dot = target.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size())
        throw std::invalid_argument("click target '" + text + "' is not of the form Type._field");
    const std::string_view typeName = target.substr(0, dot);
    const std::string_view fieldName = target.substr(dot + 1);

    std::string unresolved;
    const TypeInfo* type = TypeRegistry::Resolve(typeName, &unresolved);
    if (!type && unresolved.find("ambiguous") != std::string::npos)
        throw std::invalid_argument("click target '" + text + "': " + unresolved);
    if (!type) throw std::invalid_argument("click target '" + text + "': no component type " + std::string(typeName));
    const FieldBinding* field = type->FindField(fieldName);
    if (!field)
        throw std::invalid_argument("click target '" + text + "': " + std::string(typeName) + " declares no field " +
                                    std::string(fieldName));
    Component* component = FindLive(typeName);
    if (!component)
        throw std::invalid_argument("click target '" + text + "': no " + std::string(typeName) + " is on screen");

    TargetCapture capture;
    field->Write(component, capture);
    // Null when the field refers to no object, or to one whose transform is not a RectTransform.
    const auto* rect = capture.object ? dynamic_cast<const RectTransform*>(capture.object->transform()) : nullptr;
    if (!rect)
        throw std::invalid_argument("click target '" + text + "': the field refers to no interface element");
    return UI::EventSystem::ScreenPointOf(rect);
}

// The point is found before anything is queued, so a bad target throws without leaving half a
// click. When both events are applied in one frame, down and up are both set and the pointer ends
// up not held.
void ReplayClick::Queue(std::string_view target) {
    const Vector2 point = ScreenPointOf(target);
    Input::QueuePointer({0, PointerPhase::Down, point});
    Input::QueuePointer({0, PointerPhase::Up, point});
}

}  // namespace Engine
