#include "gameplay/Kawara.h"

#include <algorithm>
#include <cmath>

#include "assets/PrefabManager.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/FieldCodec.h"

namespace Vornik {

void Kawara::DeclareFields(Engine::FieldList<Kawara>& f) {
    f.Add("_baseObject", &Kawara::_baseObject)
        .Add("_crashParts", &Kawara::_crashParts)
        .Add("_index", &Kawara::_index)
        .Add("_data", &Kawara::_data)
        .Add("_hp", &Kawara::_hp)
        .Add("_crashPartRigidbodies", &Kawara::_crashPartRigidbodies)
        .Add("_crashPartDefaultPositions", &Kawara::_crashPartDefaultPositions)
        .Add("_crashPartDefaultRotations", &Kawara::_crashPartDefaultRotations)
        .Add("_collider", &Kawara::_collider)
        .Add("_crashPartRenderers", &Kawara::_crashPartRenderers)
        .Add("_score", &Kawara::_score)
        .Add("_loadBaseObject", &Kawara::_loadBaseObject);
}

void Kawara::Awake() {
    BehaviourBase::Awake();
    // On the copy's creation, so a tile made ahead of play does its look-ups
    // before play rather than on its first use.
    CollectParts();
}

void Kawara::CollectParts() {
    // Component look-ups and rest poses only once per instance: a pooled tile
    // is reused many times.
    if (!_crashPartRigidbodies.empty()) return;
    _collider = GetComponent<Engine::BoxCollider>();
    _crashPartRigidbodies.reserve(_crashParts.size());
    for (std::size_t i = 0; i < _crashParts.size(); ++i) {
        Engine::GameObject* part = _crashParts[i];
        _crashPartRigidbodies.emplace_back(part ? part->GetComponent<Engine::Rigidbody>() : nullptr);
        _crashPartRenderers[i] = part ? part->GetComponent<Engine::MeshRenderer>() : nullptr;
        if (part) {
            _crashPartDefaultPositions[i] = part->transform()->localPosition();
            _crashPartDefaultRotations[i] = part->transform()->localRotation();
        }
    }
}

void Kawara::Setup(Engine::GameObject* loadBaseObject, const KawaraData& data, int index) {
    _loadBaseObject = loadBaseObject;
    CollectParts();

    for (std::size_t i = 0; i < _crashParts.size(); ++i) {
        if (Engine::Rigidbody* body = _crashPartRigidbodies[i]) {
            body->SetVelocity(Engine::Vector3::zero());
            body->SetAngularVelocity(Engine::Vector3::zero());
        }
        if (Engine::GameObject* part = _crashParts[i])
            part->transform()->SetLocalPositionAndRotation(_crashPartDefaultPositions[i],
                                                           _crashPartDefaultRotations[i]);
    }

    _partGone = {};
    _partRadius = {};
    _data = data;
    _index = index;
    _score = 0.0;
    _hp = ToMicroseconds(data.time);

    if (_collider) _collider->SetEnabled(true);
    transform()->SetLocalPosition(Engine::Vector3(0.0f, static_cast<float>(index) * 0.05f, 0.0f));

    if (_baseObject) _baseObject->SetActive(true);
    for (const auto& part : _crashParts)
        if (part) part->SetActive(false);
}

std::int64_t Kawara::ToMicroseconds(double seconds) { return std::llround(seconds * kMicrosecondsPerSecond); }

double Kawara::Damage(double damage) {
    const std::int64_t taken = ToMicroseconds(damage);
    const std::int64_t before = _hp;
    _hp -= taken;
    return static_cast<double>(taken - before) / kMicrosecondsPerSecond;
}

void Kawara::Crash() {
    _hp = 0;
    if (_collider) _collider->SetEnabled(false);
    if (_baseObject) _baseObject->SetActive(false);
    for (const auto& part : _crashParts)
        if (part) part->SetActive(true);
    const Engine::PhysicsWorld* physics = Engine::PhysicsWorld::Find();
    _crashStep = physics ? physics->stepCount() : 0;

    // The halves are thrown up and apart, one to each side.
    const float sides[2][2] = {{-45.0f, -15.0f}, {15.0f, 45.0f}};
    for (std::size_t i = 0; i < 2; ++i) {
        const float angle = Engine::Random::Range(sides[i][0], sides[i][1]);
        const float magnitude = Engine::Random::Range(100.0f, 200.0f);
        const Engine::Vector3 direction =
            Engine::Quaternion::AngleAxis(angle, Engine::Vector3::forward()) * Engine::Vector3::up();
        if (Engine::Rigidbody* body = i < _crashPartRigidbodies.size() ? _crashPartRigidbodies[i].get() : nullptr)
            body->AddForce(direction * magnitude);
    }
}

bool& Kawara::keepsFallenParts() {
    static bool keep = false;
    return keep;
}

int Kawara::RetireFallenParts(const FallenPartView& view) {
    if (!IsCrash() || (_partGone[0] && _partGone[1])) return 0;
    const Engine::PhysicsWorld* physics = Engine::PhysicsWorld::Find();
    if (!physics || physics->stepCount() <= _crashStep) return 0;  // not thrown yet
    int retired = 0;
    for (std::size_t i = 0; i < _crashParts.size(); ++i) {
        Engine::GameObject* part = _crashParts[i];
        Engine::Rigidbody* body = i < _crashPartRigidbodies.size() ? _crashPartRigidbodies[i].get() : nullptr;
        Engine::MeshRenderer* look = _crashPartRenderers[i];
        if (_partGone[i] || !part || !part->activeInHierarchy() || !body || !body->isSimulated() || !look) continue;
        // Along the plane's normal the half's height is h(t) = h0 + (n.v) t +
        // (n.g) t^2 / 2 plus what the slides and the camera add; with n.v and
        // n.g at most 0 it never rises above h0 + those, so a box whose
        // bounding sphere lies below the plane by more than that stays out.
        const Engine::Vector3 gravity = body->useGravity() ? physics->gravity() : Engine::Vector3::zero();
        if (Engine::Vector3::Dot(view.inward, body->velocity()) > 0.0f) continue;
        if (Engine::Vector3::Dot(view.inward, gravity) > 0.0f) continue;
        // A sphere about the half's origin that holds its mesh in any pose
        // (the half turns about that origin), measured once per throw.
        const Engine::Vector3 origin = part->transform()->position();
        if (_partRadius[i] <= 0.0f) {
            const Engine::Bounds box = look->bounds();
            _partRadius[i] = (box.center - origin).magnitude() + box.extents.magnitude();
        }
        const float height = Engine::Vector3::Dot(view.inward, origin - view.eye);
        const float rise = std::max(0.0f, Engine::Vector3::Dot(view.inward, view.slideLeft)) + view.cameraMargin;
        if (height + rise + _partRadius[i] >= 0.0f) continue;
        _partGone[i] = true;
        ++retired;
        if (!keepsFallenParts()) part->SetActive(false);
    }
    return retired;
}

void Kawara::End() {
    // The pool is keyed by the template, so without a manager or a known template the tile stays
    // as it is.
    if (!Quillmoor::PrefabManager::IsExistInstance() || !_loadBaseObject) return;
    Quillmoor::PrefabManager::instance()->PushObject(_loadBaseObject.get(), gameObject());
}

}  // namespace Vornik
