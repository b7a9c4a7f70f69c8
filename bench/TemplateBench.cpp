// Instantiating a 50-object template: the path the object pool takes for a
// tile or an effect that has no free instance. Target: under 0.2 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/TemplateReader.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"

using namespace Engine;

namespace {

// Builds the JSON text of a 50-object template and measures two costs: copying the object tree
// read from it, and reading the text itself. The two component types give that work its content:
// plain values on the parts, and references from each group to its parts. Both benchmarks start
// from a reset world and register the two types before reading, since the text refers to them by
// name.
class BenchPart : public Behaviour {
    ENGINE_COMPONENT(BenchPart, Behaviour)
public:
    int hp = 0;
    float weight = 0.0f;
    Vector3 rest;
    Quaternion restRotation;
    static void DeclareFields(FieldList<BenchPart>& f) {
        // These names are the keys under "fields" in the template text, so a renamed field must
        // change in both places.
        f.Add("hp", &BenchPart::hp).Add("weight", &BenchPart::weight).Add("rest", &BenchPart::rest);
        f.Add("restRotation", &BenchPart::restRotation);
    }
};

class BenchGroup : public Behaviour {
    ENGINE_COMPONENT(BenchGroup, Behaviour)
public:
    Ref<Transform> root;
    std::vector<Ref<BenchPart>> parts;
    std::vector<Ref<GameObject>> objects;
    Color tint;
    static void DeclareFields(FieldList<BenchGroup>& f) {
        // "parts" is filled from references that name a component, "objects" from references with
        // a path alone.
        f.Add("root", &BenchGroup::root).Add("parts", &BenchGroup::parts).Add("objects", &BenchGroup::objects);
        f.Add("tint", &BenchGroup::tint);
    }
};

// A root and 7 groups of 6 parts: 50 objects, each part with a component,
// each group with references to its parts.
std::string FiftyObjectTemplate() {
    std::string groups;
    for (int g = 0; g < 7; ++g) {
        std::string children, parts, objects;
        for (int p = 0; p < 6; ++p) {
            const std::string name = "Part" + std::to_string(p);
            // The index becomes the local y position, so Part3 sits at [0,3,0]; the comma goes
            // before every entry but the first.
            children += std::string(p ? "," : "") + R"({"name":")" + name +
                        R"(","transform":{"position":[0,)" + std::to_string(p) +
                        R"(,0],"rotation":[0,30,0]},"components":[{"type":"BenchPart","fields":{"hp":3,"weight":1.5,"rest":[1,2,3],"restRotation":[0,90,0]}}]})";
            // Paths start below the template's root: group 2, part 3 gives
            // {"ref":"Group2/Part3","component":"BenchPart"}, without "Fifty".
            parts += std::string(p ? "," : "") + R"({"ref":"Group)" + std::to_string(g) + "/" + name + R"(","component":"BenchPart"})";
            objects += std::string(p ? "," : "") + R"({"ref":"Group)" + std::to_string(g) + "/" + name + R"("})";
        }
        groups += std::string(g ? "," : "") + R"({"name":"Group)" + std::to_string(g) +
                  R"(","components":[{"type":"BenchGroup","fields":{"root":{"ref":"."},"parts":[)" + parts +
                  "],\"objects\":[" + objects + R"(],"tint":"#FF8000"}}],"children":[)" + children + "]}";
    }
    return R"({"name":"Fifty","children":[)" + groups + "]}";
}

// Counts the object itself plus its whole subtree, so it needs a non-null object; the caller tests
// for null first.
int CountObjects(const GameObject* o) {
    int n = 1;
    for (int i = 0; i < o->ChildCount(); ++i) n += CountObjects(o->ChildObject(i));
    return n;
}

void BM_InstantiateFiftyObjectTemplate(benchmark::State& state) {
    World::Reset();
    TypeRegistry::Register<BenchPart>();
    TypeRegistry::Register<BenchGroup>();
    GameObject* tmpl = TemplateReader::Read(FiftyObjectTemplate(), "bench.prefab", "Bench", "Fifty");
    // 1 root + 7 groups + 7 * 6 parts = 50; another total would make the timings describe a
    // different template.
    if (!tmpl || CountObjects(tmpl) != 50) {
        state.SkipWithError("template did not build");
        return;
    }
    GameObject* parent = GameObject::Create("Pool");
    std::int64_t n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GameObject* copy = GameObject::Instantiate(tmpl, parent->transform());
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(copy);
        // Only the Instantiate call lies between the two clock readings, so destroying the copy
        // and stepping the world stay out of the reported time. The value is in seconds, and
        // counts because the benchmark is registered with UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        Object::DestroyImmediate(copy);
        // The world drops deleted slots at the end of a frame.
        if (++n % 64 == 0) World::Get().Step(0.0f);
    }
    // A literal is enough here, as the count was checked before the loop.
    state.counters["objects"] = 50;
    World::Reset();
}
BENCHMARK(BM_InstantiateFiftyObjectTemplate)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Reading the same template from its text, for comparison (done once per run).
void BM_ReadFiftyObjectTemplate(benchmark::State& state) {
    World::Reset();
    TypeRegistry::Register<BenchPart>();
    TypeRegistry::Register<BenchGroup>();
    // Built once before the loop, so joining the strings is not measured.
    const std::string text = FiftyObjectTemplate();
    for (auto _ : state) {
        GameObject* tmpl = TemplateReader::Read(text, "bench.prefab", "Bench", "Fifty");
        benchmark::DoNotOptimize(tmpl);
        // Unlike in the instantiation benchmark, the destruction and the world step are inside the
        // measured time here.
        Object::DestroyImmediate(tmpl);
        World::Get().Step(0.0f);
    }
    World::Reset();
}
BENCHMARK(BM_ReadFiftyObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
