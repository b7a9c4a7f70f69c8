#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/BehaviourBase.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "gameplay/Kawara.h"
#include "gameplay/KawaraSetData.h"
#include "gameplay/LevelData.h"

namespace Vornik {

// One stack of tiles. It builds its tiles when it reaches the waiting place,
// shares the level's points among them, slides through the chopping place and
// out again, and hands its tiles back to the pool.
//
// Places along the line (local x under the stack root): -1.2 entry, -0.6
// waiting, 0 chopping, 0.6 finished, 1.2 exit.
class KawaraBase : public Quillmoor::BehaviourBase {
    ENGINE_COMPONENT(KawaraBase, Quillmoor::BehaviourBase)
public:
    static constexpr float moveTime = 0.2f;
    static constexpr float entryX = -1.2f;
    static constexpr float waitingX = -0.6f;
    static constexpr float chopX = 0.0f;
    static constexpr float finishedX = 0.6f;
    static constexpr float exitX = 1.2f;

    static void DeclareFields(Engine::FieldList<KawaraBase>& f);

    KawaraBase();
    // Tiles a stack holds at most (the largest description has 20).
    static constexpr std::size_t kMaxTiles = 32;

    void Setup(const KawaraSetData& data);
    // Appends a pooled tile of type `data` on top of the stack.
    void CreateKawara(const KawaraData& data);
    // Slides from the entry to the waiting place, then builds the tiles and
    // shares the level's points; null `levelData` (Survival) leaves every tile at 0.
    void PlayInNext(const LevelData* levelData);
    // Slides from the waiting to the chopping place in `time` seconds; on
    // arrival the stack is playable and `onComplete` runs.
    Engine::Tween PlayIn(float time, std::function<void()> onComplete = {});
    void PlayOut();
    // Slides out to the exit, off the screen; there it hands all its tiles
    // back to the pool, hides, and calls `onGone` (which may pool the stack).
    void PlayOutFinish(std::function<void(KawaraBase*)> onGone = {});
    void CleanupCrushedKawara();
    void Cleanup();
    // Replaces the tiles with the bonus stack of yellow tiles.
    void SetupShodan(const LevelData& levelData);

    Engine::Transform* kawaraRoot() const { return _kawaraRoot; }
    const std::vector<Engine::Ref<Kawara>>& kawaras() const { return _kawaras; }
    bool IsPlayable() const { return _isPlayable; }
    void SetIsPlayable(bool playable) { _isPlayable = playable; }
    const KawaraSetData& data() const { return _data; }

protected:
    void Awake() override;

private:
    Engine::Tween SlideTo(float x, float duration);
    void BuildKawaras();

    Engine::Ref<Engine::Transform> _kawaraRoot;
    std::vector<Engine::Ref<Kawara>> _kawaras;
    bool _isPlayable = false;
    KawaraSetData _data;
    // The level whose points the tiles get once the stack has arrived.
    std::optional<int> _pendingLevelScore;
    std::function<void()> _onPlayIn;
    std::function<void(KawaraBase*)> _onGone;
    Engine::Tween _moveTween;
};

}  // namespace Vornik
