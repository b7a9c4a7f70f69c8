/*
 * Walks an object tree depth first and turns it into one JSON value, which the text form then
 * serialises. A writer made for each dump remembers the root and hands itself to the field codecs
 * and bindings, so that object and asset references are resolved against that root. The walk keeps
 * a current position through paired Enter and Leave calls, and the warnings read it to say where
 * in the output they arose. Problems with single references or components do not stop the dump:
 * they are logged, and the value becomes null or the component is left out.
 */
#include "engine/content/TemplateWriter.h"

#include "engine/content/Resources.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeRegistry.h"

namespace Engine {

namespace {

class Writer final : public WriteContext {
public:
    explicit Writer(const GameObject* root) : _root(root) {}

    // The nearest form wins: the root itself, then a path inside the tree, then a content path.
    // `target` must not be null, since every test after the first reads through it.
    Json ObjectRef(const GameObject* target) override {
        if (target == _root) return Json{{"ref", "."}};
        if (target->transform()->IsChildOf(_root->transform())) {
            const std::string path = target->transform()->PathFrom(_root->transform());
            // Looks the path up again because sibling names may repeat: with two children called
            // "Lamp", the second one's path finds the first. The path is written even so.
            if (_root->transform()->Find(path) != target->transform())
                Log::Warning("Dump: {}: '{}' has a sibling of the same name before it; the path reads back as that one",
                             pointer(), path);
            return Json{{"ref", path}};
        }
        if (std::string path = Resources::PathOf(target); !path.empty()) return Json{{"template", path}};
        Log::Warning("Dump: {}: reference to '{}' outside the dumped tree is written as null", pointer(),
                     target->name());
        return nullptr;
    }

    Json AssetRef(const void* asset) override {
        if (std::string path = Resources::PathOf(asset); !path.empty()) return path;
        Log::Warning("Dump: {}: an asset that was not loaded from content is written as null", pointer());
        return nullptr;
    }

    Json Node(const GameObject* o) {
        Json node = Json::object();
        node["name"] = o->name();
        node["active"] = o->activeSelf();
        node["layer"] = o->layer();
        if (o->isStatic()) node["static"] = true;
        const Transform* t = o->transform();
        const auto* rect = dynamic_cast<const RectTransform*>(t);
        node["rect"] = rect != nullptr;
        Json tj = Json::object();
        tj["position"] = FieldCodec<Vector3>::Write(t->localPosition(), *this);
        tj["rotation"] = FieldCodec<Quaternion>::Write(t->localRotation(), *this);
        tj["scale"] = FieldCodec<Vector3>::Write(t->localScale(), *this);
        if (rect) {
            tj["anchorMin"] = FieldCodec<Vector2>::Write(rect->anchorMin(), *this);
            tj["anchorMax"] = FieldCodec<Vector2>::Write(rect->anchorMax(), *this);
            tj["pivot"] = FieldCodec<Vector2>::Write(rect->pivot(), *this);
            tj["anchoredPosition"] = FieldCodec<Vector2>::Write(rect->anchoredPosition(), *this);
            tj["sizeDelta"] = FieldCodec<Vector2>::Write(rect->sizeDelta(), *this);
        }
        node["transform"] = std::move(tj);

        Json components = Json::array();
        for (const auto& owned : o->components()) {
            const Component* c = owned.get();
            // The transform is in the component list too, but already has its own "transform"
            // entry.
            if (c == t) continue;
            const TypeInfo* type = TypeRegistry::TypeOf(c);
            if (!type) {
                Log::Warning("Dump: a component of '{}' declares no fields and is left out", o->name());
                continue;
            }
            Enter("components");
            // The index is the place in the output array, not in the object's list, so skipped
            // components leave no gaps: with the transform skipped, the first one written is 0.
            Enter(components.size());
            Json entry = Json::object();
            entry["type"] = TypeRegistry::ContentName(*type);
            if (auto* b = dynamic_cast<const Behaviour*>(c)) entry["enabled"] = b->enabled();
            Json fields = Json::object();
            Enter("fields");
            for (const FieldBinding& f : type->fields()) {
                Enter(f.name());
                fields[f.name()] = f.Write(c, *this);
                Leave();
            }
            Leave();
            entry["fields"] = std::move(fields);
            components.push_back(std::move(entry));
            Leave();
            Leave();
        }
        if (!components.empty()) node["components"] = std::move(components);

        if (o->ChildCount() > 0) {
            Json children = Json::array();
            Enter("children");
            for (int i = 0, n = o->ChildCount(); i < n; ++i) {
                Enter(static_cast<std::size_t>(i));
                // The recursion starts from the position entered here, so a grandchild's warnings
                // carry the whole chain of child indexes.
                children.push_back(Node(o->ChildObject(i)));
                Leave();
            }
            Leave();
            node["children"] = std::move(children);
        }
        return node;
    }

private:
    // Not owned and never null, as Dump returns before making a writer for a null root.
    const GameObject* _root;
};

}  // namespace

Json TemplateWriter::Dump(const GameObject* root) {
    if (!root) return nullptr;
    Writer writer(root);
    return writer.Node(root);
}

std::string TemplateWriter::DumpText(const GameObject* root, int indent) {
    // Bytes that are not valid UTF-8 are replaced, where the default handler would throw; other
    // non-ASCII text stays unescaped. A null root gives the text "null".
    return Dump(root).dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Engine
