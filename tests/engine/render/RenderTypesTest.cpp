/*
 * Writes a mesh, a material and a prefab to a temporary directory, loads the prefab through
 * Resources and checks that an instantiated clone carries the values of the JSON. The steps depend
 * on each other: the render types are registered so that type names in the prefab can be resolved,
 * then the files are written, mounted, loaded and cloned. Clean-up starts with the scene and ends
 * with the directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Volume.h"

using namespace Engine;

namespace {

TEST(RenderTypesTest, TemplatesCarryRenderComponentsAndClonesKeepThem) {
    RegisterRenderTypes();
    RegisterRenderTypes();  // twice is harmless
    // The process id keeps test runs going on at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("vornik_render_types_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Prefabs");
    // ASSERT_NE returns from the lambda only, so a failed open is reported but the test goes on to
    // the mount and load. fopen creates no directories, hence the Prefabs folder is made first.
    auto write = [&](const std::string& name, const char* text) {
        FILE* f = std::fopen((dir / name).string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    // One triangle; face indices in OBJ count from 1.
    write("Tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    write("Red.mat", R"({"shader": "Shaders/Unlit", "colors": {"_Color": "#FF0000"}})");
    // Enums are given by name, colours as an array or a hex string, and assets by name without
    // extension: "Tri" and "Red" are the two files above. The rate is 0 and playOnAwake is off, so
    // the burst of 12 is the one source of particles once Play is called.
    write("Prefabs/Spark.prefab", R"({
  "components": [
    {"type": "ParticleSystem", "fields": {
      "_main": {"duration": 1.5, "loop": false, "startLifetime": {"min": 0.5, "max": 1}, "startSpeed": {"min": 2, "max": 2},
                "startSize": {"min": 0.3, "max": 0.3}, "startColor": [1, 0.5, 0, 1], "simulationSpace": "World",
                "playOnAwake": false, "gravityModifier": 0.5},
      "_emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 12}]},
      "_shape": {"shapeType": "Sphere", "radius": 0.2}}},
    {"type": "Light", "fields": {"_type": "Point", "_range": 3, "_color": "#FFCC00"}}
  ],
  "children": [
    {"name": "Tile", "components": [
      {"type": "MeshFilter", "fields": {"_mesh": "Tri"}},
      {"type": "MeshRenderer", "fields": {"_materials": ["Red"]}}]},
    {"name": "Eye", "components": [
      {"type": "Camera", "fields": {"_fieldOfView": 30, "_clearFlags": "SolidColor", "_cullingMask": 5,
                                    "_renderType": "Overlay", "_rect": [0, 0, 0.5, 1], "_renderPostProcessing": true}},
      {"type": "Volume", "fields": {"_weight": 0.25, "_priority": 2}}]}
  ]
})");
    ASSERT_TRUE(Resources::Mount(dir.string()));
    auto prefab = Resources::Load<GameObject>("Prefabs/Spark");
    ASSERT_NE(prefab, nullptr);
    GameObject* clone = GameObject::Instantiate(prefab.get());
    ASSERT_NE(clone, nullptr);

    auto* ps = clone->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->main().duration, 1.5f);
    EXPECT_FALSE(ps->main().loop);
    EXPECT_FLOAT_EQ(ps->main().startLifetime.min, 0.5f);
    EXPECT_EQ(ps->main().startColor, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(ps->main().simulationSpace, ParticleSystemSimulationSpace::World);
    ASSERT_EQ(ps->emission().bursts.size(), 1u);
    EXPECT_EQ(ps->emission().bursts[0].count, 12);
    EXPECT_EQ(ps->shape().shapeType, ParticleSystemShapeType::Sphere);
    // One frame is enough for the burst at time 0, and with a lifetime of at least 0.5 s none of
    // the 12 has died by then.
    ps->Play();
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(ps->particleCount(), 12);

    auto* light = clone->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type(), LightType::Point);
    EXPECT_FLOAT_EQ(light->range(), 3.0f);

    GameObject* tile = clone->transform()->Find("Tile")->gameObject();
    auto* filter = tile->GetComponent<MeshFilter>();
    ASSERT_NE(filter->sharedMesh(), nullptr);
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 3);
    auto* renderer = tile->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer->sharedMaterial(), nullptr);
    // The hex string has no alpha digits, so this equality also checks the alpha that is filled
    // in.
    EXPECT_EQ(renderer->sharedMaterial()->color(), Color::red());
    // Clones share the assets, as the template does.
    EXPECT_EQ(renderer->sharedMaterial(), prefab->transform()->Find("Tile")->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial());

    GameObject* eye = clone->transform()->Find("Eye")->gameObject();
    auto* cam = eye->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 30.0f);
    EXPECT_EQ(cam->clearFlags(), CameraClearFlags::SolidColor);
    // 5 is binary 101, the bits of layers 0 and 2.
    EXPECT_EQ(cam->cullingMask(), 5);
    EXPECT_EQ(cam->renderType(), CameraRenderType::Overlay);
    EXPECT_EQ(cam->rect(), Rect(0, 0, 0.5f, 1));
    EXPECT_TRUE(cam->renderPostProcessing());
    EXPECT_FLOAT_EQ(eye->GetComponent<Volume>()->weight(), 0.25f);

    // The clone goes before the template and the assets it shares. The local reference is dropped
    // before the resources are cleared, and the directory is deleted only after it has been
    // unmounted.
    World::Reset();
    prefab.reset();
    Resources::Clear();
    Resources::Unmount(dir.string());
    std::filesystem::remove_all(dir);
}

}  // namespace
