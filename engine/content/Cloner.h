#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Object;
class GameObject;
class Component;
class Transform;
class TypeInfo;

// Copies object trees through the field declarations: names, active flags,
// layers, transforms (rect values included) and every component with every
// declared field. References into any of the copied trees are pointed at the
// copies; references elsewhere are kept. Copies stay inactive until Finish(),
// so that creation hooks see complete objects.
class Cloner {
public:
    explicit Cloner(bool asTemplate);
    ~Cloner();
    Cloner(const Cloner&) = delete;
    Cloner& operator=(const Cloner&) = delete;

    // Copies `source` and its subtree as `name` under `parent` (none: a root
    // of the active scene, or a template root).
    GameObject* Add(const GameObject* source, Transform* parent, std::string name);
    // Copies the fields, then gives each copied root its source's active flag
    // (running the hooks of copies that become active in a scene).
    void Finish();

    static GameObject* Clone(const GameObject* source, Transform* parent, bool asTemplate, std::string name);

private:
    struct Copied {
        const Component* source;
        Component* copy;
        const TypeInfo* type;
    };
    struct Root {
        GameObject* copy;
        bool active;
    };
    GameObject* CopyNode(const GameObject* source, Transform* parent);
    void Abandon();

    bool _asTemplate;
    bool _finished = false;
    std::vector<Root> _roots;
    std::vector<Copied> _components;
    std::unordered_map<const Object*, Object*> _map;
};

}  // namespace Engine
