#include "gameplay/MainStatePlaying.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "assets/EffectController.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/RunRecorder.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/routine/Routines.h"
#include "engine/routine/WaitForTween.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "gameplay/Kawara.h"
#include "gameplay/KawaraBase.h"
#include "gameplay/KawaraData.h"
#include "gameplay/GameModeRules.h"
#include "gameplay/Player.h"
#include "graphics/RadialLine.h"
#include "screens/MainStateResult.h"
#include "screens/MainStateWatch.h"
#include "screens/MainStateTitle.h"
#include "screens/PlayingPanel.h"
#include "screens/Roushi.h"
#include "screens/ShodanGauge.h"
#include "screens/TalkPanel.h"
#include "services/SoundManager.h"
#include "ui/CanvasType.h"
#include "ui/FadePanel.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"

namespace Vornik {

using Engine::Vector3;
using MessageType = Roushi::MessageType;

namespace {

// The effects' prefab paths are built here (MainStatePlaying::PlayEffect):
// long enough for every one of them from the program's start.
std::string effectPath = [] {
    std::string s;
    s.reserve(128);
    return s;
}();

// Takes `head` by value and appends to that copy: Repeat({1, 1}, 2, 8) gives two red tiles with
// eight blue ones above, ten in all. `count` must not be negative, since the cast would make it
// huge.
std::vector<int> Repeat(std::vector<int> head, int id, int count) {
    head.insert(head.end(), static_cast<std::size_t>(count), id);
    return head;
}

Quillmoor::SoundManager* Sound() { return Quillmoor::SoundManager::instance(); }

void PlaySe(const std::string& name) {
    if (auto* sound = Sound()) sound->PlaySE(name);
}

// A kept string: the pool is asked for a stack all through play.
const std::string kStackPath = "Prefabs/KawaraBase";

// The full gauge is tested first, then the narrow band with both ends included. 0.85 is good,
// while 0.5 and 0.95 are both bad: stopping just past the band is no better than stopping far too
// early.
const char* ShodanResultName(float fill) {
    if (fill >= 1.0f) return "miss";
    if (fill >= 0.8f && fill <= 0.9f) return "good";
    return "bad";
}

}  // namespace

// Each stack has exactly two red tiles, and they lie at the bottom. UpdateChop relies on this when
// it takes n - 2 broken tiles as a success, so a new stack must keep that shape. Ids need not be
// consecutive, but must be unique because the lookup takes the first match.
const std::vector<KawaraSetData> MainStatePlaying::kawaraSetDataArray = [] {
    auto set = [](int id, std::vector<int> ids) {
        KawaraSetData d;
        d.id = id;
        d.kawaraIds = std::move(ids);
        return d;
    };
    return std::vector<KawaraSetData>{
        set(1, Repeat({1, 1}, 2, 8)),
        set(2, Repeat({1, 1}, 2, 6)),
        set(3, Repeat({1, 1}, 2, 4)),
        set(4, {1, 1, 2, 2}),
        set(5, {1, 1, 2}),
        set(10, {1, 1, 2, 2, 2, 2, 3, 2, 2, 2}),
        set(11, {1, 1, 2, 3, 2, 2, 2, 2}),
        set(12, {1, 1, 2, 3, 2, 2, 2, 2, 3, 2}),
        set(13, Repeat({1, 1}, 2, 13)),
        set(14, Repeat({1, 1}, 2, 18)),
    };
}();

// The levels form a chain through nextId, starting at 1, and the last one names itself so that
// play can go on. Each nextId must exist here, or GetCurrentLevelData throws after the bonus.
const std::vector<LevelData> MainStatePlaying::levelDataArray = [] {
    auto level = [](int id, int score, std::vector<int> sets, int clearExp, int nextId, const char* name) {
        LevelData d;
        d.id = id;
        d.score = score;
        d.kawaraSetIds = std::move(sets);
        d.clearExp = clearExp;
        d.nextId = nextId;
        d.levelName = name;
        // Each of the ten yellow tiles is worth the level's whole score, not a share of it: on
        // level 1 a good bonus brings 10 * 1000 = 10000 points, and a bad one, which breaks five
        // tiles, 5000.
        d.yellowKawaraNum = 10;
        d.yellowKawaraScore = score;
        return d;
    };
    return std::vector<LevelData>{
        level(1, 1000, {1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2}, 10, 2, "Game.1st"),
        level(2, 1500, {4, 4, 4, 4, 5, 5, 5, 5, 4, 4, 4, 4, 5, 5, 5, 5}, 15, 3, "Game.2nd"),
        level(3, 2000, {1, 1, 5, 5, 1, 2, 3, 4}, 15, 4, "Game.3rd"),
        level(4, 2500, {10, 2, 11, 3, 10, 5, 1, 11}, 20, 5, "Game.4th"),
        level(5, 3000, {-1}, 25, 5, "Game.Max"),
    };
}();

void MainStatePlaying::DeclareFields(Engine::FieldList<MainStatePlaying>& f) {
    f.Add("_kawaraBaseRoot", &MainStatePlaying::_kawaraBaseRoot)
        .Add("_slashLine", &MainStatePlaying::_slashLine)
        .Add("_invalidateObjects", &MainStatePlaying::_invalidateObjects);
}

MainStatePlaying::MainStatePlaying() {
    _kawaraBases.reserve(64);
    // More than the 32 tiles a stack is meant to hold, so collecting the tiles broken in one frame
    // does not allocate.
    _crashedKawaras.reserve(64);
}

// Null for an id that is not in the table. The -1 for a random stack is not in it either, so
// callers have to handle that value before they ask.
const KawaraSetData* MainStatePlaying::FindKawaraSetData(int id) {
    for (const auto& d : kawaraSetDataArray)
        if (d.id == id) return &d;
    return nullptr;
}

const LevelData* MainStatePlaying::FindLevelData(int id) {
    for (const auto& d : levelDataArray)
        if (d.id == id) return &d;
    return nullptr;
}

int MainStatePlaying::RoundHalfToEven(double value) {
    // The default rounding mode of the floating-point environment is to nearest, ties to even.
    return static_cast<int>(std::nearbyint(value));
}

// The reference leads into the constant level table and stays valid after _level changes. A
// missing level is treated as a programming error and throws, so callers need no null check.
const LevelData& MainStatePlaying::GetCurrentLevelData() const {
    const LevelData* level = FindLevelData(_level);
    if (!level) throw std::logic_error("MainStatePlaying: no level " + std::to_string(_level));
    return *level;
}

// ---- entry and the per-frame dispatch ---------------------------------------

void MainStatePlaying::OnEnter() {
    StateBehavior<Main>::OnEnter();
    _blueKawaraCount = _redKawaraCount = _yellowKawaraCount = _blackKawaraCount = 0;
    _step = Step::CameraIn;
    _level = 1;
    _exp = 0;
    _touchCount = 0;
    _kawaraSetIndex = 0;
    _score = 0.0;
    _currentKawaraBase = nullptr;
    _nextKawaraBase = nullptr;
    _finishedKawaraBase = nullptr;
    _crashedKawaras.clear();
    _talkPanel = nullptr;
    // A game is a recorded run from here to its result: it gets a seed of its
    // own before anything draws a number, so its playback can start here too.
    Engine::RunRecorder::BeginRun(static_cast<int>(_gameMode), _level, Quillmoor::SystemLanguage::Current());

    Main* owner = Owner();
    _player = owner ? owner->player() : nullptr;
    FillPools();
    PreloadSounds();
    // The frames of the routines a game starts in its play (the bonus, the
    // end), made and dropped unstarted: their size classes of the routine
    // pool then hold a block each, and starting them takes it.
    { Engine::Routine bonus = PlayShodanBonusAsync({}), end = EndAsync(); }
    // Read once: the option is set on the title, and reading the save data
    // in a frame of play (each chop vibrates) queried the database.
    _vibrationOn = Main::IsVibrationOn();

    if (auto* ui = Quillmoor::UIManager::instance()) {
        _panel = ui->CreatePanel<PlayingPanel>(Quillmoor::CanvasType::Main);
        if (_panel) {
            _panel->Setup(_gameMode);
            _panel->onClickRetire = [this] { OnClickRetire(); };
        }
    }
    // With the pools and the panel made, everything play shows is loaded:
    // its first drawing is built here, in the frame of the click, not in the
    // frames of the first chop (software GL stalled them 0.1-0.2 s).
    Engine::Renderer::WarmUp();

    if (_slashLine) {
        _slashLine->SetEnabled(false);
        // The swing's own copy of its material, made now rather than on the
        // first swing (which fades its colour).
        if (const auto& material = _slashLine->material()) material->SetColor(material->color());
    }
    if (auto* sound = Sound()) sound->StopBgm(3.0f);

    if (Engine::Camera* camera = owner ? owner->mainCamera() : nullptr) {
        Engine::Transform* t = camera->transform();
        _cameraMoveTween = Engine::DOMove(t, cameraPosition, kCameraInTime)
                               .SetEase(Engine::Ease::InOutQuint)
                               .SetLink(gameObject())
                               .OnComplete([this] {
                                   if (_panel) _panel->PlayInKamae();
                                   if (_player) _player->Kamae([this] {
                                       if (_panel) _panel->PlayOutKamae();
                                   });
                                   HideInvalidateObjects(true);
                                   if (_step == Step::CameraIn) _step = Step::Hajime;
                               });
        _cameraRotateTween = Engine::DOLocalRotate(t, cameraRotateEular, kCameraInTime).SetEase(Engine::Ease::InOutQuint);
        _cameraFovTween = Engine::Tweens::To([camera] { return camera->fieldOfView(); },
                                             [camera](float v) { camera->SetFieldOfView(v); }, cameraFov, kCameraInTime)
                              .SetEase(Engine::Ease::InOutQuint)
                              .SetLink(camera);
    }

    _isStart = false;
    _isUpdateTimer = false;
    _timer = _time = GameModeRules::Of(_gameMode).timeLimit;
}

void MainStatePlaying::Update() {
    RetireFallenParts();
    UpdateClock();
    switch (_step) {
        case Step::CameraIn: break;
        case Step::Hajime:
            PlaySe("ShakuHachi");
            if (auto* sound = Sound()) sound->PlayVoice("3001");
            if (_player) _handUpSequence = _player->HandUp(1.0f);
            _step = Step::Nerai;
            CreateKawaraSet();
            _hajimeDelay = Engine::Tweens::DelayedCall(
                               kHajimeDelay,
                               [this] {
                                   // The game may have been left meanwhile.
                                   if (_step != Step::Nerai) return;
                                   _step = Step::HandUp;
                                   if (_panel) _panel->PlayRoushi(MessageType::TapSurutoHajime);
                               },
                               true)
                               .SetLink(gameObject());
            break;
        case Step::Nerai: break;
        case Step::HandUp: UpdateHandUp(); break;
        case Step::FailedChop: UpdateFailedChop(); break;
        case Step::Chop: UpdateChop(); break;
        case Step::Break: break;
        case Step::End: break;
        case Step::Shodan: break;
    }
}

void MainStatePlaying::UpdateClock() {
    if (!_isStart) return;
    const GameModeRules& rules = GameModeRules::Of(_gameMode);
    bool ranOut = false;
    if (rules.HasClock() && _isUpdateTimer) {
        _timer -= Engine::Time::deltaTime();
        if (_timer <= 0.0f) {
            _timer = 0.0f;
            _isStart = false;
            ranOut = true;
        }
    }
    if (_panel) {
        switch (rules.hud) {
            case GameModeRules::Hud::TimeAndLevel: {
                const LevelData& level = GetCurrentLevelData();
                _panel->SetRemainTime(_timer, _time);
                _panel->SetExp(_exp, level.clearExp);
                _panel->SetLevelText(Quillmoor::TextData::Get(level.levelName));
                break;
            }
            case GameModeRules::Hud::SuccessCount: _panel->SetSurvivalCount(_exp); break;
        }
    }
    if (ranOut) End();
}

// Does nothing while a stack is in the chopping place or none is waiting, so it can be called in
// each frame of HandUp.
void MainStatePlaying::SupplyKawaraBase() {
    if (_currentKawaraBase || !_nextKawaraBase) return;
    _currentKawaraBase = _nextKawaraBase;
    _currentKawaraBase->PlayIn(KawaraBase::moveTime);
    // The slot has to be empty before CreateKawaraSet runs, which refuses to order a stack while
    // one is still waiting.
    _nextKawaraBase = nullptr;
    EmitStack(_currentKawaraBase.get());
    CreateKawaraSet();
}

void MainStatePlaying::UpdateHandUp() {
    SupplyKawaraBase();
    if (!_panel || !_panel->isPointerDown()) return;

    PlaySe("wind-blowing-2");
    if (_player) _player->SetupChop();
    if (_handUpSequence) _handUpSequence.Kill();
    _handUpSequence = Engine::Tween();

    KawaraBase* current = _currentKawaraBase.get();
    if (current && current->IsPlayable()) {
        if (!_isStart) StartGame();
        PlaySwingEffect();
        _chopStartScore = _score;
        _chopTime = 0.0;
        _chopMicroseconds = 0;
        _step = Step::Chop;
        // Released in this very frame: a hold of no time, judged at once. Left
        // to the next frame, the release would be gone and the hand would run
        // on through the whole stack.
        if (_panel->isReleasedAfterPress()) {
            ChopFor(0);
            ReleaseChop();
        }
        return;
    }

    // Pressed while the stack is still sliding in.
    if (current && !current->kawaras().empty()) {
        const int n = static_cast<int>(current->kawaras().size());
        if (_player) _player->SetChopPosition(n - 1, KawaraRootHeight(current), kChopOffsetY);
        PlaySe("Pechin01");
        PlayCrashEffect("Miss", TopKawaraPosition(current));
    } else {
        PlaySe("Pechin01");
    }
    _panel->PlayRoushi(MessageType::Hayasugi);
    _step = Step::FailedChop;
    // A too-early tap is over with its release in the same frame; waiting for
    // another release would swallow the next press.
    if (_panel->isReleasedAfterPress()) UpdateFailedChop();
}

// Holds the game until the finger is lifted, so that one long early press cannot turn into a chop
// when the stack arrives. The stack stays in its slot, and neither score nor _exp changes.
void MainStatePlaying::UpdateFailedChop() {
    if (!_panel || !_panel->isPointerUp()) return;
    _touchCount = 0;
    if (_player) _handUpSequence = _player->HandUp(0.25f);
    _step = Step::HandUp;
}

void MainStatePlaying::FillPools() {
    auto* pool = Quillmoor::PrefabManager::instance();
    if (!pool) return;
    // Stacks and tiles come back to their pools once off the screen; making
    // enough for the stacks out at once here, as the camera moves in, keeps
    // their copying out of the play frames.
    _kawaraBases.reserve(static_cast<std::size_t>(kPooledStacks));
    if (_kawaraBaseRoot) _kawaraBaseRoot->ReserveChildren(static_cast<std::size_t>(kPooledStacks));
    pool->PreInstantiate(kStackPath, kPooledStacks);
    const std::pair<int, int> tiles[] = {{1, 24}, {2, 96}, {3, 16}, {4, 16}};
    for (const auto& [id, count] : tiles)
        if (const KawaraData* data = KawaraData::Find(id)) pool->PreInstantiate(Kawara::GetPath(*data), count);

    // The effects of a chop, made ahead too: a template read on its first use
    // stalls that frame. A long chop starts one of each per broken tile.
    // Effects and their pooled copies hang under this object while they play.
    transform()->ReserveChildren(kEffectsAtOnce);
    pool->PreInstantiate("Prefabs/Effects/CrashParts", 24);
    pool->PreInstantiate("Prefabs/Effects/Miss", 2);
    pool->PreInstantiate("Prefabs/Effects/ShodanBonus", 1);
    std::string path;
    for (const KawaraData& tile : KawaraData::table)
        for (const std::string* name : {&tile.hitEffectSmallName, &tile.hitEffectBigName})
            if (!name->empty()) pool->PreInstantiate(path.assign("Prefabs/Effects/").append(*name), 12);
}

void MainStatePlaying::ReturnStack(KawaraBase* stack) {
    std::erase_if(_kawaraBases, [stack](const Engine::Ref<KawaraBase>& r) { return !r || r.get() == stack; });
    if (auto* pool = Quillmoor::PrefabManager::instance()) pool->PushObject(kStackPath, stack->gameObject());
}

const std::string& MainStatePlaying::BgmName(GameMode mode) {
    // Kept strings: the name is a lookup key, built once per mode (the rows
    // are in the enumeration's order).
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const GameModeRules& rules : GameModeRules::All()) list.emplace_back(rules.bgm);
        return list;
    }();
    return names[static_cast<std::size_t>(GameModeRules::Of(mode).mode)];
}

void MainStatePlaying::PreloadSounds() const {
    auto* sound = Sound();
    if (!sound) return;
    // Everything play may start, decoded before the camera moves in: a sound
    // loaded on its first use stalls that frame (the music for ~90 ms, enough
    // to cut the first hold short).
    sound->Preload(Quillmoor::AudioType::Bgm, BgmName(_gameMode));
    static const char* const effects[] = {"ShakuHachi", "wind-blowing-2", "Pechin01", "Shodan01", "BonusGood", "BonusBad"};
    for (const char* name : effects) sound->Preload(Quillmoor::AudioType::Se, name);
    for (const KawaraData& tile : KawaraData::table)
        for (const std::string& name : tile.crashSeNames) sound->Preload(Quillmoor::AudioType::Se, name);
    sound->Preload(Quillmoor::AudioType::Voice, "3001");
    for (const auto& [type, lines] : Roushi::messageTable)
        for (const Roushi::MessageInfo& line : lines)
            if (line.voiceId != 0) sound->Preload(Quillmoor::AudioType::Voice, std::to_string(line.voiceId));
    // The closing talk, which opens while the game is still on screen.
    sound->Preload(Quillmoor::AudioType::Se, "Paper");
    for (const TalkPanel::MessageInfo& line : TalkPanel::FindTalk(TalkPanel::TalkType::GameEnd).messages)
        if (line.voiceId != 0) sound->Preload(Quillmoor::AudioType::Voice, std::to_string(line.voiceId));
    // Sources for as many sounds at once as a chop with a bonus plays.
    sound->ReserveSources(kEffectSourcesAhead, kVoiceSourcesAhead);
}

void MainStatePlaying::CreateKawaraSet() {
    if (_nextKawaraBase) {
        Engine::Log::Error("tukurenai");
        return;
    }
    auto* pool = Quillmoor::PrefabManager::instance();
    Engine::GameObject* object = pool ? pool->InstantiateOrGetObject(kStackPath, _kawaraBaseRoot.get()) : nullptr;
    KawaraBase* kawaraBase = object ? object->GetComponent<KawaraBase>() : nullptr;
    if (!kawaraBase) {
        Engine::Log::Error("MainStatePlaying: no stack from Prefabs/KawaraBase");
        return;
    }

    const KawaraSetData* data = nullptr;
    const LevelData* levelData = nullptr;
    auto randomSet = [] {
        const int i = Engine::Random::Range(0, static_cast<int>(kawaraSetDataArray.size()));
        return &kawaraSetDataArray[static_cast<std::size_t>(i)];
    };
    if (GameModeRules::Of(_gameMode).stacks == GameModeRules::Stacks::Random) {
        data = randomSet();
    } else {
        levelData = &GetCurrentLevelData();
        const auto& ids = levelData->kawaraSetIds;
        int id = -1;
        if (_kawaraSetIndex < static_cast<int>(ids.size())) {
            id = ids[static_cast<std::size_t>(_kawaraSetIndex)];
        } else {
            id = ids[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(ids.size())))];
        }
        data = id == -1 ? randomSet() : FindKawaraSetData(id);
        ++_kawaraSetIndex;
        if (!data) {
            Engine::Log::Error("MainStatePlaying: no stack {}", id);
            data = randomSet();
        }
    }

    kawaraBase->Setup(*data);
    _kawaraBases.emplace_back(kawaraBase);
    _nextKawaraBase = kawaraBase;
    kawaraBase->PlayInNext(levelData);
}

void MainStatePlaying::StartGame() {
    const GameModeRules& rules = GameModeRules::Of(_gameMode);
    if (auto* sound = Sound()) sound->PlayBGM(BgmName(_gameMode), 0.0f, rules.bgmLoops);
    _isUpdateTimer = rules.HasClock();
    if (_panel) _panel->PlayInGame();
    _isStart = true;
}

// Prepares the next chop. The hand rises in 0.25 seconds here, against a full second at the start
// of the game.
void MainStatePlaying::NextHandUp() {
    _touchCount = 0;
    if (_player) _handUpSequence = _player->HandUp(0.25f);
    _step = Step::HandUp;
}

void MainStatePlaying::OnClickRetire() { End(); }

// ---- the chop ------------------------------------------------------------------

void MainStatePlaying::UpdateChop() {
    if (!_currentKawaraBase) return;
    // The chop's time is summed exactly and rounded once to the tiles' whole
    // microseconds, so a hold of the tiles' written times breaks exactly them.
    _chopTime += static_cast<double>(Engine::Time::deltaTime());
    const std::int64_t reached = Kawara::ToMicroseconds(_chopTime);
    ChopFor(reached - _chopMicroseconds);
    _chopMicroseconds = reached;
    if (!_panel || !_panel->isPointerUp()) return;
    ReleaseChop();
    // Pressed again after that release within this frame: the new press is
    // the next one's, not lost with the frame's flags.
    if (_step == Step::HandUp && _panel->isPointerDown() && !_panel->isReleasedAfterPress()) UpdateHandUp();
}

void MainStatePlaying::ChopFor(std::int64_t microseconds) {
    KawaraBase* current = _currentKawaraBase.get();
    if (!current) return;
    const auto& kawaras = current->kawaras();
    const int n = static_cast<int>(kawaras.size());

    _crashedKawaras.clear();
    double damage = static_cast<double>(microseconds) / Kawara::kMicrosecondsPerSecond;
    while (_touchCount < n && damage > 0.0) {
        Kawara* tile = kawaras[static_cast<std::size_t>(n - 1 - _touchCount)].get();
        if (!tile) break;
        const double excess = tile->Damage(damage);
        if (!tile->IsCrash()) break;
        _crashedKawaras.emplace_back(tile);
        CrashKawara(tile, _touchCount, true);
        ++_touchCount;
        if (_touchCount >= n || excess <= 0.0) break;
        damage = excess;
    }

    for (const auto& ref : _crashedKawaras) {
        const Kawara* tile = ref.get();
        if (!tile) continue;
        const auto& names = tile->data().crashSeNames;
        if (names.empty()) continue;
        const std::size_t pick =
            names.size() == 1 ? 0 : static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(names.size())));
        PlaySe(names[pick]);
    }

    if (_player) _player->SetChopPosition(n - 1 - _touchCount, KawaraRootHeight(current), kChopOffsetY);
}

void MainStatePlaying::ReleaseChop() {
    KawaraBase* current = _currentKawaraBase.get();
    if (!current || !_panel) return;
    const int n = static_cast<int>(current->kawaras().size());
    if (_finishedKawaraBase) {
        _finishedKawaraBase->PlayOutFinish([this](KawaraBase* gone) { ReturnStack(gone); });
        _finishedKawaraBase = nullptr;
    }
    _finishedKawaraBase = current;
    current->PlayOut();
    _currentKawaraBase = nullptr;

    if (_touchCount == 0) {
        PlaySe("Pechin01");
        if (n > 0) PlayCrashEffect("Miss", TopKawaraPosition(current));
    }

    const bool success = _touchCount == n - 2;
    if (success) ++_exp;

    if (Engine::Trace::enabled()) {
        Engine::Trace::Emit("chop", {{"touchCount", _touchCount},
                                     {"tiles", n},
                                     {"success", success},
                                     {"points", _score - _chopStartScore},
                                     {"score", _score},
                                     {"level", _level},
                                     {"exp", _exp}});
    }
    if (success) Vibrate(kChopVibrationStrength, kChopVibrationSeconds);

    const GameModeRules& rules = GameModeRules::Of(_gameMode);
    if (!success && rules.endsOnFailedChop) {
        End();
        return;
    }
    if (rules.stacks == GameModeRules::Stacks::ByLevel && _exp >= GetCurrentLevelData().clearExp) {
        StartShodan();
        return;
    }
    MessageType message;
    // In a game that a failed chop ends, only successes get this far.
    if (_touchCount == 0 && !rules.endsOnFailedChop) message = MessageType::ChikaraKomero;
    else if (success) message = MessageType::Wasshoi;
    else if (_touchCount == n - 3) message = MessageType::MouchoiOsoku;
    else if (_touchCount == n - 1) message = MessageType::MouchoiHayaku;
    else if (_touchCount < n) message = MessageType::Madamada;
    else message = MessageType::Yarisugi;
    _panel->PlayRoushi(message);
    NextHandUp();
}

// Breaks one tile and books it: the count of its type, its points and the display. Chops and the
// bonus both use it; the bonus passes false for `isPlayEffect`, since it breaks many tiles at once
// and shows one effect for them together.
void MainStatePlaying::CrashKawara(Kawara* kawara, int touchIndex, bool isPlayEffect) {
    if (!kawara) return;
    kawara->Crash();
    switch (kawara->data().id) {
        case 1: ++_redKawaraCount; break;
        case 2: ++_blueKawaraCount; break;
        case 3: ++_blackKawaraCount; break;
        case 4: ++_yellowKawaraCount; break;
        default: break;
    }
    // The points may be negative. On level 1 the two red tiles of a stack cost 500 each, so the
    // total can fall.
    _score += kawara->score();

    const Vector3 position = kawara->transform()->position();
    Main* owner = Owner();
    Engine::Camera* camera = owner ? owner->mainCamera() : nullptr;
    if (_panel) {
        _panel->PlayGetScore(kawara->score(), camera ? camera->WorldToScreenPoint(position) : Vector3::zero());
        _panel->ApplyScore(_score);
    }

    if (!isPlayEffect) return;
    if (auto* parts = PlayEffect("CrashParts", position)) parts->SetColor(kawara->data().crashPartsColor);
    // The current slot is still filled at this point, because UpdateChop empties it only after its
    // damage loop.
    const int tiles = _currentKawaraBase ? static_cast<int>(_currentKawaraBase->kawaras().size()) : 0;
    // `touchIndex` counts from the top, so the last three tiles get the big effect: with ten
    // tiles, indices 0 to 6 are small and 7 to 9 big.
    PlayCrashEffect(touchIndex < tiles - 3 ? kawara->data().hitEffectSmallName : kawara->data().hitEffectBigName,
                    position);
    if (RadialLine* line = owner ? owner->RadialLine() : nullptr) {
        line->SetTargetTransform(kawara->transform());
        line->CreateSpikes();
        line->Play(0.3f);
    }
}

Quillmoor::EffectController* MainStatePlaying::PlayEffect(const std::string& effectName, Vector3 pos) {
    auto* effects = Quillmoor::EffectManager::instance();
    if (!effects) return nullptr;
    // A kept buffer: effects start on every chop, and the path is only a lookup key.
    std::string& path = effectPath;
    path.assign("Prefabs/Effects/").append(effectName);
    Quillmoor::EffectController* effect = effects->Create(path, transform());
    if (effect) effect->transform()->SetPosition(pos);
    return effect;
}

void MainStatePlaying::PlayCrashEffect(const std::string& effectName, Vector3 pos) {
    if (auto* effect = PlayEffect(effectName, pos + Vector3(0.0f, 0.0f, 0.15f)))
        effect->transform()->SetLocalScale(Vector3(0.15f, 0.15f, 0.15f));
}

// Shows the slash line at full strength and fades its alpha to 0 in a quarter of a second, after
// which the line is switched off.
void MainStatePlaying::PlaySwingEffect() {
    Engine::MeshRenderer* slash = _slashLine.get();
    if (!slash) return;
    // An older fade must stop first, or its completion would hide the line in the middle of this
    // swing.
    if (_swingTween) _swingTween.Kill();
    slash->SetEnabled(true);
    const auto& material = slash->material();
    if (!material) return;
    material->SetColor(Engine::Color::white());
    // The tween may outlive this call, so its callbacks hold a reference they can test instead of
    // the raw pointer.
    Engine::Ref<Engine::MeshRenderer> ref(slash);
    _swingTween = Engine::Tweens::To([ref] { return ref ? ref->material()->color().a : 0.0f; },
                                     [ref](float a) {
                                         if (!ref) return;
                                         Engine::Color c = ref->material()->color();
                                         c.a = a;
                                         ref->material()->SetColor(c);
                                     },
                                     0.0f, 0.25f)
                      .SetLink(slash->gameObject())
                      .OnComplete([ref] {
                          if (ref) ref->SetEnabled(false);
                      });
}

// ---- the Shodan bonus ------------------------------------------------------------

void MainStatePlaying::StartShodan() {
    if (_panel) _panel->PlayRoushi(MessageType::Shodan);
    if (_player) _handUpSequence = _player->HandUp(0.25f);
    _isUpdateTimer = false;
    if (auto* sound = Sound()) sound->PauseBgm();
    Engine::Routines::Start(this, PlayShodanBonusAsync([this] { EndShodan(); }));
    // Retiring during the bonus would start the ending while the routine is still running, so the
    // button stays off until EndShodan.
    if (_panel) _panel->SetEnableRetireButton(false);
    _step = Step::Shodan;
}

Engine::Routine MainStatePlaying::PlayShodanBonusAsync(std::function<void()> onComplete) {
    PlaySe("Shodan01");
    if (_panel) _panel->PlayInShodanBonus();
    if (_nextKawaraBase) {
        _currentKawaraBase = _nextKawaraBase;
        EmitStack(_currentKawaraBase.get());
        Engine::Tween slide = _currentKawaraBase->PlayIn(KawaraBase::moveTime);
        co_await Engine::WaitForTween(slide);
    }

    if (_finishedKawaraBase) _finishedKawaraBase->CleanupCrushedKawara();
    if (_currentKawaraBase) _currentKawaraBase->SetupShodan(GetCurrentLevelData());
    _nextKawaraBase = nullptr;
    co_await Engine::WaitForSeconds(0.5f);

    // Kept across frames: the HUD and its gauge may go while the bonus runs.
    Engine::Ref<ShodanGauge> gauge = _panel ? _panel->shodanGauge() : nullptr;
    KawaraBase* bonus = _currentKawaraBase.get();
    if (gauge && bonus) {
        co_await Engine::WaitForTween(gauge->PlayIn());
        PlaySe("ShakuHachi");
        if (gauge) gauge->StartGauge([this] { DecideShodanGauge(); });
        while (gauge && !gauge->isCompleteEnd()) {
            if (!gauge->isStop() && _panel && _panel->isPointerDown()) DecideShodanGauge();
            co_await Engine::NextFrame();
        }
    }

    if (_player) _player->SetupChop();
    bonus = _currentKawaraBase.get();
    const int n = bonus ? static_cast<int>(bonus->kawaras().size()) : 0;
    const float fill = gauge ? gauge->fill() : 1.0f;
    const double scoreBefore = _score;
    const float rootY = KawaraRootHeight(bonus);
    Main* owner = Owner();
    const std::string result = ShodanResultName(fill);

    if (result == "miss") {
        PlaySe("Pechin01");
        if (_player) _player->SetChopPosition(n - 1, rootY, kChopOffsetY);
        ShakeCamera(0.05f, 0.05f);
        if (Engine::Trace::enabled())
            Engine::Trace::Emit("shodan", {{"fill", fill}, {"result", result}, {"points", 0.0}});
        co_await Engine::WaitForSeconds(0.5f);
        if (_panel) _panel->PlayRoushi(MessageType::BonusMiss);
        co_await Engine::WaitForSeconds(2.0f);
    } else {
        const bool good = result == "good";
        const int lowest = good ? 0 : n / 2;
        for (int i = n - 1; i >= lowest; --i) CrashKawara(bonus->kawaras()[static_cast<std::size_t>(i)].get(), i, false);
        if (Engine::Trace::enabled())
            Engine::Trace::Emit("shodan", {{"fill", fill}, {"result", result}, {"points", _score - scoreBefore}});
        Vibrate(kBonusVibrationStrength, good ? kBonusVibrationSeconds : kBonusVibrationSeconds / 2.0f);
        RadialLine* line = nullptr;
        Kawara* lineTarget = nullptr;
        if (good) {
            PlaySe("BonusGood");
            PlaySwingEffect();
            if (_player) _player->SetChopPosition(-1, rootY, kChopOffsetY);
            ShakeCamera(0.1f, 0.2f);
            Engine::Time::SetTimeScale(kBonusTimeScale);
            if (_panel) _panel->PlayRoushi(MessageType::BonusGood);
            line = owner ? owner->BonusRadialLine() : nullptr;
            if (n > 0) lineTarget = bonus->kawaras()[0].get();
        } else {
            PlaySe("BonusBad");
            PlaySwingEffect();
            if (_player) _player->SetChopPosition(n - 1 - n / 2, rootY, kChopOffsetY);
            Engine::Time::SetTimeScale(kBonusTimeScale);
            ShakeCamera(0.05f, 0.1f);
            if (_panel) _panel->PlayRoushi(MessageType::BonusBad);
            line = owner ? owner->RadialLine() : nullptr;
            if (n / 2 - 1 >= 0) lineTarget = bonus->kawaras()[static_cast<std::size_t>(n / 2 - 1)].get();
        }
        if (line && lineTarget) {
            line->SetTargetTransform(lineTarget->transform());
            line->CreateSpikes();
            line->Play(0.5f);
        }
        co_await Engine::WaitForSeconds(0.5f);
        Engine::Time::SetTimeScale(1.0f);
    }

    CreateKawaraSet();
    if (_panel) co_await Engine::WaitForTween(_panel->PlayOutShodanBonus());

    if (_finishedKawaraBase) {
        _finishedKawaraBase->PlayOutFinish([this](KawaraBase* gone) { ReturnStack(gone); });
        _finishedKawaraBase = nullptr;
    }
    _finishedKawaraBase = _currentKawaraBase;
    if (_finishedKawaraBase) _finishedKawaraBase->PlayOut();
    _currentKawaraBase = nullptr;
    if (onComplete) onComplete();
}

// Stopping the gauge fixes the fill that the routine reads afterwards to find the result.
void MainStatePlaying::DecideShodanGauge() {
    PlaySe("Shodan01");
    if (ShodanGauge* gauge = _panel ? _panel->shodanGauge() : nullptr) gauge->Stop();
}

void MainStatePlaying::EndShodan() {
    if (_panel) _panel->SetEnableRetireButton(true);
    _exp = 0;
    _isUpdateTimer = GameModeRules::Of(_gameMode).HasClock();
    _kawaraSetIndex = 0;
    _level = GetCurrentLevelData().nextId;
    _touchCount = 0;
    if (_player) _handUpSequence = _player->HandUp(0.25f);
    _step = Step::HandUp;
    if (auto* sound = Sound()) sound->ResumeBgm();
}

// ---- the end of a game -------------------------------------------------------------

void MainStatePlaying::End() {
    if (_step == Step::End) return;
    _step = Step::End;
    Engine::Routines::Start(this, EndAsync());
}

Engine::Routine MainStatePlaying::EndAsync() {
    _isUpdateTimer = false;
    if (_panel) {
        _panel->PlayRoushi(MessageType::Sokomade);
        co_await Engine::WaitForTween(_panel->PlayOutGame());
    }
    auto* ui = Quillmoor::UIManager::instance();
    _talkPanel = ui ? ui->CreatePanel<TalkPanel>(Quillmoor::CanvasType::Main) : nullptr;
    if (!_talkPanel) {
        OnTalkComplete();
        co_return;
    }
    _talkPanel->Setup();
    _talkPanel->onComplete = [this] { OnTalkComplete(); };
    // The talk brings its own master: two on screen would talk over each other.
    if (Roushi* roushi = _panel ? _panel->roushi() : nullptr) roushi->Hide();
    _talkPanel->PlayIn(TalkPanel::TalkType::GameEnd);
}

void MainStatePlaying::OnTalkComplete() {
    if (_step != Step::End) return;
    if (TalkPanel* talk = _talkPanel.get()) {
        // A second completion of the same talk must not fade twice.
        talk->onComplete = nullptr;
        if (auto* ui = Quillmoor::UIManager::instance()) ui->DestroyPanel(talk);
    }
    _talkPanel = nullptr;
    if (auto* sound = Sound()) sound->StopBgm(1.0f);
    Main* owner = Owner();
    Quillmoor::FadePanel* fade = owner ? owner->fadePanel() : nullptr;
    if (fade) _endFadeTween = fade->FadeOut(1.0f, Engine::Color::white(), [this] { GoToResult(); });
    else GoToResult();
}

int MainStatePlaying::ResultScore() const {
    switch (GameModeRules::Of(_gameMode).score) {
        case GameModeRules::Score::Successes: return _exp;
        case GameModeRules::Score::Points: return RoundHalfToEven(_score);
    }
    return 0;
}

void MainStatePlaying::GoToResult() {
    Main* owner = Owner();
    if (!owner || !owner->IsState<MainStatePlaying>()) return;
    const GameMode mode = _gameMode;
    const int score = ResultScore();
    const int blue = _blueKawaraCount, red = _redKawaraCount, black = _blackKawaraCount, yellow = _yellowKawaraCount;
    // Called by the fade as it completes: nothing is left to kill.
    _endFadeTween = Engine::Tween();
    if (_watched) {
        MainStateWatch::RunEnded(owner, mode, score, blue, red, black, yellow);
        return;
    }
    Engine::RunRecorder::EndRun(score);
    owner->SetState<MainStateResult>([=](MainStateResult* result) {
        result->SetGameMode(mode);
        result->SetScore(score);
        result->SetBlueKawaraCount(blue);
        result->SetRedKawaraCount(red);
        result->SetBlackKawaraCount(black);
        result->SetYellowKawaraCount(yellow);
    });
}

void MainStatePlaying::OnExit() {
    for (auto& ref : _kawaraBases) {
        if (KawaraBase* kawaraBase = ref.get()) {
            kawaraBase->Cleanup();
            Engine::Object::Destroy(kawaraBase->gameObject());
        }
    }
    _kawaraBases.clear();
    // Stacks made ahead and not used go too: every stack belongs to one game.
    if (auto* pool = Quillmoor::PrefabManager::instance()) pool->DestroyPooled(kStackPath);
    _currentKawaraBase = nullptr;
    _nextKawaraBase = nullptr;
    _finishedKawaraBase = nullptr;
    _crashedKawaras.clear();
    if (_panel) {
        if (auto* ui = Quillmoor::UIManager::instance()) ui->DestroyPanel(_panel.get());
        _panel = nullptr;
    }
    HideInvalidateObjects(false);

    // Nothing of this game may fire into the next one: its timers, and its
    // routines (a bonus, the end), which a game left in the middle of its play
    // would otherwise carry on.
    for (Engine::Tween* t : {&_cameraMoveTween, &_cameraRotateTween, &_cameraFovTween, &_hajimeDelay, &_handUpSequence,
                             &_swingTween, &_endFadeTween}) {
        if (*t) t->Kill();
        *t = Engine::Tween();
    }
    Engine::Routines::StopAll(this);
    Engine::Time::SetTimeScale(1.0f);
    _watched = false;
    StateBehavior<Main>::OnExit();
}

void MainStatePlaying::Abandon() {
    Main* owner = Owner();
    if (!owner || !owner->IsState<MainStatePlaying>()) return;
    // The bonus and the end of a game are routines of this state, and the
    // bonus runs in slow motion: none of it may reach the title.
    Engine::Routines::StopAll(this);
    Engine::Time::SetTimeScale(1.0f);
    _isStart = false;
    _isUpdateTimer = false;
    _step = Step::End;
    if (TalkPanel* talk = _talkPanel.get()) {
        talk->onComplete = nullptr;
        if (auto* ui = Quillmoor::UIManager::instance()) ui->DestroyPanel(talk);
    }
    _talkPanel = nullptr;
    if (auto* sound = Sound()) sound->StopVoiceAll();
    owner->SetState<MainStateTitle>();
    if (Quillmoor::FadePanel* fade = owner->fadePanel()) {
        fade->FadeOut(0.0f, Engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        fade->FadeIn(0.5f, Engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    }
}

// ---- helpers ---------------------------------------------------------------------------

void MainStatePlaying::HideInvalidateObjects(bool hide) {
    for (auto& ref : _invalidateObjects)
        if (Engine::GameObject* o = ref.get()) o->SetActive(!hide);
}

void MainStatePlaying::Vibrate(float strength, float seconds) const {
    // A watched game is someone else's: the viewer's phone only shows it.
    if (_vibrationOn && !_watched) Engine::Haptics::Rumble(strength, seconds);
}

void MainStatePlaying::ShakeCamera(float duration, float strength) {
    strength = std::min(strength, kMaxCameraShake);
    Main* owner = Owner();
    Engine::Camera* camera = owner ? owner->mainCamera() : nullptr;
    if (!camera) return;
    Engine::DOShakePosition(camera->transform(), duration, Vector3(0.0f, strength, 0.0f), 150, 0.0f, false, true)
        .SetEase(Engine::Ease::Linear);
}

void MainStatePlaying::RetireFallenParts() {
    // From the end of the approach on the camera stands at its place of play
    // and moves only by shakes.
    if (_step == Step::CameraIn) return;
    Main* owner = Owner();
    Engine::Camera* camera = owner ? owner->mainCamera() : nullptr;
    if (!camera || camera->orthographic()) return;
    Engine::Transform* eye = camera->transform();
    // The lower plane of the view frustum. The field of view is vertical, so
    // the plane is the same for a window of any shape (a window made wider
    // later shows no more below).
    const float half = camera->fieldOfView() * 0.5f * Engine::Mathf::Deg2Rad;
    FallenPartView view;
    view.eye = eye->position();
    view.inward = eye->rotation() * Vector3(0.0f, std::cos(half), std::sin(half));
    // Where the camera is in its shake now and where it may be later.
    view.cameraMargin = 2.0f * kMaxCameraShake;
    for (const auto& ref : _kawaraBases) {
        KawaraBase* stack = ref.get();
        if (!stack || !stack->gameObject()->activeInHierarchy()) continue;
        // A stack slides only on towards its exit, carrying its halves.
        Engine::Transform* t = stack->transform();
        const Vector3 exit(KawaraBase::exitX, 0.0f, 0.0f);
        view.slideLeft = (t->parent() ? t->parent()->TransformPoint(exit) : exit) - t->position();
        for (const auto& kawara : stack->kawaras())
            if (kawara && kawara->IsCrash()) kawara->RetireFallenParts(view);
    }
}

// Uses the height of the tile root where the stack has one, otherwise that of the stack itself,
// and 0 without a stack.
float MainStatePlaying::KawaraRootHeight(const KawaraBase* kawaraBase) const {
    if (!kawaraBase) return 0.0f;
    Engine::Transform* root = kawaraBase->kawaraRoot();
    return root ? root->position().y : kawaraBase->transform()->position().y;
}

// The last tile in the vector is the top one. With no stack or no tiles the result is the origin,
// so a caller for whom that matters checks first.
Vector3 MainStatePlaying::TopKawaraPosition(const KawaraBase* kawaraBase) const {
    if (!kawaraBase || kawaraBase->kawaras().empty()) return Vector3::zero();
    const Kawara* top = kawaraBase->kawaras().back().get();
    return top ? top->transform()->position() : Vector3::zero();
}

void MainStatePlaying::EmitStack(const KawaraBase* kawaraBase) const {
    if (!Engine::Trace::enabled() || !kawaraBase) return;
    Engine::Trace::Emit("stack", {{"id", kawaraBase->data().id}, {"kawaraIds", kawaraBase->data().kawaraIds}});
}

}  // namespace Vornik
