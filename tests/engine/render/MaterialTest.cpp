#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

using namespace Engine;

namespace {

TEST(MaterialTest, PropertiesReadBackWhatWasSet) {
    // A material may have no shader at all: its properties live in the material and can be set and
    // read without one.
    Material m(nullptr);
    auto tex = Texture2D::Create(2, 2);
    Matrix4x4 mat = Matrix4x4::Translate({1, 2, 3});
    m.SetFloat("_Weight", 0.25f);
    m.SetInt("_Count", 7);
    m.SetColor("_Tint", Color(0.1f, 0.2f, 0.3f, 0.4f));
    m.SetVector("_Offset", Vector4(1, 2, 3, 4));
    m.SetMatrix("_ViewToWorld", mat);
    m.SetTexture("_HatchingTex", tex);
    // The setter without a name writes the "_Color" property, as the two reads below show.
    m.SetColor(Color::red());
    EXPECT_FLOAT_EQ(m.GetFloat("_Weight"), 0.25f);
    EXPECT_EQ(m.GetInt("_Count"), 7);
    EXPECT_EQ(m.GetColor("_Tint"), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.GetVector("_Offset"), Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.GetMatrix("_ViewToWorld"), mat);
    EXPECT_EQ(m.GetTexture("_HatchingTex"), tex);
    EXPECT_EQ(m.color(), Color::red());
    EXPECT_EQ(m.GetColor("_Color"), Color::red());
    EXPECT_TRUE(m.HasProperty("_Weight"));
    // Unset names and names of another kind read as empty values.
    EXPECT_FALSE(m.HasProperty("_Missing"));
    EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(m.GetFloat("_Tint"), 0.0f);
    EXPECT_EQ(m.GetTexture("_Weight"), nullptr);
    EXPECT_EQ(m.GetMatrix("_Missing"), Matrix4x4::identity());
    // Colours and vectors are the same four numbers to a shader.
    EXPECT_EQ(m.GetVector("_Tint"), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(MaterialTest, TextureScaleAndOffsetShareOneVector) {
    Material m(nullptr);
    m.SetTextureOffset("_MainTex", {0.5f, 0.25f});
    m.SetTextureScale("_MainTex", {2, 3});
    // Scale sits in x and y, offset in z and w. The scale is set second and must leave the offset
    // already stored there alone.
    EXPECT_EQ(m.GetVector("_MainTex_ST"), Vector4(2, 3, 0.5f, 0.25f));
}

TEST(MaterialTest, RendererMaterialIsACopyTheSharedOneDoesNotSee) {
    auto shared = Material::Create(nullptr);
    shared->SetColor(Color::blue());
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    rb->SetSharedMaterial(shared);
    // The first call to material() copies the shared material and puts the copy in this renderer's
    // place. From then on sharedMaterial() on it returns the copy too, while the other renderer
    // keeps the original.
    ra->material()->SetColor(Color::green());
    EXPECT_EQ(ra->material()->color(), Color::green());
    EXPECT_EQ(shared->color(), Color::blue());
    EXPECT_EQ(rb->sharedMaterial(), shared);
    EXPECT_EQ(ra->material(), ra->sharedMaterial());  // made once, then kept
    World::Reset();
}

TEST(ShaderTest, FindResolvesContentNamesAndCaches) {
    auto a = Shader::Find("Shaders/Unlit");
    ASSERT_NE(a, nullptr);
    // The same pointer comes back, so materials that ask for one name share one shader.
    EXPECT_EQ(Shader::Find("Shaders/Unlit"), a);
    EXPECT_NE(Shader::Find("Unlit"), nullptr);  // looked up under Shaders/
    EXPECT_NE(Shader::Find("UI/Default"), nullptr);
    EXPECT_EQ(Shader::Find("UI/Default")->renderState().blend, BlendMode::Alpha);
}

TEST(ShaderTest, MissingShaderIsNamedInTheErrorAndMaterialsDrawTheErrorShader) {
    LogCapture log;
    EXPECT_EQ(Shader::Find("Shaders/DoesNotExist"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Shaders/DoesNotExist"));
    Material m(nullptr);
    EXPECT_EQ(m.drawingShader(), Shader::errorShader());
    EXPECT_EQ(Shader::Find("../../etc/passwd"), nullptr);  // content paths stay inside the folder
}

TEST(ShaderTest, PragmasSetRenderState) {
    LogCapture log;
    auto s = Shader::FromCombinedSource("Test/State", "#pragma blend additive\n#pragma zwrite off\n"
                                                      "#pragma ztest always\n  #pragma cull front\n"
                                                      "#pragma queue 3100\n#pragma blend sideways\n"
                                                      "#pragma optimize(off)\nvoid main() {}\n");
    const ShaderRenderState& st = s->renderState();
    EXPECT_EQ(st.blend, BlendMode::Additive);
    EXPECT_FALSE(st.zWrite);
    EXPECT_EQ(st.zTest, CompareFunction::Always);
    EXPECT_EQ(st.cull, CullMode::Front);
    EXPECT_EQ(st.queue, 3100);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "sideways"));
    Material m(s);
    // The shader's queue holds until the material sets its own, which then wins.
    EXPECT_EQ(m.renderQueue(), 3100);
    m.SetRenderQueue(2000);
    EXPECT_EQ(m.renderQueue(), 2000);
}

TEST(RenderTextureTest, TemporariesAreReusedOnlyWhenReleased) {
    auto a = RenderTexture::GetTemporary(32, 16, 0, FilterMode::Point);
    auto b = RenderTexture::GetTemporary(32, 16, 0, FilterMode::Point);
    EXPECT_NE(a, b);
    RenderTexture::ReleaseTemporary(a);
    // The request matches the released texture in size, depth and filter, so the pool returns that
    // very object. While it was still held, the same request had to give a different one.
    EXPECT_EQ(RenderTexture::GetTemporary(32, 16, 0, FilterMode::Point), a);
    EXPECT_NE(RenderTexture::GetTemporary(32, 16, 24, FilterMode::Point), a);  // other depth
    EXPECT_EQ(a->width(), 32);
    EXPECT_EQ(a->height(), 16);
    // Both sizes must be above zero, and a depth of 8 is not accepted.
    EXPECT_THROW(RenderTexture::Create(0, 4), std::invalid_argument);
    EXPECT_THROW(RenderTexture::Create(4, 4, 8), std::invalid_argument);
}

}  // namespace
