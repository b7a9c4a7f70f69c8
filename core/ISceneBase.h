#pragma once

namespace Quillmoor {

// What the scene changer needs of a scene's controller: a way to end it before
// the next scene is loaded.
class ISceneBase {
public:
    virtual ~ISceneBase() = default;
    virtual void Cleanup() = 0;
};

}  // namespace Quillmoor
