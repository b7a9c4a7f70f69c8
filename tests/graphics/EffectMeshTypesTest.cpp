// Templates carry the mesh effect components with their settings.
#include <gtest/gtest.h>

#include <typeindex>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/JsonUtility.h"
#include "engine/reflect/TypeRegistry.h"
#include "graphics/EffectMeshTypes.h"
#include "graphics/Gradient.h"
#include "graphics/GradientMeshRenderer.h"
#include "graphics/WaterSurface.h"

using namespace Engine;
using Quillmoor::Rendering::Gradient;
using Quillmoor::Rendering::GradientMeshRenderer;
using Quillmoor::Rendering::GradientMode;
using Quillmoor::Rendering::WaterSurface;

namespace {

// Instantiating can only carry over settings of components the type registry knows, so
// registration comes first and both entries are checked before a template is built. Every value
// set below is meant to differ from what a new component would have.
TEST(EffectMeshTypes, CopiesOfATemplateKeepTheSettings) {
    Quillmoor::RegisterEffectMeshTypes();
    ASSERT_NE(TypeRegistry::Find(std::type_index(typeid(WaterSurface))), nullptr);
    ASSERT_NE(TypeRegistry::Find(std::type_index(typeid(GradientMeshRenderer))), nullptr);

    auto* original = GameObject::Create("Effects", {.asTemplate = true});
    auto* water = original->AddComponent<WaterSurface>();
    water->SetDivideCount({6, 4});
    water->SetSideSizeX(3.0f);
    water->SetWither(0.9f);
    auto* gradient = original->AddComponent<GradientMeshRenderer>();
    // One colour key, no alpha keys and mode 1, which has to read as Fixed. The key count and the
    // mode are checked first, so a failed parse is not mistaken for a failed copy.
    const Gradient vertical = JsonUtility::FromJson<Gradient>(
        R"({"colorKeys": [{"color": [1, 0, 0, 1], "time": 0.25}], "alphaKeys": [], "mode": 1})");
    ASSERT_EQ(vertical.colorKeys().size(), 1u);
    EXPECT_EQ(vertical.mode(), GradientMode::Fixed);
    gradient->SetVerticalGradient(vertical);
    gradient->SetBlendMode(GradientMeshRenderer::BlendMode::Add);

    GameObject* copy = GameObject::Instantiate(original);
    auto* copiedWater = copy->GetComponent<WaterSurface>();
    ASSERT_NE(copiedWater, nullptr);
    EXPECT_EQ(copiedWater->divideCount().x, 6);
    EXPECT_EQ(copiedWater->divideCount().y, 4);
    // Exact comparison is fine for these floats, because a copy does no arithmetic on them.
    EXPECT_EQ(copiedWater->sideSizeX(), 3.0f);
    EXPECT_EQ(copiedWater->wither(), 0.9f);
    auto* copiedGradient = copy->GetComponent<GradientMeshRenderer>();
    ASSERT_NE(copiedGradient, nullptr);
    // Compares the whole gradient, keys and mode, with the one that was set.
    EXPECT_TRUE(copiedGradient->verticalGradient() == vertical);
    EXPECT_EQ(copiedGradient->blendMode(), GradientMeshRenderer::BlendMode::Add);
    // There is no fixture here to clear the world, so the test does it itself.
    World::Reset();
}

}  // namespace
