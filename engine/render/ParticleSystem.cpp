/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Play sets the clock,
 * delay and flags; Update or Simulate then drives Step, which ages and moves the live particles,
 * drops the dead ones and emits new ones by rate and by bursts. Emission and the particles' lives
 * end separately: Stop ends the first, while Step goes on moving what is left. BuildBillboards
 * only reads the particles and writes them into the caller's mesh.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/render/Camera.h"

namespace Engine {

namespace {
std::uint32_t g_nextSeed = 0x9E3779B9u;
constexpr Vector3 kGravity{0.0f, -9.81f, 0.0f};
}  // namespace

void ParticleSystem::MainModule::DeclareFields(FieldList<MainModule>& f) {
    f.Add("duration", &MainModule::duration)
        .Add("loop", &MainModule::loop)
        .Add("startDelay", &MainModule::startDelay)
        .Add("startLifetime", &MainModule::startLifetime)
        .Add("startSpeed", &MainModule::startSpeed)
        .Add("startSize", &MainModule::startSize)
        .Add("startColor", &MainModule::startColor)
        .Add("gravityModifier", &MainModule::gravityModifier)
        .Add("simulationSpace", &MainModule::simulationSpace)
        .Add("playOnAwake", &MainModule::playOnAwake)
        .Add("maxParticles", &MainModule::maxParticles)
        .Add("simulationSpeed", &MainModule::simulationSpeed)
        .Add("useUnscaledTime", &MainModule::useUnscaledTime);
}

void ParticleSystem::EmissionModule::DeclareFields(FieldList<EmissionModule>& f) {
    f.Add("enabled", &EmissionModule::enabled)
        .Add("rateOverTime", &EmissionModule::rateOverTime)
        .Add("bursts", &EmissionModule::bursts);
}

void ParticleSystem::ShapeModule::DeclareFields(FieldList<ShapeModule>& f) {
    f.Add("enabled", &ShapeModule::enabled)
        .Add("shapeType", &ShapeModule::shapeType)
        .Add("angle", &ShapeModule::angle)
        .Add("radius", &ShapeModule::radius);
}

void ParticleSystem::ColorOverLifetimeModule::DeclareFields(FieldList<ColorOverLifetimeModule>& f) {
    f.Add("enabled", &ColorOverLifetimeModule::enabled)
        .Add("start", &ColorOverLifetimeModule::start)
        .Add("end", &ColorOverLifetimeModule::end);
}

void ParticleSystem::SizeOverLifetimeModule::DeclareFields(FieldList<SizeOverLifetimeModule>& f) {
    f.Add("enabled", &SizeOverLifetimeModule::enabled)
        .Add("start", &SizeOverLifetimeModule::start)
        .Add("end", &SizeOverLifetimeModule::end);
}

void ParticleSystem::DeclareFields(FieldList<ParticleSystem>& f) {
    f.Add("_main", &ParticleSystem::_main)
        .Add("_emission", &ParticleSystem::_emission)
        .Add("_shape", &ParticleSystem::_shape)
        .Add("_colorOverLifetime", &ParticleSystem::_colorOverLifetime)
        .Add("_sizeOverLifetime", &ParticleSystem::_sizeOverLifetime)
        .Add("_material", &ParticleSystem::_material);
}

ParticleSystem::ParticleSystem() {
    // Distinct but repeatable sequences: the n-th system made in a run always
    // gets the same seed.
    g_nextSeed = g_nextSeed * 1664525u + 1013904223u;
    // The low bit keeps the state from being zero, which the xorshift in Random01 could never
    // leave.
    _seed = _state = g_nextSeed | 1u;
}

// Callbacks that call back into a system, as Simulate does with Play, pass false there, or the
// children would be walked again for each system.
template <class F> void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren || !gameObject()) {
        f(*this);
        return;
    }
    // Effects play and stop all through a game: the list of systems keeps
    // its storage between calls (a call from inside `f` gets a list of its own).
    static std::vector<ParticleSystem*> shared;
    static bool inUse = false;
    std::vector<ParticleSystem*> own;
    std::vector<ParticleSystem*>& systems = inUse ? own : shared;
    // Only the call that claimed the shared list releases it; a nested call must leave it claimed
    // while the outer loop still walks it.
    const bool took = !inUse;
    inUse = true;
    systems.clear();
    gameObject()->GetComponentsInChildren<ParticleSystem>(systems, true);
    for (ParticleSystem* s : systems) f(*s);
    if (took) inUse = false;
}

// Turning off the automatic seed makes Play rewind to this one, so each fresh start repeats the
// same sequence.
void ParticleSystem::SetRandomSeed(std::uint32_t seed) {
    _seed = _state = seed ? seed : 1u;
    _autoSeed = false;
}

float ParticleSystem::Random01() {
    // xorshift32: small, fast and the same on every platform.
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    // Dropping 8 bits leaves 24, which a float holds exactly; the largest, 16777215, maps to 1, so
    // both 0 and 1 can come out.
    return static_cast<float>(_state >> 8) * (1.0f / 16777215.0f);
}

// A paused system only resumes, with its clock, delay and random state as they were. One still
// emitting is left alone; one that has finished emitting starts over and keeps its live particles.
void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        if (s._paused) {
            s._paused = false;
            return;
        }
        if (s._playing && s._emitting) return;
        if (!s._autoSeed) s._state = s._seed;
        s._playing = true;
        s._emitting = true;
        s._time = 0.0f;
        s._delayLeft = s._main.startDelay;
        s._emitCarry = 0.0f;
        s._burstsFromStart = true;
    });
}

// Unless told to clear, leaves live particles to run out, since Step moves them without testing
// _playing. _paused must drop too, or they would hang frozen and the next Play would only unpause.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& s) {
        s._playing = false;
        s._emitting = false;
        s._paused = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s._particles.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) { s._paused = true; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) { s._particles.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& s) { return s.isEmitting() || !s._particles.empty(); };
    if (!withChildren || !gameObject()) return alive(*this);
    std::vector<ParticleSystem*> systems;
    gameObject()->GetComponentsInChildren<ParticleSystem>(systems, true);
    return std::any_of(systems.begin(), systems.end(), [&](ParticleSystem* s) { return alive(*s); });
}

// Works whether or not the system is playing. EmitOne drops requests beyond maxParticles, and a
// count of zero or less does nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

// Slices of at most 1/30 s keep paths and emission close to normal play over a long jump: 0.05 s
// becomes one slice of 1/30 and one of about 0.0167. Step applies simulationSpeed, so it stretches
// the slices rather than adding more. Without restart a paused system does not move.
void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    ForEach(withChildren, [&](ParticleSystem& s) {
        if (restart) {
            s._particles.clear();
            // These flags must be down first: Play returns early for a paused or emitting system
            // and would not reset the clock.
            s._playing = s._emitting = false;
            s._paused = false;
            s.Play(false);
        }
        float left = seconds;
        while (left > 0.0f) {
            float dt = std::min(left, 1.0f / 30.0f);
            s.Step(dt);
            left -= dt;
        }
    });
}

std::vector<ParticleSystem*>& ParticleSystem::Systems() {
    // Made at a working size: pooled effects are listed as they start, in play.
    static std::vector<ParticleSystem*> systems = [] {
        std::vector<ParticleSystem*> list;
        list.reserve(256);
        return list;
    }();
    return systems;
}

void ParticleSystem::OnDisable() { std::erase(Systems(), this); }

// Estimates the peak of live particles for reserving storage; the vector can still grow past it.
// With rate 10, lifetime 2, duration 5, looping and one single-cycle burst of 30, loops is
// ceil(0.4) + 1 = 2, giving 20 + 60 + 1 = 81, if maxParticles allows.
int ParticleSystem::ExpectedParticles() const {
    const float lifetime = std::max({0.0f, _main.startLifetime.min, _main.startLifetime.max});
    // Loops whose particles can still be alive when a new loop starts.
    const float loops = _main.loop && _main.duration > 0.0f ? std::ceil(lifetime / _main.duration) + 1.0f : 1.0f;
    float bursts = 0.0f;
    for (const ParticleSystemBurst& b : _emission.bursts)
        bursts += static_cast<float>(std::max(0, b.count)) * static_cast<float>(std::max(1, b.cycles));
    const float rate = std::max(0.0f, _emission.rateOverTime) * lifetime;
    const float expected = _emission.enabled ? std::ceil(rate + bursts * loops) + 1.0f : 0.0f;
    return static_cast<int>(std::min(expected, static_cast<float>(std::max(0, _main.maxParticles))));
}

void ParticleSystem::Awake() {
    // Effects come from pools made ahead of play: their first emission, in
    // a frame of play, must find its storage already there.
    _particles.reserve(static_cast<std::size_t>(ExpectedParticles()));
}

void ParticleSystem::OnEnable() {
    Systems().push_back(this);
    if (_main.playOnAwake) {
        _particles.clear();
        // Reset so that Play takes its full start path each time the object is enabled again.
        _playing = _emitting = _paused = false;
        Play(false);
    }
}

void ParticleSystem::Update() { Step(_main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleSystem::EmitOne() {
    if (static_cast<int>(_particles.size()) >= _main.maxParticles) return;
    Vector3 dir = Vector3::forward(), pos = Vector3::zero();
    if (_shape.enabled) {
        if (_shape.shapeType == ParticleSystemShapeType::Sphere) {
            // An even z and an even angle spread directions evenly over the sphere; two even
            // angles would crowd the poles.
            float z = Random01() * 2.0f - 1.0f, a = Random01() * 2.0f * Mathf::PI;
            float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = {r * std::cos(a), r * std::sin(a), z};
            // The cube root evens out the volume: a draw of 0.125 lands at half the radius, which
            // encloses an eighth of it.
            pos = dir * (_shape.radius * std::cbrt(Random01()));
        } else {
            // Uniform over the cone's cap, then a start point on the base disc.
            float cosMax = std::cos(std::clamp(_shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad);
            // The axis is +z, and z stays between cosMax and 1: at 60 degrees, between 0.5 and 1.
            float z = 1.0f - Random01() * (1.0f - cosMax), a = Random01() * 2.0f * Mathf::PI;
            float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = {r * std::cos(a), r * std::sin(a), z};
            // The square root evens out the area: a draw of 0.25 gives half the radius.
            float d = _shape.radius * std::sqrt(Random01()), b = Random01() * 2.0f * Mathf::PI;
            pos = {d * std::cos(b), d * std::sin(b), 0.0f};
        }
    }
    Particle p;
    float speed = Pick(_main.startSpeed);
    p.position = pos;
    p.velocity = dir * speed;
    // World particles do not follow later moves of the object; local ones stay untransformed until
    // BuildBillboards places them.
    if (_main.simulationSpace == ParticleSystemSimulationSpace::World && transform()) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(dir) * speed;
    }
    p.startLifetime = p.remainingLifetime = std::max(0.0f, Pick(_main.startLifetime));
    p.startSize = p.size = Pick(_main.startSize);
    p.startColor = p.color = _main.startColor;
    if (_colorOverLifetime.enabled) p.color = p.startColor * _colorOverLifetime.start;
    if (_sizeOverLifetime.enabled) p.size = p.startSize * _sizeOverLifetime.start;
    if (p.remainingLifetime > 0.0f) _particles.push_back(p);
}

// The window's end counts and its start does not, so neighbouring windows never share a burst: one
// at 0.5 fires in 0.4 to 0.5, not in 0.5 to 0.6. The first window of a run or loop counts its
// start too, or a burst at time 0 would be lost.
void ParticleSystem::FireBursts(float from, float to) {
    for (const ParticleSystemBurst& b : _emission.bursts)
        for (int c = 0; c < std::max(1, b.cycles); ++c) {
            // Time 1, interval 0.5 and 3 cycles give 1, 1.5 and 2.
            float t = b.time + static_cast<float>(c) * b.repeatInterval;
            if (t > _main.duration) break;
            bool after = _burstsFromStart ? t >= from : t > from;
            if (after && t <= to) Emit(b.count);
        }
}

void ParticleSystem::Step(float dt) {
    if (_paused || dt <= 0.0f) return;
    dt *= _main.simulationSpeed;

    Vector3 g = kGravity * _main.gravityModifier;
    // Local particles move in the object's frame, so gravity is turned into it and still pulls
    // down in the world when the object is rotated.
    if (_main.simulationSpace == ParticleSystemSimulationSpace::Local && transform())
        g = transform()->InverseTransformDirection(g);
    for (Particle& p : _particles) {
        p.remainingLifetime -= dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        float life = p.startLifetime > 0.0f ? 1.0f - p.remainingLifetime / p.startLifetime : 1.0f;
        if (_colorOverLifetime.enabled)
            p.color = p.startColor * Color::Lerp(_colorOverLifetime.start, _colorOverLifetime.end, life);
        if (_sizeOverLifetime.enabled)
            p.size = p.startSize * Mathf::Lerp(_sizeOverLifetime.start, _sizeOverLifetime.end, life);
    }
    // Done before emission, so the freed places count towards maxParticles at once. New particles
    // first move in the next step.
    std::erase_if(_particles, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });

    if (_playing && _emitting) {
        float d = dt;
        // Only the rest of the step emits: with dt 0.1 and 0.04 of delay left, 0.06 remains.
        if (_delayLeft > 0.0f) {
            float used = std::min(d, _delayLeft);
            _delayLeft -= used;
            d -= used;
        }
        // With a zero duration, a looping system would never bring `to` below it and the loop
        // would not end.
        if (d > 0.0f && _main.duration > 0.0f) {
            float from = _time, to = _time + d;
            // Each pass runs to the end of the duration at most, then wraps. With duration 1,
            // _time 0.8 and d 0.5, the passes cover 0.8 to 1 and 0 to 0.3.
            for (;;) {
                float end = std::min(to, _main.duration);
                if (_emission.enabled) {
                    _emitCarry += _emission.rateOverTime * (end - from);
                    // The fraction is carried over, so low rates still emit: at rate 10, steps of
                    // 0.25 s give 2.5, then 3.0, emitting 2 and then 3.
                    int n = static_cast<int>(_emitCarry);
                    _emitCarry -= static_cast<float>(n);
                    Emit(n);
                    FireBursts(from, end);
                }
                _burstsFromStart = false;
                if (to < _main.duration) {
                    _time = to;
                    break;
                }
                if (!_main.loop) {
                    _time = _main.duration;
                    _emitting = false;
                    break;
                }
                to -= _main.duration;
                from = 0.0f;
                // A step ending exactly on the duration makes one more pass of zero length, which
                // fires bursts at time 0 and clears the flag, so the next step does not repeat
                // them.
                _burstsFromStart = true;
            }
        }
    }
    // Waits for the last particle, so a one-shot effect counts as playing until nothing is left of
    // it.
    if (_playing && !_emitting && _particles.empty()) _playing = false;
}

namespace {
// The billboards' geometry as it is built, shared by every system (they are
// built one at a time, each copied into its mesh at once) and kept between
// frames, so that building allocates nothing once it has held the most
// particles any system had.
struct BillboardScratch {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> triangles;
};
BillboardScratch& Scratch() {
    static BillboardScratch s;
    return s;
}
}  // namespace

// Vertices come out in world space for both simulation spaces, so the mesh needs no object
// transform when drawn. Quads follow the particles' storage order, not their depth.
void ParticleSystem::BuildBillboards(const Camera& camera, Mesh& into) const {
    const Vector3 right = camera.transform()->right(), up = camera.transform()->up();
    const bool local = _main.simulationSpace == ParticleSystemSimulationSpace::Local && transform();
    const Matrix4x4& toWorld = transform()->localToWorldMatrix();
    BillboardScratch& s = Scratch();
    std::vector<Vector3>& v = s.vertices;
    std::vector<Vector2>& uv = s.uv;
    std::vector<Color>& colors = s.colors;
    std::vector<int>& tri = s.triangles;
    v.clear();
    uv.clear();
    colors.clear();
    tri.clear();
    for (const Particle& p : _particles) {
        Vector3 c = local ? toWorld.MultiplyPoint3x4(p.position) : p.position;
        Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        int base = static_cast<int>(v.size());
        v.insert(v.end(), {c - r - u, c - r + u, c + r + u, c + r - u});
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        colors.insert(colors.end(), 4, p.color);
        // Bottom left, top left, top right is clockwise for the camera. The second particle has
        // base 4 and gets 4, 5, 6 and 4, 6, 7.
        tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Copied into the mesh's own storage, which keeps its size too.
    into.Clear(false);
    // Needs the Clear before it: with last frame's indices still there, a drop in particles would
    // leave some past the new vertices, and SetVertices throws on that.
    into.SetVertices(std::span<const Vector3>(v));
    into.SetUVs(std::span<const Vector2>(uv));
    into.SetColors(std::span<const Color>(colors));
    // Comes after the vertices because indices are checked against them. The false leaves the
    // bounds uncalculated.
    into.SetTriangles(std::span<const int>(tri), 0, false);
}

void ParticleRange::DeclareFields(FieldList<ParticleRange>& f) {
    f.Add("min", &ParticleRange::min).Add("max", &ParticleRange::max);
}

void ParticleSystemBurst::DeclareFields(FieldList<ParticleSystemBurst>& f) {
    f.Add("time", &ParticleSystemBurst::time).Add("count", &ParticleSystemBurst::count)
        .Add("cycles", &ParticleSystemBurst::cycles).Add("repeatInterval", &ParticleSystemBurst::repeatInterval);
}

}  // namespace Engine
