// The mini-game template booting the framework's services from its scene.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "assets/AssetManager.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "core/FrameworkSetup.h"
#include "core/GlobalDataManager.h"
#include "engine/content/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/save/SaveStore.h"
#include "graphics/GraphicsManager.h"
#include "services/AudioType.h"
#include "services/SoundManager.h"
#include "services/LinkSettings.h"
#include "services/SystemUtility.h"
#include "services/UrlOpener.h"
#include "template/MainStatePlaying.h"
#include "template/MiniGameMain.h"
#include "template/MiniGameMainStateTitle.h"
#include "template/TemplateTypes.h"
#include "ui/FadePanel.h"
#include "ui/UIManager.h"

using Engine::World;
using Quillmoor::AudioType;
using Quillmoor::MiniGameMain;
namespace fs = std::filesystem;

namespace {

// Runs each test against a save directory of its own, so that the volumes a boot writes can be
// read back from disk and never reach another test. The save override and the URL handler belong
// to the whole process, which is why TearDown has to undo both.
class MiniGameMainTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        // A function-local static is initialised once, so the types are registered by the first
        // test's SetUp and skipped by later ones in the same process.
        static const bool registered = [] {
            Quillmoor::FrameworkSetup::RegisterAll();
            Quillmoor::RegisterTemplateTypes();
            return true;
        }();
        ASSERT_TRUE(registered);
        std::string pattern = (fs::temp_directory_path() / "vornik-minigame-XXXXXX").string();
        // mkdtemp writes the real name over the X's inside the string's own buffer, so pattern
        // holds the directory's path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Set before the engine starts and the scene loads, so the boot's first writes already
        // land in the temporary directory.
        Engine::SaveStore::SetDirectoryOverride(dir);
        EngineFixture::SetUp();
        // Moves the rate off 60, so that the 60 checked after a boot must come from the boot and
        // not from an earlier test.
        Engine::Application::SetTargetFrameRate(-1);
    }
    // The engine stops first, while the store's directory still exists; the directory is deleted
    // last, once nothing is directed to it.
    void TearDown() override {
        EngineFixture::TearDown();
        Quillmoor::UrlOpener::SetHandler(nullptr);
        Engine::SaveStore::SetDirectoryOverride({});
        fs::remove_all(dir);
    }
    // A scene that fails to load is only recorded as a failure here, and the search may then
    // return null, so a caller that uses the result asserts on it first.
    MiniGameMain* Boot() {
        EXPECT_TRUE(Engine::SceneManager::LoadScene("MiniGame"));
        return World::Get().FindObjectOfType<MiniGameMain>();
    }
    fs::path dir;
};

TEST_F(MiniGameMainTest, BootsTheServicesWritesTheVolumeDefaultsAndClearsTheScreen) {
    MiniGameMain* main = Boot();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(Quillmoor::AssetManager::instance(), nullptr);
    EXPECT_NE(Quillmoor::GlobalDataManager::instance(), nullptr);
    EXPECT_NE(Quillmoor::PrefabManager::instance(), nullptr);
    EXPECT_NE(Quillmoor::EffectManager::instance(), nullptr);
    EXPECT_NE(Quillmoor::GraphicsManager::instance(), nullptr);
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);

    // A second store opened on the same directory sees what the boot saved, not just what it
    // applied in memory.
    Engine::SaveStore stored(dir);
    EXPECT_FLOAT_EQ(stored.GetFloat("BgmVolume"), 0.7f);
    EXPECT_FLOAT_EQ(stored.GetFloat("SeVolume"), 1.0f);
    EXPECT_FLOAT_EQ(stored.GetFloat("VoiceVolume"), 0.8f);
    EXPECT_FALSE(stored.HasKey("isOpenSurvival")) << "the template keeps no game progress";
    auto* sound = Quillmoor::SoundManager::instance();
    EXPECT_FLOAT_EQ(sound->GetVolume(AudioType::Voice), 0.8f);

    // Background camera, then the interface camera, over the main camera.
    auto* ui = Quillmoor::UIManager::instance();
    ASSERT_NE(ui, nullptr);
    const auto& stack = main->mainCamera()->cameraStack();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0].get(), ui->BgCamera());
    EXPECT_EQ(stack[1].get(), ui->uiCamera());
    EXPECT_EQ(ui->BgCamera()->renderType(), Engine::CameraRenderType::Overlay);

    // The fade panel exists and leaves the screen clear from the start.
    ASSERT_NE(main->fadePanel(), nullptr);
    EXPECT_FALSE(main->fadePanel()->gameObject()->activeInHierarchy()) << "nothing covers the screen";
    // One frame on, the panel must still be hidden: a fade started by the first update would show
    // up here.
    World::Get().Step(1.0f / 60.0f);
    EXPECT_FALSE(main->fadePanel()->gameObject()->activeInHierarchy());
    EXPECT_EQ(main->CurrentState(), nullptr) << "the template enters no state itself";
}

TEST_F(MiniGameMainTest, StoredVolumesAreKeptAndApplied) {
    {
        // The block destroys this store before the boot opens the same directory.
        Engine::SaveStore earlier(dir);
        earlier.SetFloat("SeVolume", 0.25f);
    }
    Boot();
    Engine::SaveStore stored(dir);
    // Defaults are filled in key by key: the stored 0.25 survives, while the missing BgmVolume
    // still gets 0.7.
    EXPECT_FLOAT_EQ(stored.GetFloat("SeVolume"), 0.25f);
    EXPECT_FLOAT_EQ(stored.GetFloat("BgmVolume"), 0.7f);
    EXPECT_FLOAT_EQ(Quillmoor::SoundManager::instance()->GetVolume(AudioType::Se), 0.25f);
}

TEST_F(MiniGameMainTest, TheTitleOpensThePrivacyPolicyAndItsOtherHandlersDoNothing) {
    MiniGameMain* main = Boot();
    ASSERT_NE(main, nullptr);
    std::vector<std::string> opened;
    // Records the address instead of opening it. The lambda refers to the local list, so it must
    // be replaced before another test opens a link.
    Quillmoor::UrlOpener::SetHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto* title = main->SetState<Quillmoor::MiniGameMainStateTitle>();
    ASSERT_NE(title, nullptr);
    title->OnClickStart();
    title->OnClickSkipStart();
    title->OnClickCredit();
    title->OnClickOption();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(main->CurrentState(), title);
    // The site of the user's settings, as the game's title and the framework use.
    const fs::path config = dir / "settings.json";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Reload reads it.
    std::ofstream(config) << R"({"siteUrl": "https://maker.example/"})";
    setenv("VORNIK_CONFIG", config.c_str(), 1);
    Quillmoor::LinkSettings::Reload();
    title->OnClickPrivacyPolicy();
    // The same page as the framework's own call: both read the link settings.
    const std::string framework = Quillmoor::SystemUtility::PrivacyPolicyUrl();
    // Undone only after both addresses are taken; the second Reload drops the example site, which
    // would otherwise stay in the process for later tests.
    unsetenv("VORNIK_CONFIG");
    Quillmoor::LinkSettings::Reload();
    // Comparing the whole list also proves that a single click opens a single page.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://maker.example/PrivacyPolicy/top.html"}));
    EXPECT_EQ(framework, opened.at(0));
    EXPECT_NE(main->SetState<Quillmoor::MainStatePlaying>(), nullptr);
}

}  // namespace
