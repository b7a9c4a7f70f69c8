// The mini-game template as a program: the framework's services and four
// empty states on their own small scene, run like the game itself.
#include <stdexcept>
#include <string>

#include "core/FrameworkSetup.h"
#include "engine/content/SceneManager.h"
#include "engine/platform/GameRun.h"
#include "services/UrlOpener.h"
#include "template/TemplateTypes.h"
#include "ui/SystemLanguage.h"

int main(int argc, char** argv) {
    Engine::GameRun run("minigame");
    run.SetWindowTitle("Mini-game");
    run.SetLanguageHandler([](const std::string& code) { Quillmoor::SystemLanguage::SetOverride(code); });
    return Engine::GameRun::Main(argc, argv, run, [&run] {
        if (run.headless()) Quillmoor::UrlOpener::SetHandler([](const std::string&) { return true; });
        Quillmoor::FrameworkSetup::RegisterAll();
        Quillmoor::RegisterTemplateTypes();
        if (!Engine::SceneManager::LoadScene("MiniGame")) throw std::runtime_error("cannot load the scene Scenes/MiniGame");
    });
}
