#include "gameplay/KawaraBase.h"

#include <algorithm>

#include "assets/AssetManager.h"
#include "assets/EffectManager.h"
#include "assets/PrefabManager.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/tween/TransformTweens.h"

namespace Vornik {

namespace {

// Made with the program, not on the first bonus of a game.
const std::string kBonusPath = "Prefabs/Effects/ShodanBonus";

// The tiles' prefab paths are built here: long enough for every one of them
// from the program's start, so no stack of play grows it.
std::string tilePath = [] {
    std::string s;
    s.reserve(128);
    return s;
}();

}  // namespace

void KawaraBase::DeclareFields(Engine::FieldList<KawaraBase>& f) {
    f.Add("_kawaraRoot", &KawaraBase::_kawaraRoot)
        .Add("_kawaras", &KawaraBase::_kawaras)
        .Add("_isPlayable", &KawaraBase::_isPlayable)
        .Add("_data", &KawaraBase::_data);
}

KawaraBase::KawaraBase() { _kawaras.reserve(kMaxTiles); }

void KawaraBase::Awake() {
    BehaviourBase::Awake();
    // Room for the largest stack, made when the copy is: a stack made ahead
    // of play then takes its description and tiles without growing.
    _data.kawaraIds.reserve(kMaxTiles);
    if (_kawaraRoot) _kawaraRoot->ReserveChildren(kMaxTiles);
}

void KawaraBase::Setup(const KawaraSetData& data) {
    _data = data;
    _isPlayable = false;
}

void KawaraBase::CreateKawara(const KawaraData& data) {
    // Built in a kept buffer: a stack builds its tiles all through play, and
    // the path is only a lookup key.
    std::string& path = tilePath;
    path.assign("Prefabs/").append(data.prefabName);
    Quillmoor::AssetManager* assets = Quillmoor::AssetManager::instance();
    auto request = assets ? assets->Load<Engine::GameObject>(path) : nullptr;
    Engine::GameObject* source = request ? request->Get().get() : nullptr;
    Quillmoor::PrefabManager* pool = Quillmoor::PrefabManager::instance();
    if (!source || !pool) {
        Engine::Log::Error("Load Failed! path = " + path);
        return;
    }
    Engine::GameObject* instance = pool->InstantiateOrGetObject(source, _kawaraRoot);
    auto* kawara = instance ? instance->GetComponent<Kawara>() : nullptr;
    if (!kawara) {
        Engine::Log::Error("Not Found Kawara! : " + path);
        if (instance) pool->PushObject(source, instance);
        return;
    }
    kawara->Setup(source, data, static_cast<int>(_kawaras.size()));
    _kawaras.emplace_back(kawara);
}

Engine::Tween KawaraBase::SlideTo(float x, float duration) {
    // A slide that is still under way finishes first (its completion may
    // build the tiles or make the stack playable), so two slides never fight
    // over the position.
    if (_moveTween.IsActive()) _moveTween.Complete();
    _moveTween = Engine::DOLocalMove(transform(), Engine::Vector3(x, 0.0f, 0.0f), duration)
                     .SetEase(Engine::Ease::OutQuad);
    return _moveTween;
}

void KawaraBase::PlayInNext(const LevelData* levelData) {
    // Only the level's points are needed when the tiles are built; a copy of
    // the whole level would allocate for every new stack.
    if (levelData)
        _pendingLevelScore = levelData->score;
    else
        _pendingLevelScore.reset();
    if (_moveTween.IsActive()) _moveTween.Complete();
    transform()->SetLocalPosition(Engine::Vector3(entryX, 0.0f, 0.0f));
    SlideTo(waitingX, moveTime).OnComplete([this] { BuildKawaras(); });
}

void KawaraBase::BuildKawaras() {
    for (int id : _data.kawaraIds) {
        if (const KawaraData* type = KawaraData::Find(id))
            CreateKawara(*type);
        else
            Engine::Log::Error("Not Found KawaraData! id = " + std::to_string(id));
    }
    if (!_pendingLevelScore) return;  // Survival: every tile is worth 0
    const int levelScore = *_pendingLevelScore;

    // Halves from the bottom up; the top tile takes what is left, so the good
    // tiles together carry exactly the level's points.
    double remaining = levelScore;
    const std::size_t count = _kawaras.size();
    for (std::size_t i = 0; i < count; ++i) {
        Kawara* kawara = _kawaras[i];
        if (!kawara || !kawara->data().isGood) continue;
        if (i == count - 1) {
            kawara->SetScore(remaining);
            break;
        }
        kawara->SetScore(remaining * 0.5);
        remaining *= 0.5;
    }
    const auto notGood = std::count_if(_kawaras.begin(), _kawaras.end(),
                                       [](const Engine::Ref<Kawara>& k) { return k && !k->data().isGood; });
    if (notGood == 0) return;
    const double penalty = -static_cast<double>(levelScore) / static_cast<double>(notGood);
    for (const auto& kawara : _kawaras)
        if (kawara && !kawara->data().isGood) kawara->SetScore(penalty);
}

Engine::Tween KawaraBase::PlayIn(float time, std::function<void()> onComplete) {
    // Before the new callback is stored, so an earlier arrival cannot call it.
    if (_moveTween.IsActive()) _moveTween.Complete();
    _onPlayIn = std::move(onComplete);
    transform()->SetLocalPosition(Engine::Vector3(waitingX, 0.0f, 0.0f));
    return SlideTo(chopX, time).OnComplete([this] {
        _isPlayable = true;
        if (_onPlayIn) {
            // Taken out first: the callback may start the next slide.
            auto callback = std::move(_onPlayIn);
            _onPlayIn = nullptr;
            callback();
        }
    });
}

void KawaraBase::PlayOut() { SlideTo(finishedX, moveTime); }

void KawaraBase::PlayOutFinish(std::function<void(KawaraBase*)> onGone) {
    _onGone = std::move(onGone);
    SlideTo(exitX, moveTime).OnComplete([this] {
        // Off the screen nothing of it is seen again: every tile goes back,
        // intact ones too, so a long game does not keep one stack per set.
        Cleanup();
        gameObject()->SetActive(false);
        if (_onGone) {
            auto gone = std::move(_onGone);
            _onGone = nullptr;
            gone(this);
        }
    });
}

void KawaraBase::CleanupCrushedKawara() {
    std::erase_if(_kawaras, [](const Engine::Ref<Kawara>& kawara) {
        if (!kawara) return true;
        if (!kawara->IsCrash()) return false;
        kawara->End();
        return true;
    });
}

void KawaraBase::Cleanup() {
    for (const auto& kawara : _kawaras)
        if (kawara) kawara->End();
    _kawaras.clear();
}

void KawaraBase::SetupShodan(const LevelData& levelData) {
    Cleanup();
    if (Quillmoor::EffectManager* effects = Quillmoor::EffectManager::instance()) {
        if (Quillmoor::EffectController* effect = effects->Create(kBonusPath, nullptr))
            effect->transform()->SetPosition(Engine::Vector3::zero());
    }
    if (const KawaraData* yellow = KawaraData::Find(4))
        for (int i = 0; i < levelData.yellowKawaraNum; ++i) CreateKawara(*yellow);
    for (const auto& kawara : _kawaras)
        if (kawara) kawara->SetScore(levelData.yellowKawaraScore);
}

}  // namespace Vornik
