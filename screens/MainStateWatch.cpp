#include "screens/MainStateWatch.h"

#include <random>

#include <nlohmann/json.hpp>
#include <span>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/RunRecording.h"
#include "engine/math/Color.h"
#include "engine/platform/Application.h"
#include "engine/platform/RunWatchBackend.h"
#include "engine/render/Camera.h"
#include "gameplay/MainStatePlaying.h"
#include "gameplay/Player.h"
#include "screens/MainStateResult.h"
#include "screens/MainStateTitle.h"
#include "screens/WatchPanel.h"
#include "ui/CanvasType.h"
#include "ui/FadePanel.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"

namespace Vornik {

namespace {

// The frames before play begins are as long as a verifier's.
constexpr float kBootDelta = 1.0f / 60.0f;
constexpr float kEndFadeInDuration = 1.0f;

bool gWatching = false;

// What the watch screen does, for scripts and tests: "open", "refused" (with the
// message's key), "ended" and "closed" (with the recorded frames played).
void EmitWatch(const char* action, const nlohmann::json& fields = nlohmann::json::object()) {
    if (!Engine::Trace::enabled()) return;
    nlohmann::json j = fields;
    j["action"] = action;
    Engine::Trace::Emit("watch", std::move(j));
}

bool KnownMode(int mode) {
    return mode == static_cast<int>(GameMode::Choiwari) || mode == static_cast<int>(GameMode::TimeAttack) ||
           mode == static_cast<int>(GameMode::Survival);
}

// The dojo as the title and the result show it.
void ShowDojo(Main* owner) {
    if (!owner) return;
    if (Engine::Camera* camera = owner->mainCamera()) {
        camera->transform()->SetPosition({0.0f, 3.0f, 15.0f});
        camera->transform()->SetEulerAngles({0.0f, 180.0f, 0.0f});
        camera->SetFieldOfView(60.0f);
    }
    if (Player* player = owner->player()) player->Idle();
}

}  // namespace

struct MainStateWatch::Session {
    std::string bytes;
    Engine::RunRecording run;
    std::string playerName;
    double score = 0.0;
    std::function<void()> onClosed;

    Engine::RunWatchBackend* watch = nullptr;
    std::size_t framesPlayed = 0;
    int enterHook = 0;
    int checkHook = 0;
    std::int64_t enterFrame = 0;
    // The viewer's own random generator, given back when the watched game ends,
    // so that watching leaves the viewer's session as it was.
    std::mt19937 random;
    bool randomSaved = false;

    bool ended = false;
    GameMode endMode{};
    int endScore = 0, blue = 0, red = 0, black = 0, yellow = 0;
};

MainStateWatch::MainStateWatch() = default;
MainStateWatch::~MainStateWatch() = default;

bool MainStateWatch::watching() { return gWatching; }

std::size_t MainStateWatch::framesPlayed() const {
    if (!_session) return 0;
    return _session->watch ? _session->watch->framesPlayed() : _session->framesPlayed;
}

void MainStateWatch::Open(std::string run, std::string playerName, double score, std::function<void()> onClosed) {
    Main* main = Engine::World::Get().FindObjectOfType<Main>();
    if (!main || !main->CurrentState()) {
        Engine::Log::Error("A run can only be watched once the game is running");
        if (onClosed) onClosed();
        return;
    }
    if (auto* current = main->GetComponent<MainStateWatch>(); current && current->_phase != Phase::Idle)
        current->Close();
    main->SetState<MainStateWatch>([&](MainStateWatch* state) {
        state->_session = std::make_unique<Session>();
        state->_session->bytes = std::move(run);
        state->_session->playerName = std::move(playerName);
        state->_session->score = score;
        state->_session->onClosed = std::move(onClosed);
        state->_phase = Phase::Starting;
        state->_messageKey.clear();
    });
}

void MainStateWatch::RunEnded(Main* owner, GameMode mode, int score, int blue, int red, int black, int yellow) {
    if (!owner) return;
    owner->SetState<MainStateWatch>([=](MainStateWatch* state) {
        if (!state->_session) return;
        Session& s = *state->_session;
        s.ended = true;
        s.endMode = mode;
        s.endScore = score;
        s.blue = blue;
        s.red = red;
        s.black = black;
        s.yellow = yellow;
    });
}

void MainStateWatch::OnEnter() {
    StateBehavior<Main>::OnEnter();
    switch (_phase) {
        case Phase::Starting: Begin(); break;
        case Phase::Watching:
            if (_session && _session->ended) ShowEnd();
            else Fail("Watch.Unavailable");
            break;
        case Phase::Failed:
        case Phase::Ended: break;
        case Phase::Idle:
            // Entered without a run to show.
            _session = std::make_unique<Session>();
            Fail("Watch.Malformed");
            break;
    }
}

void MainStateWatch::OnExit() {
    // Into the watched game: the overlay stays over it.
    if (_phase == Phase::Watching) {
        StateBehavior<Main>::OnExit();
        return;
    }
    if (_phase != Phase::Idle) {
        // Left some other way than Close: the same clean end.
        StopWatching();
        EmitWatch("closed", {{"frames", _session ? _session->framesPlayed : 0}});
        _phase = Phase::Idle;
        auto onClosed = _session ? std::move(_session->onClosed) : nullptr;
        _session.reset();
        if (onClosed) onClosed();
    }
    if (WatchPanel* panel = _panel.get())
        if (auto* ui = Quillmoor::UIManager::instance()) ui->DestroyPanel(panel);
    _panel = nullptr;
    StateBehavior<Main>::OnExit();
}

void MainStateWatch::OnDestroy() {
    StopWatching();
    _session.reset();
    StateBehavior<Main>::OnDestroy();
}

void MainStateWatch::Begin() {
    Main* owner = Owner();
    Session& s = *_session;
    EmitWatch("open", {{"name", s.playerName}, {"score", s.score}, {"bytes", s.bytes.size()}});
    ShowDojo(owner);
    if (Quillmoor::FadePanel* fade = owner ? owner->fadePanel() : nullptr)
        fade->FadeIn(0.0f, Engine::Color::white());
    auto* ui = Quillmoor::UIManager::instance();
    if (!_panel && ui) _panel = ui->CreatePanel<WatchPanel>(Quillmoor::CanvasType::System);
    if (WatchPanel* panel = _panel.get()) {
        Engine::Ref<MainStateWatch> self(this);
        panel->onClickClose = [self] {
            if (MainStateWatch* state = self.get()) state->Close();
        };
        panel->Setup(s.playerName, s.score, false);
        panel->HideMessage();
    }

    Engine::RunRecording::Limits limits;
    limits.maxCompressedBytes = kMaxRunBytes;
    limits.maxRawBytes = kMaxBodyBytes;
    limits.maxFrames = kMaxFrames;
    try {
        s.run = Engine::RunRecording::Decode(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.bytes.data()), s.bytes.size()),
            limits);
    } catch (const Engine::RunRecording::Error& e) {
        Engine::Log::Warning("The run cannot be watched: {}", e.what());
        Fail(e.problem() == Engine::RunRecording::Problem::WrongVersion ? "Watch.WrongVersion"
                                                                         : "Watch.Malformed");
        return;
    }
    if (!KnownMode(s.run.mode) || s.run.startStage > static_cast<std::uint8_t>(Engine::FrameStage::Destroy) ||
        !s.run.hasResult || s.run.frames.empty()) {
        Engine::Log::Warning("The run cannot be watched: its mode, start or end is not one this game plays");
        Fail("Watch.Malformed");
        return;
    }
    if (WatchPanel* panel = _panel.get())
        panel->Setup(s.playerName, s.score, s.run.mode == static_cast<std::uint8_t>(GameMode::Survival));

    Engine::Application* app = Engine::Application::current();
    if (!app) {
        Engine::Log::Error("The run cannot be watched: no application runs the frames");
        Fail("Watch.Unavailable");
        return;
    }
    s.random = Engine::Random::state();
    s.randomSaved = true;
    s.watch = Engine::RunWatchBackend::Install(*app, s.run, kBootDelta);
    if (WatchPanel* panel = _panel.get()) panel->SetViewerInput(&s.watch->viewerPointers(), &s.watch->viewerKeys());
    // The watched game takes the run's seed and records nothing of its own;
    // a game of the viewer's that was still being recorded is not theirs to finish.
    Engine::RunRecorder::AbandonRun();
    Engine::RunRecorder::SetPlayback(&s.run);
    s.watch->QueueHeldInput();
    gWatching = true;

    // As a verifier plays it: the next frame holds what was held, the one
    // after enters play in the recorded stage.
    s.enterFrame = static_cast<std::int64_t>(Engine::Time::frameCount()) + 2;
    Engine::Ref<MainStateWatch> self(this);
    Engine::World& world = Engine::World::Get();
    s.enterHook = world.AddStageHook(static_cast<Engine::FrameStage>(s.run.startStage), [self] {
        if (MainStateWatch* state = self.get()) state->EnterPlay();
    });
    s.checkHook = world.AddStageHook(Engine::FrameStage::Destroy, [self] {
        if (MainStateWatch* state = self.get()) state->CheckProgress();
    });
}

void MainStateWatch::EnterPlay() {
    if (_phase != Phase::Starting || !_session) return;
    Session& s = *_session;
    if (static_cast<std::int64_t>(Engine::Time::frameCount()) < s.enterFrame) return;
    Engine::World::Get().RemoveStageHook(s.enterHook);
    s.enterHook = 0;
    Main* owner = Owner();
    if (!owner) return;
    _phase = Phase::Watching;
    const GameMode mode = static_cast<GameMode>(s.run.mode);
    owner->SetState<MainStatePlaying>([mode](MainStatePlaying* next) {
        next->SetGameMode(mode);
        next->SetWatched(true);
    });
    if (!Engine::RunRecorder::playbackBeganAsRecorded()) {
        Engine::Log::Warning("The run cannot be watched: it begins at another level than this game does");
        Fail("Watch.Unavailable");
    }
}

void MainStateWatch::CheckProgress() {
    if (_phase != Phase::Watching || !_session || !_session->watch) return;
    // Every recorded frame is played and the game did not reach its result:
    // this build plays the run differently.
    if (_session->watch->finished() && !_session->ended) {
        Engine::Log::Warning("The watched run ended before its game's result");
        Fail("Watch.Unavailable");
    }
    // The watched game went elsewhere than to its result (its recorded player
    // paused and left it): there is nothing more of it to show.
    Main* owner = Owner();
    if (_phase == Phase::Watching && owner && !owner->IsState<MainStatePlaying>()) {
        Engine::Log::Warning("The watched game was left before its result");
        Fail("Watch.Unavailable");
    }
}

void MainStateWatch::ShowEnd() {
    Session& s = *_session;
    _phase = Phase::Ended;
    StopWatching();
    MainStateResult::EmitResultTrace(s.endMode, s.endScore, s.blue, s.red, s.black, s.yellow);
    EmitWatch("ended", {{"frames", s.framesPlayed}});
    Main* owner = Owner();
    ShowDojo(owner);
    if (Quillmoor::FadePanel* fade = owner ? owner->fadePanel() : nullptr)
        fade->FadeIn(kEndFadeInDuration, Engine::Color::white());
    ShowMessage("Watch.Ended");
}

void MainStateWatch::Fail(const char* messageKey) {
    _phase = Phase::Failed;
    StopWatching();
    EmitWatch("refused", {{"message", messageKey}, {"frames", _session ? _session->framesPlayed : 0}});
    if (!_panel)
        if (auto* ui = Quillmoor::UIManager::instance())
            _panel = ui->CreatePanel<WatchPanel>(Quillmoor::CanvasType::System);
    if (WatchPanel* panel = _panel.get()) {
        Engine::Ref<MainStateWatch> self(this);
        panel->onClickClose = [self] {
            if (MainStateWatch* state = self.get()) state->Close();
        };
        if (_session) panel->Setup(_session->playerName, _session->score, false);
    }
    ShowMessage(messageKey);
    // From inside the watched game: out of it, to this state, which shows why.
    Main* owner = Owner();
    if (owner && !owner->IsState<MainStateWatch>()) {
        owner->SetState<MainStateWatch>();
        if (Quillmoor::FadePanel* fade = owner->fadePanel()) fade->FadeIn(0.0f, Engine::Color::white());
        ShowDojo(owner);
    }
}

void MainStateWatch::ShowMessage(const char* key) {
    _messageKey = key;
    if (WatchPanel* panel = _panel.get()) panel->ShowMessage(Quillmoor::TextData::Get(key));
}

void MainStateWatch::StopWatching() {
    if (!_session) return;
    Session& s = *_session;
    Engine::World& world = Engine::World::Get();
    if (s.enterHook) world.RemoveStageHook(s.enterHook);
    if (s.checkHook) world.RemoveStageHook(s.checkHook);
    s.enterHook = s.checkHook = 0;
    if (s.watch) {
        if (WatchPanel* panel = _panel.get()) panel->SetViewerInput(nullptr, nullptr);
        // The application owns the watch backend: when it has gone (the
        // program is closing) the backend went with it.
        Engine::Application* app = Engine::Application::current();
        if (app && &app->backend() == static_cast<Engine::FrameBackend*>(s.watch)) {
            s.framesPlayed = s.watch->framesPlayed();
            Engine::RunWatchBackend::Uninstall(*app);
        }
        s.watch = nullptr;
        Engine::RunRecorder::SetPlayback(nullptr);
        // A close in the middle of a bonus must not leave the slow motion.
        Engine::Time::SetTimeScale(1.0f);
    }
    if (s.randomSaved) {
        Engine::Random::SetState(s.random);
        s.randomSaved = false;
    }
    gWatching = false;
}

void MainStateWatch::Close() {
    if (_phase == Phase::Idle) return;
    StopWatching();
    EmitWatch("closed", {{"frames", _session ? _session->framesPlayed : 0}});
    _phase = Phase::Idle;
    auto onClosed = _session ? std::move(_session->onClosed) : nullptr;
    Main* owner = Owner();
    if (owner) {
        // The watched game, if it is still on, exits here: its stacks, tiles,
        // tweens and routines go with it.
        owner->SetState<MainStateTitle>();
        if (Quillmoor::FadePanel* fade = owner->fadePanel()) fade->FadeIn(0.0f, Engine::Color::white());
    }
    if (WatchPanel* panel = _panel.get())
        if (auto* ui = Quillmoor::UIManager::instance()) ui->DestroyPanel(panel);
    _panel = nullptr;
    _session.reset();
    if (onClosed) onClosed();
}

}  // namespace Vornik
