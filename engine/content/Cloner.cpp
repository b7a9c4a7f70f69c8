/*
 * Duplicates object trees in two phases, so that a field may refer to an object that is copied
 * later than the one holding it. Add walks a source tree, builds inactive objects and components,
 * and records each pair in a source-to-copy map shared by all trees added to the same Cloner.
 * Finish then copies declared fields through that map and activates the roots last. A Cloner
 * destroyed before Finish has copied the fields takes its copies with it.
 */
#include "engine/content/Cloner.h"

#include <stdexcept>
#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/TypeRegistry.h"

namespace Engine {

namespace {

// A pointer not in the map, null included, comes back unchanged; this is what keeps references to
// outside objects intact.
class MapContext final : public CopyContext {
public:
    explicit MapContext(const std::unordered_map<const Object*, Object*>& map) : _map(map) {}
    Object* Map(Object* source) const override {
        auto it = _map.find(source);
        return it == _map.end() ? source : it->second;
    }

private:
    const std::unordered_map<const Object*, Object*>& _map;
};

void CopyTransform(const Transform* from, Transform* to) {
    to->SetLocalPositionAndRotation(from->localPosition(), from->localRotation());
    to->SetLocalScale(from->localScale());
    auto* fromRect = dynamic_cast<const RectTransform*>(from);
    auto* toRect = dynamic_cast<RectTransform*>(to);
    if (fromRect && toRect) {
        toRect->SetAnchorMin(fromRect->anchorMin());
        toRect->SetAnchorMax(fromRect->anchorMax());
        toRect->SetPivot(fromRect->pivot());
        toRect->SetSizeDelta(fromRect->sizeDelta());
        toRect->SetAnchoredPosition(fromRect->anchoredPosition());
    }
}

int CountNodes(const GameObject* o) {
    int n = 1;
    for (int i = 0, c = o->ChildCount(); i < c; ++i) n += CountNodes(o->ChildObject(i));
    return n;
}

}  // namespace

Cloner::Cloner(bool asTemplate) : _asTemplate(asTemplate) {}

Cloner::~Cloner() {
    // Copies that were never finished are half-made: they must not stay.
    if (!_finished) Abandon();
}

void Cloner::Abandon() {
    for (const Root& r : _roots) Object::DestroyImmediate(r.copy);
    _roots.clear();
    _finished = true;
}

GameObject* Cloner::Add(const GameObject* source, Transform* parent, std::string name) {
    if (!source) throw std::invalid_argument("Instantiate: there is no object to copy");
    // Only a sizing hint to limit rehashing: a root with two leaf children counts 3 objects and
    // reserves 12 more entries. Each object uses one entry for itself, one for its transform and
    // one per copied component.
    _map.reserve(_map.size() + static_cast<std::size_t>(CountNodes(source)) * 4);
    // The copy is built as a root and parented at the end, so that copying an
    // object under its own subtree does not walk into the copy.
    GameObject* copy = CopyNode(source, nullptr);
    copy->SetName(std::move(name));
    if (parent) {
        copy->transform()->SetParent(parent, false);
        if (auto* rect = dynamic_cast<RectTransform*>(copy->transform())) rect->ForceUpdateRectTransforms();
    }
    return copy;
}

GameObject* Cloner::CopyNode(const GameObject* source, Transform* parent) {
    const bool rect = dynamic_cast<const RectTransform*>(source->transform()) != nullptr;
    GameObject* copy = GameObject::Create(source->name(), GameObject::Options{rect, _asTemplate, false});
    if (parent)
        copy->transform()->SetParent(parent, false);
    else
        _roots.push_back(Root{copy, source->activeSelf()});
    CopyTransform(source->transform(), copy->transform());
    copy->SetLayer(source->layer());
    copy->SetStatic(source->isStatic());
    // Object and transform are mapped separately because fields may point at either.
    _map.emplace(source, copy);
    _map.emplace(source->transform(), copy->transform());

    for (const auto& owned : source->components()) {
        const Component* c = owned.get();
        // The copy already got its transform from Create, and CopyTransform has filled it.
        if (c == source->transform()) continue;
        const TypeInfo* type = TypeRegistry::TypeOf(c);
        if (!type || !type->CanCreate()) {
            Log::Error("Instantiate: component {} on '{}' declares no fields (ENGINE_COMPONENT) and is not copied",
                       typeid(*c).name(), source->name());
            // The skipped component gets no map entry, so copied fields that refer to it keep
            // pointing at the source's component.
            continue;
        }
        Component* made = copy->AddComponent(type->Create());
        if (auto* b = dynamic_cast<const Behaviour*>(c)) static_cast<Behaviour*>(made)->SetEnabled(b->enabled());
        _map.emplace(c, made);
        // Fields wait for Finish, when the map holds every object of every added tree.
        _components.push_back(Copied{c, made, type});
    }
    for (int i = 0, n = source->ChildCount(); i < n; ++i) CopyNode(source->ChildObject(i), copy->transform());
    // Under an inactive root, so no hook runs yet.
    if (parent) copy->SetActive(source->activeSelf());
    return copy;
}

void Cloner::Finish() {
    MapContext context(_map);
    for (const Copied& c : _components)
        for (const FieldBinding& f : c.type->fields()) f.Copy(c.source, c.copy, context);
    // Set before activation: if a field copy throws, the destructor still removes the copies, but
    // once hooks may have run it leaves them alone.
    _finished = true;
    for (const Root& r : _roots) r.copy->SetActive(r.active);
}

GameObject* Cloner::Clone(const GameObject* source, Transform* parent, bool asTemplate, std::string name) {
    Cloner cloner(asTemplate);
    GameObject* copy = cloner.Add(source, parent, std::move(name));
    cloner.Finish();
    return copy;
}

GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
    // Checked here as well as in Add, because the name is read from the original before Add runs.
    if (!original) throw std::invalid_argument("Instantiate: there is no object to copy");
    // Copies are told apart from their template the usual way.
    return Cloner::Clone(original, parent, false, original->name() + "(Clone)");
}

}  // namespace Engine
