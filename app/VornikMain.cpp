// The game: the dojo scene with its title, play and result screens, run in a
// window or, for replays, bots and end-to-end tests, headless with a trace.
#include <stdexcept>
#include <string>

#include "core/GameSetup.h"
#include "engine/content/SceneManager.h"
#include "engine/platform/GameRun.h"
#include "screens/WatchCommand.h"
#include "services/UrlOpener.h"
#include "ui/SystemLanguage.h"

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // The browser runs the frames after main has returned: the run lives on
    // with the page.
    Engine::GameRun& run = *new Engine::GameRun("vornik");
#else
    Engine::GameRun run("vornik");
#endif
    run.SetWindowTitle("Vornik");
    Vornik::WatchCommand::DeclareFlags(run.flags());
    run.SetLanguageHandler([](const std::string& code) { Quillmoor::SystemLanguage::SetOverride(code); });
    return Engine::GameRun::Main(argc, argv, run, [&run] {
        // A headless run is watched through its trace: web pages it asks for
        // are traced, never shown in a browser.
        if (run.headless()) Quillmoor::UrlOpener::SetHandler([](const std::string&) { return true; });
        Vornik::GameSetup::RegisterAll();
        if (!Engine::SceneManager::LoadScene("Main")) throw std::runtime_error("cannot load the scene Scenes/Main");
        Vornik::WatchCommand::Start(run.flags(), run.headless());
    });
}
