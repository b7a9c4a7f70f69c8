#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BehaviourBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/KawaraData.h"

namespace Vornik {

// What decides that a broken tile's half has left the view for good: the
// camera's lower frustum plane (through `eye`, `inward` its unit normal into
// the view), how far the camera may still move across that plane, and the
// slide the half's stack has still to make (the world offset to its exit).
struct FallenPartView {
    Engine::Vector3 eye;
    Engine::Vector3 inward;
    float cameraMargin = 0.0f;
    Engine::Vector3 slideLeft;
};

// One roof tile: the whole-tile model while intact, two fragment halves with
// rigid bodies once broken, and its hit points in seconds of chopping, kept
// in whole microseconds: a tile's time (0.1 s) is no binary fraction, and
// damage summed in floating point would land beside it.
// Instances are pooled and made ready again by Setup.
class Kawara : public Quillmoor::BehaviourBase {
    ENGINE_COMPONENT(Kawara, Quillmoor::BehaviourBase)
public:
    static void DeclareFields(Engine::FieldList<Kawara>& f);

    // Room for every type's sounds, so a tile's first set-up during play
    // copies its type without growing.
    Kawara() { _data.crashSeNames.reserve(4); }

    // Prepares a new or pooled instance made from `loadBaseObject` as tile
    // `index` (0 = bottom) of type `data`.
    void Setup(Engine::GameObject* loadBaseObject, const KawaraData& data, int index);
    static constexpr double kMicrosecondsPerSecond = 1e6;
    // Seconds to the nearest whole microsecond.
    static std::int64_t ToMicroseconds(double seconds);
    // Takes `damage` seconds (to the nearest microsecond) off the hit points;
    // returns the part of it that the tile did not absorb (positive once the
    // tile broke). Whole microseconds in give whole microseconds out.
    double Damage(double damage);
    void Crash();
    // Takes out of the game, until the next Setup, each half that has fallen
    // below `view` and can never come back into it: a half touches nothing
    // (no collider), so after its throw only gravity and its stack's slides
    // move it. Returns how many it took out now. It then stops being
    // simulated and drawn, which nothing of the game reads.
    int RetireFallenParts(const FallenPartView& view);
    // Halves judged gone stay in the simulation and on screen, only marked
    // (tests that check the judgement against where the halves go).
    static void SetKeepsFallenParts(bool keep) { keepsFallenParts() = keep; }
    bool IsPartGone(std::size_t i) const { return i < _partGone.size() && _partGone[i]; }
    // Back to the pool of the template this instance came from.
    void End();
    // Points are doubles: every share of a level's points is the level's
    // points over a power of two, which a double holds exactly.
    void SetScore(double score) { _score = score; }

    static std::string GetPath(const KawaraData& data) { return "Prefabs/" + data.prefabName; }

    const KawaraData& data() const { return _data; }
    double score() const { return _score; }
    bool IsCrash() const { return _hp <= 0; }
    // Seconds of chopping left.
    double hp() const { return static_cast<double>(_hp) / kMicrosecondsPerSecond; }
    int index() const { return _index; }
    Engine::GameObject* baseObject() const { return _baseObject; }
    const std::array<Engine::Ref<Engine::GameObject>, 2>& crashParts() const { return _crashParts; }
    const std::vector<Engine::Ref<Engine::Rigidbody>>& crashPartRigidbodies() const { return _crashPartRigidbodies; }
    const std::array<Engine::Vector3, 2>& crashPartDefaultPositions() const { return _crashPartDefaultPositions; }
    const std::array<Engine::Quaternion, 2>& crashPartDefaultRotations() const { return _crashPartDefaultRotations; }
    Engine::BoxCollider* collider() const { return _collider; }
    Engine::GameObject* loadBaseObject() const { return _loadBaseObject; }

    // Contacts need no reaction.
    void OnCollisionEnter(const Engine::Collision&) override {}

protected:
    void Awake() override;

private:
    void CollectParts();
    static bool& keepsFallenParts();

    Engine::Ref<Engine::GameObject> _baseObject;
    std::array<Engine::Ref<Engine::GameObject>, 2> _crashParts;
    int _index = 0;
    KawaraData _data;
    std::int64_t _hp = 0;  // microseconds
    // Filled on the first Setup only; later ones just reset what they hold.
    std::vector<Engine::Ref<Engine::Rigidbody>> _crashPartRigidbodies;
    std::array<Engine::Vector3, 2> _crashPartDefaultPositions{};
    std::array<Engine::Quaternion, 2> _crashPartDefaultRotations{Engine::Quaternion::identity(),
                                                                  Engine::Quaternion::identity()};
    Engine::Ref<Engine::BoxCollider> _collider;
    std::array<Engine::Ref<Engine::MeshRenderer>, 2> _crashPartRenderers;
    // The physics step count when the tile broke: the throw is a force the
    // next step applies, so a half is judged only after that step.
    std::int64_t _crashStep = 0;
    std::array<bool, 2> _partGone{};
    std::array<float, 2> _partRadius{};  // 0 until first judged
    double _score = 0.0;
    Engine::Ref<Engine::GameObject> _loadBaseObject;
};

}  // namespace Vornik
