#pragma once
#include "engine/reflect/TypeInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Mathf.h"

namespace Engine::UI {

// Settings shared by everything below an object: an alpha that multiplies the
// colours drawn, and whether those elements take input. Nested groups combine
// (alphas multiply, a false anywhere wins) up to a group that ignores its parents.
class CanvasGroup final : public Behaviour {
    ENGINE_COMPONENT(CanvasGroup, Behaviour)

public:
    float alpha() const { return _alpha; }
    void SetAlpha(float a) { _alpha = Mathf::Clamp01(a); }
    bool interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { _blocksRaycasts = on; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { _ignoreParentGroups = on; }

    // The combined settings of the enabled groups on `object` and above it.
    static bool AllowsInteraction(const GameObject* object);
    static bool AllowsRaycasts(const GameObject* object);
    static float CombinedAlpha(const GameObject* object);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;

    static void DeclareFields(FieldList<CanvasGroup>& f);
};

}  // namespace Engine::UI
