/*
 * Turns the JSON text of a template or a scene into live game objects, or into nothing when it
 * meets an error. Read and ReadScene each set up a Builder, which parses the text, makes objects
 * and components in a first pass, and queues component fields for a second. Field reads get the
 * Builder as their context, which resolves object references and loads assets. Nested templates
 * come through Resources, and a shared list of open paths keeps such a chain from returning to a
 * file still being read. Failures travel as exceptions to Guarded, which deletes what was built
 * and logs the message.
 */
#include "engine/content/TemplateReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "engine/content/Cloner.h"
#include "engine/content/Resources.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/JsonLocator.h"
#include "engine/reflect/TypeRegistry.h"

namespace Engine {

namespace {

// Carries a complete, formatted message out of the reader.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Templates being read right now, innermost last: a template that includes
// itself, directly or not, is refused instead of recursing for ever.
std::vector<std::string>& InProgress() {
    // One list for the whole process, so a read started inside another sees the outer paths. With
    // A including B and B including A, the list holds A and B when A is asked for again, and the
    // request is refused.
    static std::vector<std::string> paths;
    return paths;
}

// Keeps a path listed for the length of one read, also when an exception unwinds it. Nested reads
// end in reverse order, so popping the back removes the path this guard pushed. A copy would pop a
// second entry, hence no copying.
class InProgressGuard {
public:
    explicit InProgressGuard(const std::string& path) { InProgress().push_back(path); }
    ~InProgressGuard() { InProgress().pop_back(); }
    InProgressGuard(const InProgressGuard&) = delete;
    InProgressGuard& operator=(const InProgressGuard&) = delete;
};

bool IsRect(const GameObject* o) { return dynamic_cast<const RectTransform*>(o->transform()) != nullptr; }

// The state of one read: Parse first, then BuildTemplate or BuildScene once, and Discard if either
// throws. Enter and Leave move a JSON pointer along with the reading, so that an error can name
// its place. A throw skips the Leave calls, so after a failure the pointer is no longer balanced
// and building cannot go on.
class Builder final : public ReadContext {
public:
    Builder(std::string_view text, const std::string& fileName, bool scene)
        : _text(text), _fileName(fileName), _scene(scene) {}

    // A syntax error has no JSON pointer yet, so its position comes from the parser's byte offset
    // and the message is made here, not in Raise.
    void Parse() {
        try {
            _doc = Json::parse(_text.begin(), _text.end());
        } catch (const Json::parse_error& e) {
            auto pos = JsonLocator::PositionAt(_text, e.byte);
            throw ContentError(fmt::format("{}:{}:{}: malformed JSON: {}", _fileName, pos.line, pos.column, e.what()));
        }
    }

    // The default name is for a plain root without "name". A root that is itself a nested template
    // keeps that template's name instead.
    GameObject* BuildTemplate(const std::string& defaultName) {
        GameObject* root = BuildNode(_doc, nullptr, defaultName, "");
        ReadFields();
        return root;
    }

    // All roots exist before the first field is read, so a component in the first root can refer
    // to "/Door" even when Door is the last entry. An empty array is a valid scene without roots.
    void BuildScene() {
        if (!_doc.is_array()) Fail("a scene file is a JSON array of root objects");
        for (std::size_t i = 0; i < _doc.size(); ++i) {
            Enter(i);
            BuildNode(_doc[i], nullptr, "GameObject", "");
            Leave();
        }
        ReadFields();
    }

    // Deletes everything built so far; nothing half-built may stay behind.
    void Discard() {
        // Only objects without a parent are listed; children are reached through their root. The
        // null check skips a root that is already gone.
        for (auto& r : _roots)
            if (GameObject* g = r.get()) Object::DestroyImmediate(g);
        _roots.clear();
    }

    std::vector<GameObject*> roots() const {
        std::vector<GameObject*> out;
        for (const auto& r : _roots) out.push_back(r.get());
        return out;
    }

protected:
    void Raise(const std::string& message) override {
        // The failing value's line; for a missing member, its object's.
        std::vector<std::string> parts = pointerParts();
        std::optional<int> line;
        while (true) {
            line = JsonLocator::LineOf(_text, JoinPointer(parts));
            if (line || parts.empty()) break;
            parts.pop_back();
        }
        std::string where;
        if (!_objectPath.empty()) where += fmt::format(", object '{}'", _objectPath);
        if (!_component.empty()) where += fmt::format(", component '{}'", _component);
        if (!_field.empty()) where += fmt::format(", field '{}'", _field);
        const std::string at = pointer().empty() ? "/" : pointer();
        throw ContentError(fmt::format("{}:{}: {} (at {}{})", _fileName, line.value_or(1), message, at, where));
    }

    // For "ref" the result is an object in the tree being built; for "template" it is the shared
    // template itself, not a copy. The keys "component" and "index" are accepted but not read
    // here.
    GameObject* ResolveObject(const Json& value) override {
        for (const auto& [key, v] : value.items()) {
            if (key != "ref" && key != "template" && key != "component" && key != "index")
                FailAt(key, "unknown key '" + key + "' in a reference (expected ref, template, component, index)");
        }
        const bool byRef = value.contains("ref");
        const bool byTemplate = value.contains("template");
        // Equal flags mean that both keys are there or neither is; both cases are errors.
        if (byRef == byTemplate) Fail("a reference has exactly one of \"ref\" (a path in this tree) or \"template\"");
        if (byTemplate) {
            const Json& p = value["template"];
            if (!p.is_string()) FailAt("template", "expected a content path");
            auto tmpl = LoadNested(p.get<std::string>(), "template");
            // The caller gets a raw pointer, so the Builder keeps a shared owner for as long as it
            // lives.
            _held.push_back(tmpl);
            return tmpl.get();
        }
        const Json& p = value["ref"];
        if (!p.is_string()) FailAt("ref", "expected a path from the template root (\"\" or \".\" for the root)");
        std::string_view path = p.get_ref<const std::string&>();
        GameObject* base = _currentRoot;
        if (!path.empty() && path.front() == '/') {
            if (!_scene) FailAt("ref", "paths from the scene ('/Root/...') are only for scene files");
            path.remove_prefix(1);
            // "/Lamp/Arm/Bulb" gives the root name Lamp and leaves "Arm/Bulb" to look up under it.
            // "/Lamp" has no second slash, so the rest is empty and the root itself is meant.
            const auto slash = path.find('/');
            const std::string_view rootName = path.substr(0, slash);
            base = nullptr;
            // Root names need not be unique: the first match in file order wins.
            for (const auto& r : _roots)
                if (r && r->name() == rootName) {
                    base = r.get();
                    break;
                }
            if (!base) FailAt("ref", fmt::format("the scene has no root object '{}'", rootName));
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        while (path.starts_with("./")) path.remove_prefix(2);
        // Leading "./" parts are gone by now, so "./Arm" has become "Arm" and "./." has become
        // ".". A lone dot turns into the empty path, the other way to write the base object.
        if (path == ".") path = {};
        Transform* t = base->transform()->Find(path);
        if (!t) FailAt("ref", fmt::format("reference target '{}' does not exist", p.get<std::string>()));
        return t->gameObject();
    }

    // The path is normalised before the search, because the list is compared by exact text. The
    // search must come before Load, which could otherwise start reading the same template again.
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) override {
        auto normal = Resources::NormalizePath(path);
        if (!normal) Fail(fmt::format("'{}' is not a valid content path", path));
        if (std::find(InProgress().begin(), InProgress().end(), *normal) != InProgress().end())
            Fail(fmt::format("asset '{}' is the template being read (or includes it)", path));
        auto asset = Resources::Load(type, *normal);
        if (!asset) Fail(fmt::format("asset '{}' not found or not loadable", path));
        return asset;
    }

private:
    // A component whose fields wait for the second pass. The fields pointer leads into _doc, which
    // must not change after Parse. The JSON position, object path and root are saved because the
    // Builder has moved on by the time they are needed.
    struct Pending {
        Component* component;
        const TypeInfo* type;
        const Json* fields;
        std::vector<std::string> pointer;
        std::string objectPath;
        GameObject* root;
    };

    // Enters the key so that the message points at the member, not at the object around it. No
    // Leave follows, since Fail does not return.
    [[noreturn]] void FailAt(std::string_view key, const std::string& message) {
        Enter(key);
        Fail(message);
    }

    // Stops at the first key outside the list, so a misspelt "postion" is reported instead of
    // quietly leaving the default in place. Callers make sure beforehand that the node is an
    // object.
    static void CheckKeys(Builder& b, const Json& node, std::initializer_list<std::string_view> allowed,
                          std::string_view what) {
        for (const auto& [key, v] : node.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                std::string list;
                for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
                b.FailAt(key, fmt::format("unknown key '{}' in {} (expected {})", key, what, list));
            }
        }
    }

    // A missing key gives the fallback and is no error. A present one is decoded while the pointer
    // stands on it, so a bad value is reported at that key.
    template <class V> V Get(const Json& node, std::string_view key, V fallback) {
        auto it = node.find(key);
        if (it == node.end()) return fallback;
        Enter(key);
        V v = fallback;
        FieldCodec<V>::Read(*it, v, *this);
        Leave();
        return v;
    }

    std::shared_ptr<GameObject> LoadNested(const std::string& path, std::string_view key) {
        auto normal = Resources::NormalizePath(path);
        if (!normal) FailAt(key, fmt::format("'{}' is not a valid content path", path));
        if (std::find(InProgress().begin(), InProgress().end(), *normal) != InProgress().end())
            FailAt(key, fmt::format("template '{}' includes itself", *normal));
        auto tmpl = Resources::Load<GameObject>(*normal);
        if (!tmpl) {
            // Load returns null both for a missing file and for one that failed to load; Exists
            // tells the two apart for the message.
            if (Resources::Exists<GameObject>(*normal))
                FailAt(key, fmt::format("nested template '{}' could not be loaded (see its own error)", *normal));
            FailAt(key, fmt::format("nested template '{}' not found", *normal));
        }
        return tmpl;
    }

    // Must run right after an object is made: until it is under a parent or in _roots, Discard
    // cannot reach it and an error would leave it behind.
    void Attach(GameObject* object, Transform* parent) {
        if (parent)
            object->transform()->SetParent(parent, false);
        else
            _roots.emplace_back(object);
    }

    // Builds one object and, by recursion, its children. Name, active, layer and rect are read
    // before Create, so a bad value there leaves no object to delete. Components come before
    // children because BuildComponent saves the _objectPath set here.
    GameObject* BuildNode(const Json& node, Transform* parent, const std::string& defaultName,
                          const std::string& parentPath) {
        if (!node.is_object()) Fail("expected an object describing a scene object");
        if (node.contains("template")) return BuildNested(node, parent, parentPath);
        CheckKeys(*this, node, {"name", "active", "layer", "static", "rect", "transform", "components", "children"},
                  "a scene object");
        const auto name = Get<std::string>(node, "name", defaultName);
        const bool active = Get<bool>(node, "active", true);
        const int layer = ReadLayer(node);
        const bool rect = Get<bool>(node, "rect", false);

        GameObject* object = GameObject::Create(name, GameObject::Options{rect, true, active});
        Attach(object, parent);
        object->SetLayer(layer);
        object->SetStatic(Get<bool>(node, "static", false));
        // A root Lamp has the path "Lamp" and its child Bulb "Lamp/Bulb".
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        _objectPath = path;

        if (auto it = node.find("transform"); it != node.end()) {
            Enter("transform");
            ApplyTransform(*it, object);
            Leave();
        }
        if (auto it = node.find("components"); it != node.end()) {
            Enter("components");
            if (!it->is_array()) Fail("expected an array of components");
            for (std::size_t i = 0; i < it->size(); ++i) {
                Enter(i);
                BuildComponent((*it)[i], object);
                Leave();
            }
            Leave();
        }
        if (auto it = node.find("children"); it != node.end()) {
            Enter("children");
            if (!it->is_array()) Fail("expected an array of child objects");
            for (std::size_t i = 0; i < it->size(); ++i) {
                Enter(i);
                BuildNode((*it)[i], object->transform(), "GameObject", path);
                // The child left its own path behind. Without this, an error at the start of the
                // next child would be reported under the previous one.
                _objectPath = path;
                Leave();
            }
            Leave();
        }
        return object;
    }

    // Both ends are valid: 0 and 31 pass, -1 and 32 fail.
    int ReadLayer(const Json& node) {
        const int layer = Get<int>(node, "layer", 0);
        if (layer < 0 || layer > 31) FailAt("layer", "layer must be 0 to 31");
        return layer;
    }

    // Puts a copy of another template here and applies the overrides. Only keys that are present
    // are applied, so the rest keeps the template's values. Components, children and "rect" cannot
    // be given, and no fields are queued for the copy.
    GameObject* BuildNested(const Json& node, Transform* parent, const std::string& parentPath) {
        CheckKeys(*this, node, {"template", "name", "active", "layer", "static", "transform"}, "a nested template");
        const Json& p = node["template"];
        if (!p.is_string()) FailAt("template", "expected a content path");
        auto tmpl = LoadNested(p.get<std::string>(), "template");

        // The loaded template is shared through the cache, so the overrides must go to a clone.
        GameObject* object = Cloner::Clone(tmpl.get(), nullptr, true, tmpl->name());
        Attach(object, parent);
        if (node.contains("name")) object->SetName(Get<std::string>(node, "name", {}));
        if (node.contains("active")) object->SetActive(Get<bool>(node, "active", true));
        if (node.contains("layer")) object->SetLayer(ReadLayer(node));
        if (node.contains("static")) object->SetStatic(Get<bool>(node, "static", false));
        // Taken after the renaming: template Lamp, named "Left" under Room, is reported as
        // "Room/Left".
        _objectPath = parentPath.empty() ? object->name() : parentPath + "/" + object->name();
        if (auto it = node.find("transform"); it != node.end()) {
            Enter("transform");
            ApplyTransform(*it, object);
            Leave();
        }
        return object;
    }

    // Each setter gets the file's value or the one already there, so a lone "scale" leaves
    // position and rotation alone. The allowed keys follow the transform the object really has,
    // which also works for clones, whose node has no "rect".
    void ApplyTransform(const Json& t, GameObject* object) {
        if (!t.is_object()) Fail("expected an object with position, rotation and scale");
        const bool rect = IsRect(object);
        if (rect)
            CheckKeys(*this, t,
                      {"position", "rotation", "scale", "anchorMin", "anchorMax", "pivot", "anchoredPosition",
                       "sizeDelta"},
                      "a rect transform");
        else
            CheckKeys(*this, t, {"position", "rotation", "scale"}, "a transform (rect values need \"rect\": true)");
        Transform* tr = object->transform();
        tr->SetLocalPosition(Get<Vector3>(t, "position", tr->localPosition()));
        tr->SetLocalRotation(Get<Quaternion>(t, "rotation", tr->localRotation()));
        tr->SetLocalScale(Get<Vector3>(t, "scale", tr->localScale()));
        if (auto* r = dynamic_cast<RectTransform*>(tr)) {
            r->SetAnchorMin(Get<Vector2>(t, "anchorMin", r->anchorMin()));
            r->SetAnchorMax(Get<Vector2>(t, "anchorMax", r->anchorMax()));
            r->SetPivot(Get<Vector2>(t, "pivot", r->pivot()));
            r->SetSizeDelta(Get<Vector2>(t, "sizeDelta", r->sizeDelta()));
            // Each fallback is read just before its own setter, so without this key the value is
            // taken with the new anchors, pivot and size already in place.
            r->SetAnchoredPosition(Get<Vector2>(t, "anchoredPosition", r->anchoredPosition()));
        }
    }

    // Adds the component at once but only queues its fields. Every failed check throws, so
    // AddComponent is reached only with a type that can be created.
    void BuildComponent(const Json& entry, GameObject* object) {
        if (!entry.is_object()) Fail("expected an object {\"type\": ..., \"fields\": {...}}");
        CheckKeys(*this, entry, {"type", "enabled", "fields"}, "a component");
        auto typeIt = entry.find("type");
        if (typeIt == entry.end()) Fail("a component needs a \"type\"");
        if (!typeIt->is_string()) FailAt("type", "expected a component type name");
        const std::string typeName = typeIt->get<std::string>();
        std::string unresolved;
        const TypeInfo* type = TypeRegistry::Resolve(typeName, &unresolved);
        // The word "ambiguous" in the text from Resolve decides which message is shown, so
        // changing that wording there changes the error here.
        if (!type && unresolved.find("ambiguous") != std::string::npos) FailAt("type", unresolved);
        if (!type) FailAt("type", fmt::format("unknown component type '{}' (not registered)", typeName));
        if (!type->CanCreate()) {
            if (type->IsA(TypeRegistry::Find("Transform")))
                FailAt("type", "transforms are described by the object's \"transform\" (and \"rect\")");
            FailAt("type", fmt::format("component type '{}' cannot be made (abstract)", typeName));
        }
        Component* component = object->AddComponent(type->Create());
        if (auto it = entry.find("enabled"); it != entry.end()) {
            auto* behaviour = dynamic_cast<Behaviour*>(component);
            if (!behaviour) FailAt("enabled", fmt::format("'{}' is not a behaviour and has no enabled flag", typeName));
            behaviour->SetEnabled(Get<bool>(entry, "enabled", true));
        }
        if (auto it = entry.find("fields"); it != entry.end()) {
            if (!it->is_object()) FailAt("fields", "expected an object of field values");
            // Saves the position now, for example /components/0/fields, because later Enter and
            // Leave calls move it. The last entry of _roots is the root above this object: roots
            // are built one after another and children are not added to the list.
            std::vector<std::string> at = pointerParts();
            at.emplace_back("fields");
            _pending.push_back(Pending{component, type, &*it, std::move(at), _objectPath, _roots.back().get()});
        }
    }

    // Fields are read once the whole tree exists, so that references can
    // point anywhere in it.
    void ReadFields() {
        for (const Pending& p : _pending) {
            // Restores what was saved for this component, so that errors and relative references
            // start from its own object and root, not from the last one built.
            SetPointer(p.pointer);
            _objectPath = p.objectPath;
            _component = p.type->name();
            _currentRoot = p.root;
            for (const auto& [key, value] : p.fields->items()) {
                Enter(key);
                const FieldBinding* field = p.type->FindField(key);
                if (!field) Fail(fmt::format("unknown field '{}' on component '{}'", key, p.type->name()));
                // Set only once the field is known; an unknown one is already named in its message
                // and by the pointer.
                _field = key;
                field->Read(p.component, value, *this);
                _field.clear();
                Leave();
            }
        }
        _component.clear();
    }

    // A view, not a copy: the text must outlive the Builder, because Raise searches it for line
    // numbers.
    std::string_view _text;
    std::string _fileName;
    bool _scene;
    Json _doc;
    std::vector<Ref<GameObject>> _roots;
    std::vector<Pending> _pending;
    std::vector<std::shared_ptr<GameObject>> _held;
    // The base for relative "ref" paths, null until ReadFields sets it for each component.
    GameObject* _currentRoot = nullptr;
    std::string _objectPath;
    std::string _component;
    std::string _field;
};

// Runs the build and turns an exception into false, with the objects deleted and one error logged.
// ContentError is caught first because its message already names the file; other standard
// exceptions get the file name put in front.
template <class F> bool Guarded(Builder& builder, const std::string& fileName, F&& build) {
    try {
        build();
        return true;
    } catch (const ContentError& e) {
        builder.Discard();
        Log::Error(e.what());
    } catch (const std::exception& e) {
        builder.Discard();
        Log::Error("{}: {}", fileName, e.what());
    }
    return false;
}

}  // namespace

// The content path must be in normalised form, or the search for templates in progress will not
// match it. On success the root outlives the Builder, which deletes objects only in Discard.
GameObject* TemplateReader::Read(std::string_view text, const std::string& fileName, const std::string& contentPath,
                                 const std::string& defaultName) {
    RegisterEngineTypes();
    InProgressGuard guard(contentPath);
    Builder builder(text, fileName, false);
    GameObject* root = nullptr;
    if (!Guarded(builder, fileName, [&] {
            builder.Parse();
            root = builder.BuildTemplate(defaultName);
        }))
        return nullptr;
    return root;
}

bool TemplateReader::ReadScene(std::string_view text, const std::string& fileName, const std::string& contentPath,
                               std::vector<GameObject*>& roots) {
    RegisterEngineTypes();
    InProgressGuard guard(contentPath);
    Builder builder(text, fileName, true);
    if (!Guarded(builder, fileName, [&] {
            builder.Parse();
            builder.BuildScene();
        }))
        return false;
    // Reached only on success: a failed read leaves the caller's list as it was, and a good one
    // replaces its contents.
    roots = builder.roots();
    return true;
}

}  // namespace Engine
