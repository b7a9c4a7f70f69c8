#pragma once

namespace Vornik {

// Registers every component type that the game's content can name: the
// engine's and the framework's, then the game's own. The program calls it once
// at start-up, before loading its scene; calling it again does nothing new.
class GameSetup {
public:
    static void RegisterAll();
};

}  // namespace Vornik
