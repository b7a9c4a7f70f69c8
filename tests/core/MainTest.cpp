/*
 * Starts the game from a scene and checks what Main does on the way to the title: defaults and
 * stored settings, the services, frame pacing, the camera stack and the covered screen. Each
 * MainTest has its own save folder, which the save store is pointed at before the scene is loaded,
 * so a test can plant an earlier run's values there first. Start() loads the test scene and
 * Frame() steps the world by a sixtieth of a second; the title is entered on the second frame. A
 * probe that stands in for the title state notes what the screen looked like at that moment, and
 * the tests read those notes afterwards. One further test loads the game's own scene, and the last
 * checks the names of the registered components.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "core/GameSetup.h"
#include "core/GlobalDataManager.h"
#include "core/Main.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/core/Trace.h"
#include "engine/save/SaveStore.h"
#include "engine/tween/Tweens.h"
#include "gameplay/Player.h"
#include "graphics/RadialLine.h"
#include "engine/ui/Image.h"
#include "engine/reflect/TypeRegistry.h"
#include "screens/LoadingPanel.h"
#include "screens/MainStateTitle.h"
#include "services/AudioType.h"
#include "services/SoundManager.h"
#include "ui/FadePanel.h"
#include "ui/UIManager.h"

using Engine::World;
using Quillmoor::AudioType;
namespace fs = std::filesystem;

namespace {

// What the screen looked like at the moment the title was entered.
struct TitleSeen {
    int entries = 0;
    // This and the fade values below start as the opposite of what the start-up test expects, so
    // notes that were never taken cannot pass for good ones.
    bool loadingActive = true;
    bool fadeActive = false;
    float fadeAlpha = 0.0f;
    std::size_t tweens = 0;
    bool isOpenSurvival = false;
    int exits = 0;
};

// The title state of the test scene, taking notes as it is entered.
class MainTestTitleProbe : public Vornik::MainStateTitle {
    ENGINE_COMPONENT(MainTestTitleProbe, Vornik::MainStateTitle)
public:
    // Static because the scene creates the probe and the tests hold no pointer to it. SetUp()
    // clears it, or entries would add up from test to test.
    static inline TitleSeen seen;

    // Takes its notes before handing on to the real OnEnter, so they show the screen as the title
    // finds it and not as the title changes it.
    void OnEnter() override {
        Vornik::Main* main = Owner();
        ++seen.entries;
        // A missing loading panel counts as not showing. The tests that rely on the panel check
        // separately that it exists.
        seen.loadingActive = main->loadingPanel() && main->loadingPanel()->gameObject()->activeSelf();
        seen.fadeActive = main->fadePanel()->gameObject()->activeSelf();
        seen.fadeAlpha = main->fadePanel()->image()->color().a;
        seen.tweens = Engine::Tweens::Count();
        seen.isOpenSurvival = main->isOpenSurvival();
        MainStateTitle::OnEnter();
    }
    void OnExit() override {
        ++seen.exits;
        MainStateTitle::OnExit();
    }
};

// A fresh run of the game: an empty world over its own save directory, into
// which the start-up scene is loaded by the test.
class MainTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        // A static local, so the types are registered and the test content is mounted once per
        // program. The result of the mount is kept, and later tests fail on it as well if it did
        // not work.
        static const bool ready = [] {
            Vornik::GameSetup::RegisterAll();
            Engine::TypeRegistry::Register<MainTestTitleProbe>();
            return Engine::Resources::Mount(VORNIK_SOURCE_DIR "/tests/data/core");
        }();
        ASSERT_TRUE(ready);
        std::string pattern = (fs::temp_directory_path() / "vornik-main-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Has to be set before a test loads the scene, because Main opens its save data during the
        // load.
        Engine::SaveStore::SetDirectoryOverride(dir);
        EngineFixture::SetUp();
        Engine::Screen::SetResolution(1080, 2340);
        // Deliberately not the values Main sets, which are 0 and 60. The pacing test could
        // otherwise pass without Main doing anything.
        Engine::Application::SetVSyncCount(1);
        Engine::Application::SetTargetFrameRate(-1);
        MainTestTitleProbe::seen = TitleSeen{};
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Engine::SaveStore::SetDirectoryOverride({});
        fs::remove_all(dir);
    }

    // Loads the scene; Main's creation hook has run when this returns.
    Vornik::Main* Start() {
        // An EXPECT and not an ASSERT, which cannot be used in a function that returns a value.
        // Callers check the returned pointer for null instead.
        EXPECT_TRUE(Engine::SceneManager::LoadScene(kScene));
        return World::Get().FindObjectOfType<Vornik::Main>();
    }
    static void Frame() { World::Get().Step(1.0f / 60.0f); }

    static Quillmoor::SoundManager* Sound() { return Quillmoor::SoundManager::instance(); }

    static constexpr const char* kScene = "MainStartup";
    fs::path dir;
};

TEST_F(MainTest, FirstRunWritesTheFiveDefaultsAndAppliesThem) {
    Vornik::Main* main = Start();
    ASSERT_NE(main, nullptr);

    // What a later run reads back from the file, not what this one holds.
    Engine::SaveStore stored(dir);
    EXPECT_FLOAT_EQ(stored.GetFloat("BgmVolume"), 0.7f);
    EXPECT_FLOAT_EQ(stored.GetFloat("SeVolume"), 1.0f);
    EXPECT_FLOAT_EQ(stored.GetFloat("VoiceVolume"), 0.8f);
    EXPECT_FALSE(stored.GetBool("isOpenSurvival"));
    EXPECT_FALSE(stored.GetBool("isPlayedEffectOpenSurvival"));

    EXPECT_FLOAT_EQ(Sound()->GetVolume(AudioType::Bgm), 0.7f);
    EXPECT_FLOAT_EQ(Sound()->GetVolume(AudioType::Se), 1.0f);
    EXPECT_FLOAT_EQ(Sound()->GetVolume(AudioType::Voice), 0.8f);
    EXPECT_FALSE(main->isOpenSurvival());
    EXPECT_FALSE(main->isPlayedEffectOpenSurvival());
}

// The keys Main writes while it starts, in order, seen through the run trace.
std::vector<std::string> SavesDuring(const std::function<void()>& run) {
    std::vector<std::string> keys;
    // The sink refers to the local `keys`, so the trace has to be closed before this function
    // returns.
    Engine::Trace::SetSink([&](const nlohmann::json& line) {
        if (line.value("event", "") == "save") keys.push_back(line.value("key", ""));
    });
    run();
    Engine::Trace::Close();
    return keys;
}

TEST_F(MainTest, OnlyMissingKeysAreWritten) {
    {
        Engine::SaveStore earlier(dir);
        earlier.SetFloat("SeVolume", 0.3f);
        // Equal to the default, while the 0.3 above is not. Neither key may be written again: what
        // counts is that a key is there, not what it holds.
        earlier.SetBool("isOpenSurvival", false);
    }
    // An ASSERT inside the lambda leaves just the lambda, so the key lists are compared even when
    // Start() fails.
    EXPECT_EQ(SavesDuring([&] { ASSERT_NE(Start(), nullptr); }),
              (std::vector<std::string>{"BgmVolume", "VoiceVolume", "isPlayedEffectOpenSurvival"}));
    // The next run finds every key and writes none.
    World::Reset();
    EXPECT_EQ(SavesDuring([&] { ASSERT_NE(Start(), nullptr); }), std::vector<std::string>{});
}

TEST_F(MainTest, AStoredValueOfTheWrongTypeIsReplacedByItsDefaultInsteadOfStoppingStartUp) {
    {
        // Written by something else: the music volume as a whole number and
        // the unlock as text.
        Engine::SaveStore foreign(dir);
        // A whole number is the wrong type for a volume, even though 1 would be a possible
        // loudness. The default 0.7 takes its place.
        foreign.SetInt("BgmVolume", 1);
        foreign.SetString("isOpenSurvival", "yes");
        foreign.SetFloat("SeVolume", 0.5f);
    }
    Engine::LogCapture log;
    Vornik::Main* main = Start();
    ASSERT_NE(main, nullptr);
    // One warning for each of the two foreign values. VoiceVolume and isPlayedEffectOpenSurvival
    // are missing here too, but filling them in gives no warning.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "BgmVolume"));
    Engine::SaveStore stored(dir);
    EXPECT_FLOAT_EQ(stored.GetFloat("BgmVolume"), 0.7f);
    EXPECT_FALSE(stored.GetBool("isOpenSurvival"));
    EXPECT_FLOAT_EQ(stored.GetFloat("SeVolume"), 0.5f) << "values of the right type are kept";
    EXPECT_FLOAT_EQ(Sound()->GetVolume(AudioType::Bgm), 0.7f);
    EXPECT_FALSE(main->isOpenSurvival());
}

TEST_F(MainTest, StoredSettingsAreAppliedAndNothingStoredIsOverwritten) {
    {
        // An earlier run changed the volumes and unlocked Survival; it never
        // wrote the effect flag.
        Engine::SaveStore earlier(dir);
        earlier.SetFloat("BgmVolume", 0.25f);
        // Zero is a real setting, a muted sound. It must not be taken for a missing value and
        // turned back into the default of 1.0.
        earlier.SetFloat("SeVolume", 0.0f);
        earlier.SetFloat("VoiceVolume", 0.5f);
        earlier.SetBool("isOpenSurvival", true);
    }
    Vornik::Main* main = Start();
    ASSERT_NE(main, nullptr);

    Engine::SaveStore stored(dir);
    EXPECT_FLOAT_EQ(stored.GetFloat("BgmVolume"), 0.25f);
    EXPECT_FLOAT_EQ(stored.GetFloat("SeVolume"), 0.0f);
    EXPECT_FLOAT_EQ(stored.GetFloat("VoiceVolume"), 0.5f);
    EXPECT_TRUE(stored.GetBool("isOpenSurvival"));
    // Asked first because the key was left out above: start-up must have added it, beside the four
    // values it had to leave alone.
    ASSERT_TRUE(stored.HasKey("isPlayedEffectOpenSurvival"));
    EXPECT_FALSE(stored.GetBool("isPlayedEffectOpenSurvival"));

    EXPECT_FLOAT_EQ(Sound()->GetVolume(AudioType::Bgm), 0.25f);
    EXPECT_FLOAT_EQ(Sound()->GetVolume(AudioType::Se), 0.0f);
    EXPECT_FLOAT_EQ(Sound()->GetVolume(AudioType::Voice), 0.5f);
    EXPECT_TRUE(main->isOpenSurvival());
    // Two frames, because the title is not entered until the second one and the probe has no notes
    // before that.
    Frame();
    Frame();
    ASSERT_EQ(MainTestTitleProbe::seen.entries, 1);
    EXPECT_TRUE(MainTestTitleProbe::seen.isOpenSurvival) << "the title offers Survival from its first frame";
}

TEST_F(MainTest, ServicesAreCreatedInOrderAtTheRootAndSurviveSceneLoads) {
    ASSERT_NE(Start(), nullptr);
    std::vector<Engine::GameObject*> roots;
    // The whole list is compared, order included, so a service that is added, dropped or created
    // at another point has to be changed here as well.
    World::Get().RootObjects(World::kPersistentScene, roots);
    std::vector<std::string> names;
    for (Engine::GameObject* o : roots) names.push_back(o->name());
    // The UI manager belongs to the scene and is not among them; the game's
    // leaderboard comes last, so what waits for the online board goes out.
    EXPECT_EQ(names, (std::vector<std::string>{"AssetManager", "GlobalDataManager", "SoundManager", "PrefabManager",
                                                "EffectManager", "GraphicsManager", "Leaderboard"}));
}

TEST_F(MainTest, PacingAndCameraStackAreSetAtCreation) {
    Vornik::Main* main = Start();
    ASSERT_NE(main, nullptr);
    // The fixture started with 1 and -1, so these values can only have been set during start-up.
    EXPECT_EQ(Engine::Application::vSyncCount(), 0);
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);

    Quillmoor::UIManager* ui = Quillmoor::UIManager::instance();
    ASSERT_NE(ui, nullptr);
    Engine::Camera* camera = main->mainCamera();
    ASSERT_NE(camera, nullptr);
    const auto& stack = camera->cameraStack();
    // The size is asserted first, since the lines below index the stack. The background camera has
    // to come before the UI camera.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0].get(), ui->BgCamera());
    EXPECT_EQ(stack[1].get(), ui->uiCamera());
    EXPECT_EQ(ui->BgCamera()->renderType(), Engine::CameraRenderType::Overlay);
    EXPECT_EQ(ui->uiCamera()->renderType(), Engine::CameraRenderType::Overlay);
    EXPECT_EQ(camera->renderType(), Engine::CameraRenderType::Base);

    // Layers share the root canvas's draw list in hierarchy order: the fade
    // covers the screens and the loading indicator shows over the fade.
    auto order = [](Engine::UI::Canvas* c) { return c->transform()->GetSiblingIndex(); };
    // Sibling indices rank objects only among children of one parent, so the order checked below
    // rests on the layers lying under the root canvas.
    EXPECT_EQ(ui->mainCanvas()->transform()->parent(), ui->rootCanvas()->transform());
    EXPECT_FALSE(ui->overlayCanvas()->overrideSorting());
    EXPECT_FALSE(ui->systemMainCanvas()->overrideSorting());
    EXPECT_LT(order(ui->mainCanvas()), order(ui->overlayCanvas()));
    EXPECT_LT(order(ui->overlayCanvas()), order(ui->systemMainCanvas()));
}

TEST_F(MainTest, TheScreenIsBlackWithTheLoadingPanelUntilTheTitleFadesIn) {
    Vornik::Main* main = Start();
    ASSERT_NE(main, nullptr);
    Quillmoor::UIManager* ui = Quillmoor::UIManager::instance();
    Quillmoor::FadePanel* fade = main->fadePanel();
    Vornik::LoadingPanel* loading = main->loadingPanel();
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(fade->transform()->parent(), ui->overlayCanvas()->transform());
    EXPECT_EQ(fade->gameObject()->name(), "FadePanel");
    // The system layer is drawn above the overlay, so the indicator shows
    // through the black.
    EXPECT_EQ(loading->transform()->parent(), ui->systemMainCanvas()->transform());

    // True while the fade is fully opaque black and both it and the loading panel are active along
    // with their parents. It reads the live colour on each call, so it can be asked again after a
    // frame.
    auto covered = [&] {
        const Engine::Color c = fade->image()->color();
        return fade->gameObject()->activeInHierarchy() && c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 1.0f &&
               loading->gameObject()->activeInHierarchy();
    };
    EXPECT_TRUE(covered()) << "at creation";
    Frame();
    EXPECT_TRUE(covered()) << "on the first frame";
    EXPECT_EQ(MainTestTitleProbe::seen.entries, 0);
    // Counted right before the frame that enters the title, so the one extra tween the probe sees
    // was started within that frame.
    const std::size_t tweensBefore = Engine::Tweens::Count();

    Frame();
    // A reference to the probe's static notes and not a copy, so the last check of this test sees
    // entries made in later frames too.
    const auto& seen = MainTestTitleProbe::seen;
    ASSERT_EQ(seen.entries, 1) << "the title is entered on the second frame";
    EXPECT_TRUE(main->IsState<Vornik::MainStateTitle>());
    EXPECT_FALSE(seen.loadingActive) << "the indicator goes before the title comes";
    EXPECT_TRUE(seen.fadeActive);
    EXPECT_EQ(seen.fadeAlpha, 1.0f) << "the fade has not moved yet";
    EXPECT_EQ(seen.tweens, tweensBefore + 1) << "the fade-in was under way when the title was entered";
    EXPECT_FALSE(loading->gameObject()->activeSelf());

    // The first step in which the fade may move: the alpha has to lie strictly between its two
    // ends, so neither a jump to clear nor a standstill passes.
    Frame();
    EXPECT_LT(fade->image()->color().a, 1.0f);
    EXPECT_GT(fade->image()->color().a, 0.0f);
    // With the frame above this makes 31 steps of 1/60 s, about 0.517 s, which is just past the
    // half second the fade takes.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(fade->gameObject()->activeInHierarchy()) << "uncovered after 0.5 s";
    // Some thirty frames later the title must not have been entered a second time.
    EXPECT_EQ(seen.entries, 1);
}

TEST_F(MainTest, DestroyingTheControllerEndsItsStates) {
    Vornik::Main* main = Start();
    ASSERT_NE(main, nullptr);
    // The title has to be entered before its exit can be tested, which takes two frames.
    Frame();
    Frame();
    ASSERT_EQ(MainTestTitleProbe::seen.entries, 1);
    Engine::GameObject* host = main->gameObject();
    Engine::Object::Destroy(host);
    // The exit is looked for after one more step, and by then it must have come exactly once.
    Frame();
    EXPECT_EQ(MainTestTitleProbe::seen.exits, 1);
    // The services live on without the scene's controller.
    EXPECT_NE(Quillmoor::SoundManager::instance(), nullptr);
    EXPECT_NE(Quillmoor::GlobalDataManager::instance(), nullptr);
}

// The program's own scene: it loads cleanly and starts from the title pose.
TEST_F(MainTest, TheGameSceneLoadsWithoutErrorsAndRunsItsStartUp) {
    // Created before the scene is loaded, so that errors logged by the loading itself are caught
    // as well.
    Engine::LogCapture log;
    ASSERT_TRUE(Engine::SceneManager::LoadScene("Main"));
    auto* main = World::Get().FindObjectOfType<Vornik::Main>();
    ASSERT_NE(main, nullptr);
    Engine::Camera* camera = main->mainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->transform()->position(), Engine::Vector3(0.0f, 3.0f, 15.0f));
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 60.0f);
    // The student stands behind the stack root, facing the camera's side.
    ASSERT_NE(main->player(), nullptr);
    EXPECT_EQ(main->player()->transform()->position(), Engine::Vector3(0.0f, 0.0f, -0.55f));
    EXPECT_EQ(main->player()->transform()->forward(), Engine::Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_NE(main->RadialLine(), nullptr);
    EXPECT_NE(main->BonusRadialLine(), nullptr);
    // Two separate objects are needed; without this check, two getters that return the same line
    // would pass.
    EXPECT_NE(main->RadialLine(), main->BonusRadialLine());
    // Loading alone must neither enter a state nor build a mesh. Both are left to the frames that
    // follow.
    EXPECT_EQ(main->CurrentState(), nullptr);
    EXPECT_EQ(main->RadialLine()->mesh(), nullptr);
    Frame();
    // Both speed lines are made ready on the first frame.
    for (Vornik::RadialLine* line : {main->RadialLine(), main->BonusRadialLine()}) {
        // Asserted for each line in turn, since the name below is read through this pointer.
        ASSERT_NE(line->mesh(), nullptr);
        EXPECT_EQ(line->mesh()->name(), "RadialEffectLineMesh");
    }
    // Sixty steps are one second of play, enough to reach the title and to finish the half-second
    // fade, so errors from that stretch are caught too.
    for (int i = 0; i < 60; ++i) Frame();
    // Warnings are let through; an error is what fails the test, and its text is printed.
    for (const auto& e : log.entries()) EXPECT_NE(e.level, Engine::LogLevel::Error) << e.text;
    EXPECT_TRUE(main->IsState<Vornik::MainStateTitle>());
    // The title state placed in the scene is the one entered, not a new one.
    std::vector<Vornik::MainStateTitle*> titles;
    main->gameObject()->GetComponents<Vornik::MainStateTitle>(titles);
    EXPECT_EQ(titles.size(), 1u);
}

}  // namespace

namespace {

// Does not use the MainTest fixture, so it registers the types itself. Run after those tests in
// one program, this is a repeated call, which RegisterAll has to bear.
TEST(GameSetupTest, EveryGameComponentCanBeNamedInContent) {
    Vornik::GameSetup::RegisterAll();
    // These are the short names that content uses. A new component belongs in this list; a name
    // that two namespaces share could not be found this way.
    for (const char* name :
         {"Main", "MainStateTitle", "MainStateTutorial", "MainStatePlaying", "MainStateResult", "Kawara", "KawaraBase",
          "Player", "PlayerIK", "PlayerIdleMotion", "RadialLine", "TitlePanel", "TalkPanel", "PlayingPanel",
          "ShodanGauge", "Roushi", "GetScore", "ResultPanel", "LeaderboardPanel", "Leaderboard", "OptionPanel",
          "CreditPanel", "LoadingPanel", "DialogPanel", "DialogContentsBase",
          // and the framework's and the engine's underneath
          "FadePanel", "UIManager", "ButtonBase", "Camera", "MeshRenderer"})
        EXPECT_NE(Engine::TypeRegistry::Find(name), nullptr) << name;
}

}  // namespace
