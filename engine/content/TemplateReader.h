#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;

// Builds template trees (inactive, outside every scene, no hooks) from the
// template format described in docs/CONTENT.md. On any error it logs one
// message naming the file, the line, the JSON pointer and the object, field or
// component concerned, deletes whatever it had built and gives null.
class TemplateReader {
public:
    // `fileName` is used in messages ("Prefabs/KawaraBase.prefab"), `contentPath`
    // ("Prefabs/KawaraBase") guards against a template that includes itself,
    // `defaultName` names a root without "name".
    static GameObject* Read(std::string_view text, const std::string& fileName, const std::string& contentPath,
                            const std::string& defaultName);
    // A scene file: a JSON array of root entries. All or nothing.
    static bool ReadScene(std::string_view text, const std::string& fileName, const std::string& contentPath,
                          std::vector<GameObject*>& roots);
};

}  // namespace Engine
