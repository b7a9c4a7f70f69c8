// A picture loaded without a graphics device is decoded only when its pixels
// are asked for; what it then gives is what an eager decode gives.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Texture2D.h"

namespace {

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kImage = std::string(VORNIK_SOURCE_DIR) + "/content/Textures/Dojo/Wood.png";

TEST(TextureDecodeTest, APictureLoadedWithoutADeviceHasItsSizeAndOnRequestEveryPixelOfTheFile) {
    ASSERT_FALSE(Engine::GraphicsDevice::available());
    const std::vector<unsigned char> bytes = ReadBytes(kImage);
    ASSERT_FALSE(bytes.empty());
    int w = 0, h = 0, channels = 0;
    stbi_uc* expected = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    ASSERT_NE(expected, nullptr);

    auto texture = Engine::Texture2D::LoadFromMemory(bytes.data(), bytes.size(), "Textures/Dojo/Wood.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), w);
    EXPECT_EQ(texture->height(), h);
    EXPECT_EQ(texture->GetNativeTexture(), 0u) << "no device, no upload";
    const auto& pixels = texture->GetPixels32();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The file's top row is the texture's last.
            const stbi_uc* p = expected + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
            const Engine::Color32 c = texture->GetPixel32(x, y);
            differing += c.r != p[0] || c.g != p[1] || c.b != p[2] || c.a != p[3];
        }
    }
    stbi_image_free(expected);
    EXPECT_EQ(differing, 0);
}

TEST(TextureDecodeTest, APictureWhoseDataBreaksOffIsRefusedOrNamedInAnErrorWhenFirstDecoded) {
    std::vector<unsigned char> bytes = ReadBytes(kImage);
    ASSERT_GT(bytes.size(), 200u);
    std::vector<std::string> errors;
    const int sink = Engine::Log::AddSink([&errors](Engine::LogLevel level, std::string_view text) {
        if (level == Engine::LogLevel::Error) errors.emplace_back(text);
    });
    // Not an image at all: refused at once.
    const std::vector<unsigned char> junk(64, 0x5a);
    EXPECT_EQ(Engine::Texture2D::LoadFromMemory(junk.data(), junk.size(), "Textures/Junk.png"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Textures/Junk.png"), std::string::npos);

    // The header is whole, the pixels are not: the size is known, and the
    // pixels, when asked for, are white and the file is named.
    bytes.resize(100);
    auto texture = Engine::Texture2D::LoadFromMemory(bytes.data(), bytes.size(), "Textures/Cut.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_GT(texture->width(), 0);
    EXPECT_EQ(errors.size(), 1u);
    const Engine::Color32 c = texture->GetPixel32(0, 0);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.a, 255);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("Cut"), std::string::npos);
    EXPECT_EQ(texture->GetPixels32().size(), static_cast<std::size_t>(texture->width()) * texture->height());
    Engine::Log::RemoveSink(sink);
}

}  // namespace
