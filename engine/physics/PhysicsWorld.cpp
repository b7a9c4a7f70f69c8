#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletPool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

namespace Engine {

using PhysicsMath::FromBullet;
using PhysicsMath::ToBullet;

namespace {
// Borrows a kept list for one call and gives it back empty with its
// storage; a nested call finds it taken and starts a fresh one.
template <class T> struct KeptList {
    std::vector<T>& home;
    std::vector<T> list;
    explicit KeptList(std::vector<T>& kept) : home(kept), list(std::move(kept)) { list.clear(); }
    ~KeptList() {
        list.clear();
        if (list.capacity() > home.capacity()) home = std::move(list);
    }
    KeptList(const KeptList&) = delete;
    KeptList& operator=(const KeptList&) = delete;
};


std::unique_ptr<PhysicsWorld>& Instance() {
    static std::unique_ptr<PhysicsWorld> instance;
    return instance;
}

int MaskFor(int group) {
    // Static colliders never meet each other; everything else meets everything.
    return group == btBroadphaseProxy::StaticFilter ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter
                                                    : btBroadphaseProxy::AllFilter;
}

// What a world holds at once in a game of ours, with room: every list below
// is made this big when the world is, and grows (keeping its storage) past it.
constexpr int kWorkingObjects = 256;

// The solver's working arrays (bodies and constraints of a step) made at
// their working size up front, so that a step with more bodies than any
// before it does not reach the allocator in a frame of play.
class ReservedSolver : public btSequentialImpulseConstraintSolver {
public:
    ReservedSolver() {
        m_tmpSolverBodyPool.reserve(kWorkingObjects);
        m_tmpSolverContactConstraintPool.reserve(kWorkingObjects * 2);
        m_tmpSolverContactFrictionConstraintPool.reserve(kWorkingObjects * 4);
        m_orderTmpConstraintPool.reserve(kWorkingObjects * 2);
        m_orderFrictionConstraintPool.reserve(kWorkingObjects * 4);
    }
};

// Bullet refreshes the bounding box of every object in the broadphase each
// step. Two kinds never need it: an object whose filter meets nothing (a body
// without solid colliders, such as a falling fragment) is never paired, so
// its box is never looked at; and a static collider keeps its box until code
// moves it, when Collider::PlaceFromTransform refreshes it. In a game whose
// tiles are static colliders and whose fragments touch nothing, that was most
// of a step's broadphase work (and the boxes it re-inserted every step).
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0, n = m_collisionObjects.size(); i < n; ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (proxy && proxy->m_collisionFilterMask == 0) continue;
            // (A kinematic body is static to Bullet too, but moves.)
            if (object->isStaticObject() && !object->isKinematicObject()) continue;
            if (m_forceUpdateAllAabbs || object->isActive()) updateSingleAabb(object);
        }
    }
};

}  // namespace

bool PhysicsWorld::Participating(const Collider* c) {
    return c->_inWorld || (c->_body && c->_body->_inWorld);
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int part) {
    switch (object->getUserIndex()) {
        case PhysicsMath::kOwnerRigidbody:
            return static_cast<Rigidbody*>(object->getUserPointer())->ColliderOfPart(part);
        case PhysicsMath::kOwnerCollider:
            return static_cast<Collider*>(object->getUserPointer());
        default:
            return nullptr;
    }
}

struct PhysicsWorld::Contact {
    Ref<Collider> a;
    Ref<Collider> b;
    Vector3 point;
    Vector3 normal;            // from b towards a
    Vector3 relativeVelocity;  // a's body minus b's body, before the step
    bool trigger = false;
};

PhysicsWorld& PhysicsWorld::Get() {
    auto& instance = Instance();
    if (!instance) instance.reset(new PhysicsWorld());
    return *instance;
}

PhysicsWorld* PhysicsWorld::Find() { return Instance().get(); }

void PhysicsWorld::Reset() {
    auto& instance = Instance();
    if (!instance) return;
    if (instance->_hookToken) World::Get().RemoveStageHook(instance->_hookToken);
    instance.reset();
}

PhysicsWorld::PhysicsWorld()
    : _configuration((BulletPool::Install(), std::make_unique<btDefaultCollisionConfiguration>())),
      _dispatcher(std::make_unique<btCollisionDispatcher>(_configuration.get())),
      _broadphase(std::make_unique<btDbvtBroadphase>()),
      _solver(std::make_unique<ReservedSolver>()),
      _world(std::make_unique<DynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                         _configuration.get())) {
    _world->setGravity(ToBullet(_gravity));
    _world->getCollisionObjectArray().reserve(kWorkingObjects);
    _world->getSimulationIslandManager()->getUnionFind().allocate(kWorkingObjects);
    _world->getSimulationIslandManager()->getUnionFind().reset(0);
    _bodies.reserve(kWorkingObjects);
    _standalone.reserve(kWorkingObjects);
    // Each broadphase tree's pair stack at the size its first query gives
    // it: a tree first queried in play (a static tile moved by code) made it
    // in that frame.
    for (btDbvt& tree : static_cast<btDbvtBroadphase*>(_broadphase.get())->m_sets)
        tree.m_stkStack.reserve(btDbvt::DOUBLE_STACKSIZE);
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive a reset world: leave them holding nothing of it. The
    // frame hook is not touched here, the world may be gone at process exit.
    for (Rigidbody* rb : _bodies) {
        _world->removeRigidBody(rb->_body.get());
        rb->_inWorld = false;
        for (Collider* c : rb->_solid) c->_body = nullptr;
        rb->DropShape();
    }
    for (Collider* c : _standalone) {
        _world->removeCollisionObject(c->_object.get());
        c->_inWorld = false;
        c->_body = nullptr;
    }
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    _gravity = gravity;
    _world->setGravity(ToBullet(gravity));
}

void PhysicsWorld::SetFixedTimeStep(float step) {
    if (!(step > 0.0f) || !std::isfinite(step)) throw std::invalid_argument("fixed time step must be positive");
    _fixedTimeStep = step;
}

void PhysicsWorld::SetMaxSubSteps(int steps) {
    if (steps < 1) throw std::invalid_argument("at least one sub-step per frame");
    _maxSubSteps = steps;
}

void PhysicsWorld::EnsureHook() {
    if (_hookToken) return;
    _hookToken = World::Get().AddStageHook(FrameStage::Start, [] {
        if (PhysicsWorld* w = Find()) w->Advance(Time::deltaTime());
    });
}

void PhysicsWorld::Advance(float deltaTime) {
    if (!(deltaTime > 0.0f)) return;
    const double step = _fixedTimeStep;
    // Frame times that add up to whole steps in exact arithmetic may fall a
    // rounding error short in floats; that must not cost a step.
    const double slack = step * 1e-4;
    _accumulator += deltaTime;
    int taken = 0;
    while (_accumulator + slack >= step) {
        if (taken == _maxSubSteps) {
            _accumulator = std::fmod(_accumulator, step);
            break;
        }
        Simulate(_fixedTimeStep);
        _accumulator -= step;
        ++taken;
    }
}

void PhysicsWorld::Simulate(float step) {
    if (!(step > 0.0f) || !std::isfinite(step)) throw std::invalid_argument("physics step must be positive");
    PrepareStep();
    _world->stepSimulation(step, 0, step);
    ++_stepCount;
    WriteBack();
    // Steps with contacts come every frame while anything rests on anything:
    // the lists keep their storage from step to step.
    static std::vector<Contact> keptContacts;
    KeptList<Contact> contacts(keptContacts);
    CollectContacts(contacts.list);
    Deliver(contacts.list);
}

// --- membership --------------------------------------------------------------

void PhysicsWorld::Refresh(GameObject* object) {
    EnsureHook();
    Rigidbody* rb = object->GetComponent<Rigidbody>();
    // Colliders are switched on and off all through play (a tile breaking,
    // a pooled tile coming back): the working lists keep their storage.
    static std::vector<Collider*> keptColliders, keptSolid;
    static std::vector<int> keptTaking;
    KeptList<Collider*> collidersList(keptColliders);
    std::vector<Collider*>& colliders = collidersList.list;
    object->GetComponents(colliders);

    KeptList<int> takingList(keptTaking);
    std::vector<int>& wereTaking = takingList.list;
    for (Collider* c : colliders)
        if (Participating(c)) wereTaking.push_back(c->_handle);

    // Take the object out entirely, then put back what should be in. Shapes
    // are kept while their size is unchanged: objects go in and out all
    // through play (tiles breaking, pooled tiles coming back).
    bool keepPose = rb && rb->_inWorld;
    if (rb && rb->_inWorld) RemoveBody(rb);
    for (Collider* c : colliders) {
        if (c->_inWorld) RemoveStandalone(c);
        c->_body = nullptr;
    }
    Rigidbody* leaving = rb;
    if (rb && rb->_removed) rb = nullptr;

    Vector3 scale = object->transform()->lossyScale();
    bool reshaped = false;
    for (Collider* c : colliders)
        if (c->_simulated && c->NeedsShape(scale)) reshaped = true;
    // A compound shape must not outlive the parts it points to.
    if (leaving && (reshaped || !rb)) leaving->DropShape();
    if (reshaped)
        for (Collider* c : colliders)
            if (c->_simulated && c->NeedsShape(scale)) c->BuildShape(scale);

    if (rb && rb->_simulated) {
        KeptList<Collider*> solidList(keptSolid);
        std::vector<Collider*>& solid = solidList.list;
        for (Collider* c : colliders)
            if (c->_simulated && !c->_isTrigger) solid.push_back(c);
        rb->UseShape(solid, scale);
        for (Collider* c : solid) c->_body = rb;
        AddBody(rb, keepPose);
        int group = rb->_isKinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
        for (Collider* c : colliders)
            if (c->_simulated && c->_isTrigger) {
                c->_body = rb;
                AddStandalone(c, group);
            }
    } else if (!rb) {
        for (Collider* c : colliders)
            if (c->_simulated) AddStandalone(c, btBroadphaseProxy::StaticFilter);
    }
    // A body that is present but out takes its colliders out with it, and
    // forget the forces added for a step it will not take.
    if (leaving && !leaving->_inWorld) leaving->_body->clearForces();

    for (int handle : wereTaking) {
        auto it = std::find_if(colliders.begin(), colliders.end(), [handle](Collider* c) { return c->_handle == handle; });
        if (it == colliders.end() || !Participating(*it)) ForgetPairs(handle);
    }
}

void PhysicsWorld::AddBody(Rigidbody* rb, bool keepPose) {
    rb->Configure();
    btRigidBody* body = rb->_body.get();
    if (!keepPose) {
        Transform* t = rb->transform();
        body->setCenterOfMassTransform(btTransform(ToBullet(t->rotation()), ToBullet(t->position())));
        rb->RememberTransform();
    }
    int group = rb->_isKinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
    // A body without solid colliders has nothing to touch with.
    int mask = rb->_solid.empty() ? 0 : MaskFor(group);
    _world->addRigidBody(body, group, mask);
    rb->Configure();  // entering resets the body's gravity to the world's
    rb->_inWorld = true;
    _bodies.push_back(rb);
    if (!rb->_isKinematic) body->activate(true);
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    _world->removeRigidBody(rb->_body.get());
    rb->_inWorld = false;
    std::erase(_bodies, rb);
}

void PhysicsWorld::AddStandalone(Collider* c, int group) {
    if (!c->_object) {
        c->_object = std::make_unique<btCollisionObject>();
        c->_object->setUserPointer(c);
        c->_object->setUserIndex(PhysicsMath::kOwnerCollider);
    }
    btCollisionObject* o = c->_object.get();
    o->setCollisionShape(c->_shape.get());
    int flags = o->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Colliders of their own are moved only by code; those on a body are carried by it.
    flags |= group == btBroadphaseProxy::StaticFilter ? btCollisionObject::CF_STATIC_OBJECT
                                                      : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c->_isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    // Always tested, so that sleeping bodies still meet what code moves onto them.
    o->forceActivationState(DISABLE_DEACTIVATION);
    c->PlaceFromTransform();
    _world->addCollisionObject(o, group, MaskFor(group));
    c->_inWorld = true;
    _standalone.push_back(c);
}

void PhysicsWorld::RemoveStandalone(Collider* c) {
    _world->removeCollisionObject(c->_object.get());
    c->_inWorld = false;
    std::erase(_standalone, c);
}

void PhysicsWorld::ForgetPairs(int handle) {
    std::erase_if(_touching, [handle](const std::pair<int, int>& p) { return p.first == handle || p.second == handle; });
}

// --- one step ------------------------------------------------------------------

void PhysicsWorld::PrepareStep() {
    // New scales need new shapes; refreshing may reorder the lists, so gather first.
    std::vector<Ref<GameObject>> rescaled;
    // A transform whose change count is the one of its last exchange with
    // the simulation has kept its scale since (and its shape was made for it).
    for (Rigidbody* rb : _bodies) {
        const Transform* t = rb->transform();
        if (t->changeCount() != rb->_syncedChanges && t->lossyScale() != rb->_builtScale)
            rescaled.emplace_back(rb->gameObject());
    }
    for (Collider* c : _standalone) {
        const Transform* t = c->transform();
        if (!c->_body && t->changeCount() != c->_syncedChanges && t->lossyScale() != c->_builtScale)
            rescaled.emplace_back(c->gameObject());
    }
    for (const Ref<GameObject>& o : rescaled)
        if (o) Refresh(o.get());

    for (Rigidbody* rb : _bodies) {
        if (rb->TransformMoved()) rb->PlaceFromTransform(rb->_isKinematic);
        rb->_velocityBeforeStep = rb->velocity();
    }
    for (Collider* c : _standalone)
        if (c->TransformMoved()) c->PlaceFromTransform();
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : _bodies)
        if (!rb->_isKinematic && rb->BodyMoved()) rb->WriteToTransform();
}

namespace {
struct TouchingPair {
    std::pair<int, int> key;
    Collider* a;
    Collider* b;
    float depth;  // of the deepest point, which gives the contact point
    Vector3 point;
    Vector3 normal;  // from b towards a
};
}  // namespace

void PhysicsWorld::CollectContacts(std::vector<Contact>& out) {
    // A handful of pairs touch at a time: flat lists, searched in place.
    static std::vector<TouchingPair> keptPairs;
    static std::vector<std::pair<int, int>> keptTouching;
    KeptList<TouchingPair> pairList(keptPairs);
    std::vector<TouchingPair>& pairs = pairList.list;

    for (int m = 0, n = _dispatcher->getNumManifolds(); m < n; ++m) {
        const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int p = 0, np = manifold->getNumContacts(); p < np; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0->_body && c0->_body == c1->_body) continue;  // a body and its own trigger
            std::pair<int, int> key = std::minmax(c0->_handle, c1->_handle);
            auto it = std::find_if(pairs.begin(), pairs.end(), [&key](const TouchingPair& known) { return known.key == key; });
            const bool fresh = it == pairs.end();
            if (fresh) it = pairs.insert(pairs.end(), TouchingPair{key, c0, c1, pt.getDistance(), {}, {}});
            TouchingPair& pair = *it;
            bool swapped = pair.a != c0;
            float d = pt.getDistance();
            if (fresh || d <= pair.depth) {
                pair.depth = d;
                pair.point = FromBullet((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                Vector3 normal = FromBullet(pt.m_normalWorldOnB);  // points from body 1 towards body 0
                pair.normal = swapped ? -normal : normal;
            }
        }
    }

    KeptList<std::pair<int, int>> touchingList(keptTouching);
    std::vector<std::pair<int, int>>& touching = touchingList.list;
    for (const TouchingPair& pair : pairs) {
        // Bullet keeps a pair's points a little while after the shapes part, so a
        // resting contact that jitters does not start over.
        bool was = std::binary_search(_touching.begin(), _touching.end(), pair.key);
        touching.push_back(pair.key);
        if (was) continue;
        Rigidbody* ba = pair.a->_body;
        Rigidbody* bb = pair.b->_body;
        bool trigger = pair.a->_isTrigger || pair.b->_isTrigger;
        if (trigger ? !(ba || bb) : !((ba && !ba->_isKinematic) || (bb && !bb->_isKinematic))) continue;
        Vector3 va = ba ? ba->_velocityBeforeStep : Vector3::zero();
        Vector3 vb = bb ? bb->_velocityBeforeStep : Vector3::zero();
        out.push_back(Contact{pair.a, pair.b, pair.point, pair.normal, va - vb, trigger});
    }
    std::sort(touching.begin(), touching.end());
    // Swapped rather than moved, so both lists keep their storage.
    _touching.swap(touching);
}

void PhysicsWorld::Deliver(const std::vector<Contact>& contacts) {
    // Handlers may destroy, disable or move anything; everything is re-checked
    // through references before each call.
    static std::vector<Ref<Component>> keptA, keptB;
    auto componentsOf = [](const Collider* c, std::vector<Ref<Component>>& list) {
        for (const auto& component : c->gameObject()->components()) list.emplace_back(component.get());
    };
    for (const Contact& contact : contacts) {
        if (!contact.a || !contact.b || !Participating(contact.a.get()) || !Participating(contact.b.get())) continue;
        KeptList<Ref<Component>> listA(keptA), listB(keptB);
        std::vector<Ref<Component>>& onA = listA.list;
        std::vector<Ref<Component>>& onB = listB.list;
        componentsOf(contact.a.get(), onA);
        componentsOf(contact.b.get(), onB);
        auto send = [&](const std::vector<Ref<Component>>& receivers, const Ref<Collider>& other, Vector3 normal,
                        Vector3 relativeVelocity) {
            for (const Ref<Component>& r : receivers) {
                if (!other) return;
                Component* receiver = r.get();
                if (!receiver) continue;
                if (contact.trigger) {
                    receiver->OnTriggerEnter(other.get());
                } else {
                    Collision collision;
                    collision.collider = other.get();
                    collision.rigidbody = other->attachedRigidbody();
                    collision.point = contact.point;
                    collision.normal = normal;
                    collision.relativeVelocity = relativeVelocity;
                    receiver->OnCollisionEnter(collision);
                }
            }
        };
        send(onA, contact.b, contact.normal, contact.relativeVelocity);
        send(onB, contact.a, -contact.normal, -contact.relativeVelocity);
    }
}

void RegisterPhysicsTypes() {
    TypeRegistry::Register<Rigidbody>();
    TypeRegistry::Register<BoxCollider>();
}

}  // namespace Engine
