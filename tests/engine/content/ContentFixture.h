#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/World.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"

namespace ContentTest {

std::vector<std::string>& Journal();

struct Stats {
    ENGINE_RECORD(Stats)
    int power = 0;
    Engine::Ref<Engine::GameObject> owner;
    static void DeclareFields(Engine::FieldList<Stats>& f) { f.Add("power", &Stats::power).Add("owner", &Stats::owner); }
};

// A tile: plain values, and the journal of its hooks.
class Tile : public Engine::Behaviour {
    ENGINE_COMPONENT(Tile, Engine::Behaviour)
public:
    int hp = 1;
    float weight = 0.0f;
    static void DeclareFields(Engine::FieldList<Tile>& f) { f.Add("hp", &Tile::hp).Add("weight", &Tile::weight); }

protected:
    void Awake() override { Journal().push_back(gameObject()->name() + ".Tile.Awake"); }
    void OnEnable() override { Journal().push_back(gameObject()->name() + ".Tile.OnEnable"); }
};

// Holds every kind of reference.
class Holder : public Engine::Behaviour {
    ENGINE_COMPONENT(Holder, Engine::Behaviour)
public:
    Engine::Ref<Engine::GameObject> target;
    Engine::Ref<Tile> tile;
    Engine::Ref<Engine::Transform> anchor;
    Engine::Ref<Engine::RectTransform> panel;
    std::vector<Engine::Ref<Tile>> tiles;
    Engine::Ref<Engine::GameObject> external;
    Engine::Ref<Engine::GameObject> prefab;
    std::shared_ptr<Engine::GameObject> prefabAsset;
    std::shared_ptr<Engine::TextAsset> note;
    Stats stats;
    static void DeclareFields(Engine::FieldList<Holder>& f) {
        f.Add("target", &Holder::target).Add("tile", &Holder::tile).Add("anchor", &Holder::anchor);
        f.Add("panel", &Holder::panel).Add("tiles", &Holder::tiles).Add("external", &Holder::external);
        f.Add("prefab", &Holder::prefab).Add("prefabAsset", &Holder::prefabAsset).Add("note", &Holder::note);
        f.Add("stats", &Holder::stats);
    }
};

// Reads a referenced sibling in Awake, as game components do.
class Reader : public Engine::Behaviour {
    ENGINE_COMPONENT(Reader, Engine::Behaviour)
public:
    Engine::Ref<Tile> source;
    int seenHp = -1;
    static void DeclareFields(Engine::FieldList<Reader>& f) { f.Add("source", &Reader::source); }

protected:
    void Awake() override {
        seenHp = source ? source->hp : -2;
        Journal().push_back(gameObject()->name() + ".Reader.Awake hp=" + std::to_string(seenHp));
    }
};

void RegisterTestTypes();

// A fresh world and cache per test, with the test content mounted on top of
// the game's.
class ContentTestBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::World::Get().Step(1.0f / 60.0f);
    }
    // Template roots outside every scene.
    static std::size_t TemplateCount();
};

// Numbers compare with a little slack (rotations pass through quaternions).
bool NearlyEqual(const Engine::Json& a, const Engine::Json& b);

}  // namespace ContentTest
