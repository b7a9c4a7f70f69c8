#pragma once

namespace Quillmoor {

// Registers every framework component type (and the engine's, underneath) so
// that content can name them. A program calls it once at start-up, before its
// scene is loaded; calling it again does nothing new.
class FrameworkSetup {
public:
    static void RegisterAll();
};

}  // namespace Quillmoor
