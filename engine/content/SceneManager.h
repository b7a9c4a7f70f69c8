#pragma once
#include <string>

#include "engine/core/AsyncOperation.h"

namespace Engine {

// A loaded scene as the world knows it.
struct Scene {
    int handle = 0;
    std::string name;

    bool IsValid() const { return handle != 0; }
    bool operator==(const Scene&) const = default;
};

// Loads scene files ("Scenes/<name>", a list of root objects in the template
// format). Loading replaces the active scene: its root objects are destroyed
// at the end of the frame, except those kept with DontDestroyOnLoad, and the
// file's roots are made in the new scene.
class SceneManager {
public:
    // False (and the active scene is kept) when the scene cannot be loaded.
    static bool LoadScene(const std::string& name);
    // Reads the file in the next frame and switches in the Begin stage of a
    // frame after that; isDone() then. A failed load is done and changes nothing.
    static AsyncOperationPtr LoadSceneAsync(const std::string& name);
    static Scene GetActiveScene();
};

}  // namespace Engine
