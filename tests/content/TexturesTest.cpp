/*
 * Loads the game's images and sprite files through the resource system and checks them against
 * what the layouts rely on. One test goes through a fixed list of images with their sizes and
 * corner opacity; the other walks the texture folder for sprite files and checks that their
 * borders leave room in the middle. Images are named by their path under the content root, without
 * an extension.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/Resources.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace fs = std::filesystem;
using Engine::Resources;

namespace {

fs::path ContentRoot() {
    if (const char* content = std::getenv("VORNIK_CONTENT"); content && *content)
        return fs::path(content).lexically_normal();
    return fs::path(VORNIK_SOURCE_DIR) / "content";
}

class TexturesTest : public ::testing::Test {
protected:
    // Runs before each test, so registering again must be harmless when both tests share a
    // process.
    void SetUp() override { Engine::RenderAssets::RegisterLoaders(); }
};

// The images that templates, scenes and materials name, with the sizes their
// layouts and tilings are made for, and whether the corners are see-through.
TEST_F(TexturesTest, EveryNamedImageLoadsAtItsSize) {
    struct Case {
        const char* path;
        int width, height;
        bool clearCorner;
    };
    const Case cases[] = {
        {"Textures/Roushi/Udegumi", 512, 512, true},  {"Textures/Roushi/Gakkari", 512, 512, true},
        {"Textures/Roushi/Banzai", 512, 512, true},   {"Textures/Roushi/Kamae", 512, 512, true},
        {"Textures/Roushi/Koshiate", 512, 512, true}, {"Textures/UI/Balloon", 512, 320, true},
        {"Textures/UI/Button", 256, 128, true},       {"Textures/UI/ButtonRound", 256, 256, true},
        {"Textures/UI/Panel", 128, 128, true},        {"Textures/UI/Paper", 512, 512, true},
        {"Textures/UI/Bar", 256, 32, true},           {"Textures/UI/BarFrame", 256, 32, true},
        {"Textures/UI/Gauge", 512, 64, true},         {"Textures/UI/GaugeFrame", 512, 64, true},
        {"Textures/UI/Banner", 1024, 256, true},      {"Textures/UI/Menkyo", 256, 256, true},
        {"Textures/UI/TitleLogo", 1024, 512, true},   {"Textures/UI/Kawara/Blue", 128, 128, true},
        {"Textures/UI/Kawara/Red", 128, 128, true},   {"Textures/UI/Kawara/Black", 128, 128, true},
        {"Textures/UI/Kawara/Yellow", 128, 128, true}, {"Textures/UI/Close", 128, 128, true},
        {"Textures/UI/Knob", 96, 96, true},           {"Textures/UI/White", 16, 16, false},
        {"Textures/Effects/Slash", 512, 128, true},   {"Textures/Effects/Spark", 128, 128, true},
        {"Textures/Effects/Smoke", 128, 128, true},   {"Textures/Effects/Chip", 64, 64, true},
        {"Textures/Dojo/Floor", 256, 256, false},     {"Textures/Dojo/Wall", 256, 256, false},
        {"Textures/Dojo/Wood", 256, 256, false},
    };
    for (const Case& c : cases) {
        auto texture = Resources::Load<Engine::Texture2D>(c.path);
        // Stops the test at the first image that does not load, as the lines below use the
        // pointer.
        ASSERT_NE(texture, nullptr) << c.path;
        EXPECT_EQ(texture->width(), c.width) << c.path;
        EXPECT_EQ(texture->height(), c.height) << c.path;
        // One corner pixel stands for the whole edge. Only the White image and the three Dojo
        // surfaces are expected to be opaque there.
        const int alpha = texture->GetPixel32(0, 0).a;
        if (c.clearCorner)
            EXPECT_EQ(alpha, 0) << c.path << " should be transparent around the picture";
        else
            EXPECT_EQ(alpha, 255) << c.path << " should be opaque to its edge";
    }
}

// Sliced images carry their borders in a sprite file beside the image.
TEST_F(TexturesTest, SpriteFilesGiveBordersInsideTheirImages) {
    int found = 0;
    for (const auto& e : fs::recursive_directory_iterator(ContentRoot() / "Textures")) {
        if (e.path().extension() != ".sprite") continue;
        ++found;
        // Turns the file's place on disk into a resource path: content/Textures/UI/Button.sprite
        // becomes "Textures/UI/Button". generic_string keeps the slashes forward on every
        // platform.
        const std::string path = fs::relative(e.path(), ContentRoot()).replace_extension().generic_string();
        auto sprite = Resources::Load<Engine::Sprite>(path);
        ASSERT_NE(sprite, nullptr) << path;
        EXPECT_TRUE(sprite->hasBorder()) << path;
        const auto b = sprite->border();
        const auto r = sprite->rect();
        // The two opposite borders together must be strictly smaller than the rect, or no middle
        // strip is left to stretch. With 32 on each side, 64 are taken from the width and 64 from
        // the height.
        EXPECT_LT(b.x + b.z, r.width) << path;
        EXPECT_LT(b.y + b.w, r.height) << path;
    }
    // Without a minimum, a folder with no sprite files would pass, since the loop would check
    // nothing.
    EXPECT_GE(found, 2) << "Button and Panel are drawn sliced";
    auto button = Resources::Load<Engine::Sprite>("Textures/UI/Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->border(), Engine::Vector4(32, 32, 32, 32));
}

}  // namespace
