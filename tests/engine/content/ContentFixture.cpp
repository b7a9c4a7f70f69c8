/*
 * Gives each content test an empty world, resource cache and hook journal, and compares JSON trees
 * with a tolerance for numbers.
 */
#include "ContentFixture.h"
#include "engine/reflect/Json.h"

#include <cmath>

namespace ContentTest {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void RegisterTestTypes() {
    Engine::TypeRegistry::Register<Tile>();
    Engine::TypeRegistry::Register<Holder>();
    Engine::TypeRegistry::Register<Reader>();
}

void ContentTestBase::SetUp() {
    // A static initialiser runs once per process, so the test data is mounted a single time
    // however many tests call SetUp. If it fails, each later test fails here too.
    static const bool mounted = Engine::Resources::Mount(VORNIK_SOURCE_DIR "/tests/data");
    ASSERT_TRUE(mounted);
    Engine::World::Reset();
    Engine::Resources::Clear();
    RegisterTestTypes();
    Journal().clear();
}

void ContentTestBase::TearDown() {
    Engine::Resources::Clear();
    Engine::World::Reset();
}

std::size_t ContentTestBase::TemplateCount() {
    std::vector<Engine::GameObject*> roots;
    Engine::World::Get().RootObjects(Engine::World::kTemplateScene, roots);
    return roots.size();
}

bool NearlyEqual(const Engine::Json& a, const Engine::Json& b) {
    // Comes before the type check so that an integer 2 and a float 2.0005 match.
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) < 1e-3;
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!NearlyEqual(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        // The sizes are equal by now, so finding each key of a in b also rules out extra keys in
        // b.
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !NearlyEqual(it.value(), b[it.key()])) return false;
        return true;
    }
    return a == b;
}

}  // namespace ContentTest
