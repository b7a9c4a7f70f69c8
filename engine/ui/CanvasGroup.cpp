/*
 * Works out the group settings that apply to an object by walking from it up through its parents.
 * A group is registered on its object's node only while enabled, so the three static queries skip
 * disabled groups; they share one walk and differ only in the callback.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/reflect/FieldCodec.h"
#include "engine/ui/UINode.h"

namespace Engine::UI {

void CanvasGroup::DeclareFields(FieldList<CanvasGroup>& f) {
    f.Add("_alpha", &CanvasGroup::_alpha)
        .Add("_interactable", &CanvasGroup::_interactable)
        .Add("_blocksRaycasts", &CanvasGroup::_blocksRaycasts)
        .Add("_ignoreParentGroups", &CanvasGroup::_ignoreParentGroups);
}

namespace {
// Calls f on the nearest group first and goes outwards until f returns false. A group that ignores
// its parents still counts itself, because f runs before that check.
template <class F> void ForEachGroup(const GameObject* object, F&& f) {
    for (const GameObject* o = object; o; o = o->ParentObject()) {
        const UINode* n = UINode::Find(o);
        CanvasGroup* g = n ? n->group : nullptr;
        if (!g) continue;
        if (!f(*g) || g->ignoreParentGroups()) return;
    }
}
}  // namespace

void CanvasGroup::OnEnable() { UINode::SetGroup(gameObject(), this, true); }
void CanvasGroup::OnDisable() { UINode::SetGroup(gameObject(), this, false); }

bool CanvasGroup::AllowsInteraction(const GameObject* object) {
    bool allowed = true;
    // The assignment is also the return value, so the first false ends the walk.
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable(); });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts(); });
    return allowed;
}

float CanvasGroup::CombinedAlpha(const GameObject* object) {
    float a = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        a *= g.alpha();
        return true;
    });
    return a;
}

}  // namespace Engine::UI
