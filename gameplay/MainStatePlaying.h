#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Main.h"
#include "core/StateBehavior.h"
#include "core/StateBehaviourBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/FieldList.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "gameplay/GameMode.h"
#include "gameplay/KawaraSetData.h"
#include "gameplay/LevelData.h"

namespace Quillmoor {
class EffectController;
}

namespace Vornik {

class Kawara;
class KawaraBase;
class Player;
class PlayingPanel;
class TalkPanel;

// The state that runs one game: the camera's approach, the supply of tile
// stacks, the press that starts a chop, the chop itself frame by frame with
// its judgement at the release, the Shodan bonus between levels, and the end
// of the game with the hand-over to the result state.
class MainStatePlaying : public Quillmoor::DesignPattern::StateBehavior<Main> {
    ENGINE_COMPONENT(MainStatePlaying, Quillmoor::DesignPattern::StateBehaviourBase)
public:
    enum class Step { CameraIn = 0, Hajime = 1, Nerai = 2, HandUp = 3, FailedChop = 4, Chop = 5, Break = 6, End = 7, Shodan = 8 };
    friend ENGINE_ENUM_NAMES(Step, {Step::CameraIn, "CameraIn"}, {Step::Hajime, "Hajime"}, {Step::Nerai, "Nerai"},
                             {Step::HandUp, "HandUp"}, {Step::FailedChop, "FailedChop"}, {Step::Chop, "Chop"},
                             {Step::Break, "Break"}, {Step::End, "End"}, {Step::Shodan, "Shodan"})

    // Balance: the stacks and the levels.
    static const std::vector<KawaraSetData> kawaraSetDataArray;
    static const std::vector<LevelData> levelDataArray;

    // Where the 3D camera goes when a game starts.
    static constexpr Engine::Vector3 cameraPosition{0.0f, 0.5f, 1.5f};
    static constexpr Engine::Vector3 cameraRotateEular{-15.0f, 180.0f, 0.0f};
    static constexpr float cameraFov = 80.0f;

    // The camera's approach, and the real-time pause before the first press counts.
    static constexpr float kCameraInTime = 3.0f;
    static constexpr float kHajimeDelay = 2.5f;
    // The hand rests this far above the tile it is on.
    static constexpr float kChopOffsetY = 0.1f;
    static constexpr float kBonusTimeScale = 0.2f;
    // Stacks made ahead of a game: at most four are out at once (waiting,
    // in play, finished and leaving); each returns to the pool off the screen.
    static constexpr int kPooledStacks = 8;
    // Made or room kept ahead at the entry: the sound sources a chop with a
    // bonus plays at once, and this object's children (effects in play).
    static constexpr std::size_t kEffectSourcesAhead = 8;
    static constexpr std::size_t kVoiceSourcesAhead = 2;
    static constexpr std::size_t kEffectsAtOnce = 128;

    MainStatePlaying();

    // The first entry with this id; null when there is none.
    static const KawaraSetData* FindKawaraSetData(int id);
    static const LevelData* FindLevelData(int id);
    // Nearest integer, a half going to the even one: the hand-over's rounding,
    // and the HUD's, so that the last total shown is the one handed over.
    static int RoundHalfToEven(double value);

    GameMode gameMode() const { return _gameMode; }
    void SetGameMode(GameMode mode) { _gameMode = mode; }
    // A watched game (a recorded run shown by the watch screen) hands its result
    // to the watch screen instead of the result state, so it unlocks and stores
    // nothing, and it vibrates nothing. Set through the state change's
    // initializer; cleared on exit.
    bool watched() const { return _watched; }
    void SetWatched(bool value) { _watched = value; }

    void OnEnter() override;
    void OnExit() override;

    // The level data of `_level`.
    const LevelData& GetCurrentLevelData() const;
    void CreateKawaraSet();
    // The music of a game of `mode`.
    static const std::string& BgmName(GameMode mode);
    // Loads every sound that play may start.
    void PreloadSounds() const;
    // A stack that has left the screen goes back to the pool.
    void ReturnStack(KawaraBase* stack);
    // Tops the pools up with the stacks and tiles a whole game uses.
    void FillPools();
    void StartGame();
    void NextHandUp();
    void OnClickRetire();

    // One frame of the chop: its time down the stack, then the release if
    // the press ended in this frame.
    void UpdateChop();
    void CrashKawara(Kawara* kawara, int touchIndex, bool isPlayEffect);
    Quillmoor::EffectController* PlayEffect(const std::string& effectName, Engine::Vector3 pos);
    void PlayCrashEffect(const std::string& effectName, Engine::Vector3 pos);
    void PlaySwingEffect();

    void StartShodan();
    Engine::Routine PlayShodanBonusAsync(std::function<void()> onComplete);
    void DecideShodanGauge();
    void EndShodan();

    // Ends the game; calls while the end is already under way are ignored.
    void End();
    Engine::Routine EndAsync();

    // What the result state is given as the score.
    int ResultScore() const;

    // Leaves the game for the title at once, without a result: its routines
    // stop, slow motion and the master's voice end.
    void Abandon();

    // The vibration of a clean chop, and of a bonus that broke tiles.
    static constexpr float kChopVibrationStrength = 0.5f;
    static constexpr float kChopVibrationSeconds = 0.08f;
    static constexpr float kBonusVibrationStrength = 1.0f;
    static constexpr float kBonusVibrationSeconds = 0.3f;
    // Once the camera has moved in, it moves only by shakes of at most this
    // much: what a half below the view must keep clear of to stay out.
    static constexpr float kMaxCameraShake = 0.2f;

    Engine::Transform* kawaraBaseRoot() const { return _kawaraBaseRoot.get(); }
    void SetKawaraBaseRoot(Engine::Transform* root) { _kawaraBaseRoot = root; }
    Engine::MeshRenderer* slashLine() const { return _slashLine.get(); }
    void SetSlashLine(Engine::MeshRenderer* renderer) { _slashLine = renderer; }
    const std::vector<Engine::Ref<Engine::GameObject>>& invalidateObjects() const { return _invalidateObjects; }
    void SetInvalidateObjects(std::vector<Engine::Ref<Engine::GameObject>> objects) {
        _invalidateObjects = std::move(objects);
    }

    Step step() const { return _step; }
    PlayingPanel* panel() const { return _panel.get(); }
    Player* player() const { return _player.get(); }
    const std::vector<Engine::Ref<KawaraBase>>& kawaraBases() const { return _kawaraBases; }
    KawaraBase* currentKawaraBase() const { return _currentKawaraBase.get(); }
    KawaraBase* nextKawaraBase() const { return _nextKawaraBase.get(); }
    KawaraBase* finishedKawaraBase() const { return _finishedKawaraBase.get(); }
    int kawaraSetIndex() const { return _kawaraSetIndex; }
    // Exact: the sum of the points of the tiles broken (see Kawara::SetScore).
    double score() const { return _score; }
    float timer() const { return _timer; }
    float time() const { return _time; }
    bool isStart() const { return _isStart; }
    bool isUpdateTimer() const { return _isUpdateTimer; }
    int level() const { return _level; }
    int exp() const { return _exp; }
    int blueKawaraCount() const { return _blueKawaraCount; }
    int redKawaraCount() const { return _redKawaraCount; }
    int yellowKawaraCount() const { return _yellowKawaraCount; }
    int blackKawaraCount() const { return _blackKawaraCount; }
    TalkPanel* talkPanel() const { return _talkPanel.get(); }

protected:
    // The per-frame dispatch: the clock, then the step.
    void Update() override;

private:
    static void DeclareFields(Engine::FieldList<MainStatePlaying>& f);

    void UpdateClock();
    void UpdateHandUp();
    void UpdateFailedChop();
    // Takes `microseconds` of chopping down the stack from the highest
    // unbroken tile, and puts the hand where it has got to.
    void ChopFor(std::int64_t microseconds);
    // The release: moves the stacks on and judges the chop.
    void ReleaseChop();
    void SupplyKawaraBase();
    void HideInvalidateObjects(bool hide);
    // Shakes the camera up and down by at most kMaxCameraShake.
    void ShakeCamera(float duration, float strength);
    // Takes out the broken tiles' halves that have fallen out of the view for
    // good (Kawara::RetireFallenParts): up to 48 of them fell on, simulated,
    // until their stack left the screen.
    void RetireFallenParts();
    // Vibrates the phone, unless the player turned vibration off or the game is watched.
    void Vibrate(float strength, float seconds) const;
    float KawaraRootHeight(const KawaraBase* kawaraBase) const;
    Engine::Vector3 TopKawaraPosition(const KawaraBase* kawaraBase) const;
    void OnTalkComplete();
    void GoToResult();
    void EmitStack(const KawaraBase* kawaraBase) const;

    Engine::Ref<Engine::Transform> _kawaraBaseRoot;
    // The white slash: a quad drawn with a transparent material.
    Engine::Ref<Engine::MeshRenderer> _slashLine;
    std::vector<Engine::Ref<Engine::GameObject>> _invalidateObjects;
    Step _step = Step::Hajime;
    Engine::Ref<PlayingPanel> _panel;
    Engine::Ref<Player> _player;
    std::vector<Engine::Ref<KawaraBase>> _kawaraBases;
    Engine::Ref<KawaraBase> _currentKawaraBase;
    Engine::Ref<KawaraBase> _nextKawaraBase;
    Engine::Ref<KawaraBase> _finishedKawaraBase;
    int _touchCount = 0;
    int _kawaraSetIndex = 0;
    double _score = 0.0;
    float _timer = 0.0f;
    float _time = 0.0f;
    bool _isStart = false;
    bool _vibrationOn = true;
    bool _isUpdateTimer = false;
    int _level = 1;
    int _exp = 0;
    Engine::Tween _handUpSequence;
    int _blueKawaraCount = 0;
    int _redKawaraCount = 0;
    int _yellowKawaraCount = 0;
    int _blackKawaraCount = 0;
    GameMode _gameMode = GameMode::Choiwari;
    bool _watched = false;
    std::vector<Engine::Ref<Kawara>> _crashedKawaras;

    // Timers of this game that must not outlive it.
    Engine::Tween _cameraMoveTween;
    Engine::Tween _cameraRotateTween;
    Engine::Tween _cameraFovTween;
    Engine::Tween _hajimeDelay;
    Engine::Tween _swingTween;
    // The fade to the result.
    Engine::Tween _endFadeTween;
    Engine::Ref<TalkPanel> _talkPanel;
    // The total when the running chop began, for the trace.
    double _chopStartScore = 0.0;
    // Seconds of the running chop (the frame times since its press, summed
    // exactly) and the part of them already taken off the tiles.
    double _chopTime = 0.0;
    std::int64_t _chopMicroseconds = 0;
};

}  // namespace Vornik
