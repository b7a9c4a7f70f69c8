#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/EnumNames.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class Camera;

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Sphere, Cone };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };
ENGINE_ENUM_NAMES(ParticleSystemSimulationSpace, {ParticleSystemSimulationSpace::Local, "Local"},
                  {ParticleSystemSimulationSpace::World, "World"})
ENGINE_ENUM_NAMES(ParticleSystemShapeType, {ParticleSystemShapeType::Sphere, "Sphere"},
                  {ParticleSystemShapeType::Cone, "Cone"})

// A value picked uniformly between two constants for each particle (equal
// ends: a constant).
struct ParticleRange {
    ENGINE_RECORD(ParticleRange)
    static void DeclareFields(FieldList<ParticleRange>& f);
    float min = 0.0f;
    float max = 0.0f;
    ParticleRange() = default;
    ParticleRange(float constant) : min(constant), max(constant) {}
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

// `count` particles at `time` seconds into each loop, `cycles` times,
// `repeatInterval` apart.
struct ParticleSystemBurst {
    ENGINE_RECORD(ParticleSystemBurst)
    static void DeclareFields(FieldList<ParticleSystemBurst>& f);
    float time = 0.0f;
    int count = 30;
    int cycles = 1;
    float repeatInterval = 0.01f;
};

// A CPU particle system drawn as camera-facing quads. It simulates on scaled
// frame time (slow motion slows it) in its Update, with or without a GL
// context; drawing only needs one. Its random numbers are its own, so
// effects do not disturb the game's shared generator.
class ParticleSystem : public Behaviour {
    ENGINE_COMPONENT(ParticleSystem, Behaviour)

public:
    // Each module is a record: templates write it as an object of these fields.
    struct MainModule {
        ENGINE_RECORD(MainModule)
        static void DeclareFields(FieldList<MainModule>& f);
        float duration = 5.0f;
        bool loop = true;
        float startDelay = 0.0f;
        ParticleRange startLifetime{5.0f};
        ParticleRange startSpeed{5.0f};
        ParticleRange startSize{1.0f};
        Color startColor = Color::white();
        // Multiplies the world's gravity (0, -9.81, 0).
        float gravityModifier = 0.0f;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        bool playOnAwake = true;
        int maxParticles = 1000;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
    };
    struct EmissionModule {
        ENGINE_RECORD(EmissionModule)
        static void DeclareFields(FieldList<EmissionModule>& f);
        bool enabled = true;
        float rateOverTime = 10.0f;  // particles per second
        std::vector<ParticleSystemBurst> bursts;
    };
    struct ShapeModule {
        ENGINE_RECORD(ShapeModule)
        static void DeclareFields(FieldList<ShapeModule>& f);
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float angle = 25.0f;  // cone half-angle around +z, degrees
        float radius = 1.0f;
    };
    // Colour and size multiplied from `start` to `end` over each particle's life.
    struct ColorOverLifetimeModule {
        ENGINE_RECORD(ColorOverLifetimeModule)
        static void DeclareFields(FieldList<ColorOverLifetimeModule>& f);
        bool enabled = false;
        Color start = Color::white();
        Color end = Color::white();
    };
    struct SizeOverLifetimeModule {
        ENGINE_RECORD(SizeOverLifetimeModule)
        static void DeclareFields(FieldList<SizeOverLifetimeModule>& f);
        bool enabled = false;
        float start = 1.0f;
        float end = 1.0f;
    };
    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;
        float startLifetime = 0.0f;
        float remainingLifetime = 0.0f;
        float startSize = 1.0f;
        float size = 1.0f;
        Color startColor = Color::white();
        Color color = Color::white();
    };

    ParticleSystem();

    MainModule& main() { return _main; }
    const MainModule& main() const { return _main; }
    EmissionModule& emission() { return _emission; }
    ShapeModule& shape() { return _shape; }
    ColorOverLifetimeModule& colorOverLifetime() { return _colorOverLifetime; }
    SizeOverLifetimeModule& sizeOverLifetime() { return _sizeOverLifetime; }

    // Starts (or resumes) emitting from the start of the duration; systems on
    // descendants follow when withChildren.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits at once, whether or not the system is playing.
    void Emit(int count);
    // Advances by `seconds` as frames would (in steps of at most 1/30 s).
    void Simulate(float seconds, bool withChildren = true, bool restart = false);

    bool isPlaying() const { return _playing && !_paused; }
    bool isPaused() const { return _paused; }
    bool isStopped() const { return !_playing && _particles.empty(); }
    bool isEmitting() const { return _playing && _emitting; }
    // Emitting or with living particles (descendants included when withChildren).
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& particles() const { return _particles; }
    // Seconds into the current loop.
    float time() const { return _time; }

    // Fixes the random sequence (each Play then repeats the same particles).
    void SetRandomSeed(std::uint32_t seed);

    const std::shared_ptr<Material>& material() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> m) { _material = std::move(m); }

    // Renderer side: the particles as quads facing `camera`, in world space,
    // written into `into` (a mesh of the renderer's, which keeps its storage:
    // a system that starts playing brings no mesh of its own to fill).
    void BuildBillboards(const Camera& camera, Mesh& into) const;
    // Enabled systems on active objects.
    static const std::vector<ParticleSystem*>& activeSystems() { return Systems(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    static void DeclareFields(FieldList<ParticleSystem>& f);
    static std::vector<ParticleSystem*>& Systems();
    template <class F> void ForEach(bool withChildren, F&& f);
    void Step(float dt);
    void EmitOne();
    float Random01();
    float Pick(const ParticleRange& r) { return r.min + (r.max - r.min) * Random01(); }
    void FireBursts(float from, float to);
    // How many particles the emission settings can have alive at once.
    int ExpectedParticles() const;

    MainModule _main;
    EmissionModule _emission;
    ShapeModule _shape;
    ColorOverLifetimeModule _colorOverLifetime;
    SizeOverLifetimeModule _sizeOverLifetime;
    std::vector<Particle> _particles;
    bool _playing = false, _paused = false, _emitting = false;
    float _time = 0.0f;         // into the loop
    float _delayLeft = 0.0f;
    float _emitCarry = 0.0f;    // fractional particles owed by the rate
    bool _burstsFromStart = true;
    std::uint32_t _seed = 1, _state = 1;
    bool _autoSeed = true;
    std::shared_ptr<Material> _material;
};

}  // namespace Engine
