#pragma once

namespace Engine {

// Registers every engine component type with the type registry and every
// engine asset loader with the resource store. Programs call it once at
// start-up, before loading content; calling it again does nothing new.
class EngineSetup {
public:
    static void RegisterAll();
};

}  // namespace Engine
