// The mini-game template as a program: the framework's services booted by
// its scene controller over an empty screen. The starting point of a new
// small game; it takes the same run flags as the game.
#include <stdexcept>
#include <string>

#include "core/FrameworkSetup.h"
#include "engine/content/SceneManager.h"
#include "engine/core/World.h"
#include "engine/platform/GameRun.h"
#include "services/UrlOpener.h"
#include "template/MiniGameMain.h"
#include "template/MiniGameMainStateTitle.h"
#include "template/TemplateTypes.h"
#include "ui/SystemLanguage.h"

int main(int argc, char** argv) {
    Engine::GameRun run("minigame");
    run.SetWindowTitle("Quillmoor mini-game");
    run.SetLanguageHandler([](const std::string& code) { Quillmoor::SystemLanguage::SetOverride(code); });
    return Engine::GameRun::Main(argc, argv, run, [&run] {
        if (run.headless()) Quillmoor::UrlOpener::SetHandler([](const std::string&) { return true; });
        Quillmoor::FrameworkSetup::RegisterAll();
        Quillmoor::RegisterTemplateTypes();
        if (!Engine::SceneManager::LoadScene("MiniGame"))
            throw std::runtime_error("cannot load the scene Scenes/MiniGame");
        // The template enters no state by itself; this program starts on its title.
        auto* main = Engine::World::Get().FindObjectOfType<Quillmoor::MiniGameMain>();
        if (!main) throw std::runtime_error("Scenes/MiniGame holds no MiniGameMain");
        main->SetState<Quillmoor::MiniGameMainStateTitle>();
    });
}
