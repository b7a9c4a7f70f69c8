/*
 * Checks the meshes an Image builds when filled, sliced, fitted to its sprite's aspect or left
 * without a sprite. The tests set up an image on the fixture's canvas and compare the resulting
 * vertices with values worked out by hand. Mesh() and Area() look at the image's own geometry,
 * measured from its pivot, while the canvas's draw batches hold the same corners in canvas
 * coordinates. SetUp must have run first, because it creates the canvas and both sprites.
 */
#include <cmath>
#include <set>

#include "UiFixture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace UiTest;

namespace {

class ImageTest : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        canvas = MakeCanvas();
        // The sliced sprite is the right half of an atlas, so its uvs do not start at 0.
        atlas = Texture2D::Create(60, 30);
        // A border of 10 on a 30 x 30 sprite leaves a 10 x 10 middle. In the 60 wide atlas the
        // vertical cuts therefore fall at u 40/60 and 50/60.
        sliced = Sprite::Create(atlas, Engine::Rect(30, 0, 30, 30), Vector2(0.5f, 0.5f), 100.0f, Vector4(10, 10, 10, 10));
        wide = Sprite::Create(Texture2D::Create(200, 100));
    }

    Image* Make(Vector2 size) { return MakeImage("Img", canvas->transform(), Vector2(), size); }

    // Vertices of the image's own mesh (rect space, pivot at the centre).
    static std::vector<UIVertex> Mesh(Image* img) {
        // Rebuilding here brings the mesh up to date with the setters just called, without running
        // a frame. The vertices are returned as a copy, so a later rebuild leaves the caller's
        // result alone.
        img->Rebuild();
        return img->mesh().vertices();
    }

    static float Area(const VertexHelper& vh) {
        float area = 0.0f;
        const auto& v = vh.vertices();
        const auto& idx = vh.indices();
        for (std::size_t i = 0; i < idx.size(); i += 3) {
            Vector3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
            // Half the cross product of two edges, made positive so that winding does not matter.
            // Overlapping triangles count twice, so a fan that covers itself shows up as too large
            // an area.
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
        }
        return area;
    }

    Canvas* canvas = nullptr;
    std::shared_ptr<Texture2D> atlas;
    std::shared_ptr<Sprite> sliced, wide;
};

// One linear fill and the quad it must give. Origin 0 keeps the left or bottom end and origin 1
// the right or top end.
struct LinearFill {
    Image::FillMethod method;
    int origin;
    float amount;
    Vector2 min, max;      // expected quad in rect space
    Vector2 uvMin, uvMax;  // expected texture span
};

TEST_F(ImageTest, LinearFillsCutTheQuadAndItsUvsFromTheOrigin) {
    using M = Image::FillMethod;
    const LinearFill cases[] = {
        {M::Horizontal, 0, 0.25f, {-50, -50}, {-25, 50}, {0, 0}, {0.25f, 1}},
        {M::Horizontal, 1, 0.25f, {25, -50}, {50, 50}, {0.75f, 0}, {1, 1}},
        {M::Vertical, 0, 0.5f, {-50, -50}, {50, 0}, {0, 0}, {1, 0.5f}},
        {M::Vertical, 1, 0.1f, {-50, 40}, {50, 50}, {0, 0.9f}, {1, 1}},
        {M::Horizontal, 0, 1.0f, {-50, -50}, {50, 50}, {0, 0}, {1, 1}},
    };
    Image* img = Make(Vector2(100, 100));
    img->SetType(Image::Type::Filled);
    for (const LinearFill& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.method) << " origin " << c.origin << " amount " << c.amount);
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.origin);
        img->SetFillAmount(c.amount);
        auto v = Mesh(img);
        // Stops the test here on a wrong count, because v[0] and v[2] are read next. They are
        // opposite corners, the minimum and the maximum of the quad.
        ASSERT_EQ(v.size(), 4u);
        EXPECT_TRUE(Vector2::ApproxEqual(Vector2(v[0].position), c.min, 1e-4f));
        EXPECT_TRUE(Vector2::ApproxEqual(Vector2(v[2].position), c.max, 1e-4f));
        EXPECT_TRUE(Vector2::ApproxEqual(v[0].uv, c.uvMin, 1e-5f));
        EXPECT_TRUE(Vector2::ApproxEqual(v[2].uv, c.uvMax, 1e-5f));
    }
    img->SetFillAmount(0.0f);
    // An amount of zero yields no vertices at all, not a quad of zero width.
    EXPECT_TRUE(Mesh(img).empty());
    img->SetFillAmount(7.0f);
    // Amounts above 1 are clamped when set, so 7 reads back as 1.
    EXPECT_EQ(img->fillAmount(), 1.0f);
}

TEST_F(ImageTest, RadialFillCoversItsShareOfTheRectAndTurnsTheChosenWay) {
    Image* img = Make(Vector2(100, 100));
    img->SetType(Image::Type::Filled);
    img->SetFillMethod(Image::FillMethod::Radial360);
    img->SetFillOrigin(int(Image::Origin360::Bottom));
    // At multiples of 45 degrees the swept area of a square is exactly proportional.
    for (float amount : {0.125f, 0.25f, 0.5f, 0.875f, 1.0f}) {
        img->SetFillAmount(amount);
        img->Rebuild();
        EXPECT_NEAR(Area(img->mesh()), 10000.0f * amount, 0.5f) << amount;
    }

    // A quarter from the bottom: clockwise sweeps the lower-left quadrant, the other way the lower-right.
    img->SetFillAmount(0.25f);
    for (bool clockwise : {true, false}) {
        img->SetFillClockwise(clockwise);
        for (const UIVertex& v : Mesh(img)) {
            // Both directions start at the bottom centre and sweep 90 degrees, so neither may rise
            // above the middle; the sign of x tells them apart.
            EXPECT_LE(v.position.y, 1e-4f);
            if (clockwise)
                EXPECT_LE(v.position.x, 1e-4f);
            else
                EXPECT_GE(v.position.x, -1e-4f);
            // uvs follow the positions over the full texture.
            EXPECT_NEAR(v.uv.x, v.position.x / 100.0f + 0.5f, 1e-5f);
        }
    }
    // An origin outside the range is rejected with an exception, unlike the fill amount, which is
    // clamped.
    EXPECT_THROW(img->SetFillOrigin(4), std::invalid_argument);
}

TEST_F(ImageTest, SlicedImageKeepsItsBordersAndStretchesTheMiddle) {
    Image* img = Make(Vector2(100, 60));
    img->SetSprite(sliced);
    img->SetType(Image::Type::Sliced);
    auto v = Mesh(img);
    // Nine patches with four vertices each, none shared between neighbours.
    ASSERT_EQ(v.size(), 36u);
    std::set<float> xs, ys, us;
    for (const UIVertex& x : v) {
        xs.insert(x.position.x);
        ys.insert(x.position.y);
        // Snaps u to steps of 1/6000 so that tiny float differences do not add extra entries to
        // the set. The expected cuts land on whole steps: 3000, 4000, 5000 and 6000.
        us.insert(std::round(x.uv.x * 6000.0f) / 6000.0f);
    }
    EXPECT_EQ(xs, (std::set<float>{-50, -40, 40, 50}));
    EXPECT_EQ(ys, (std::set<float>{-30, -20, 20, 30}));
    // Texture coordinates of the atlas's right half, cut at the border.
    ASSERT_EQ(us.size(), 4u);
    auto u = us.begin();
    EXPECT_NEAR(*u++, 0.5f, 1e-4f);
    EXPECT_NEAR(*u++, 0.5f + 10.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(*u++, 1.0f - 10.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(*u++, 1.0f, 1e-4f);
    const auto& batches = canvas->drawBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].texture, atlas.get());

    img->SetFillCenter(false);
    // Dropping the centre patch leaves eight of the nine, 8 * 4 = 32 vertices.
    EXPECT_EQ(Mesh(img).size(), 32u);

    // Narrower than both borders: they share the width instead of overlapping.
    RT(img->gameObject())->SetSizeDelta(Vector2(15, 60));
    xs.clear();
    for (const UIVertex& x : Mesh(img)) xs.insert(x.position.x);
    // The borders want 10 + 10 = 20 but have 15, so each shrinks to 7.5. Their inner edges meet at
    // 0, which is why the set holds three values instead of four.
    EXPECT_EQ(xs, (std::set<float>{-7.5f, 0.0f, 7.5f}));

    // Without a border the sliced image draws as a simple one.
    img->SetSprite(wide);
    // The centre is still switched off here, yet the full quad is drawn: that setting has no
    // effect without a border.
    EXPECT_EQ(Mesh(img).size(), 4u);
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteInsideTheRectAroundThePivot) {
    Image* img = Make(Vector2(100, 100));
    img->SetSprite(wide);
    img->SetPreserveAspect(true);
    auto v = Mesh(img);
    // The sprite is 2:1, so a 100 wide rect gives it a height of 50, centred on the pivot from -25
    // to 25.
    EXPECT_TRUE(Vector2::ApproxEqual(Vector2(v[0].position), Vector2(-50, -25)));
    EXPECT_TRUE(Vector2::ApproxEqual(Vector2(v[2].position), Vector2(50, 25)));
    RT(img->gameObject())->SetPivot(Vector2(0.5f, 0.0f));
    v = Mesh(img);
    // With the pivot on the bottom edge the fitted quad stands on it, starting at y 0 instead of
    // floating in the middle.
    EXPECT_TRUE(Vector2::ApproxEqual(Vector2(v[0].position), Vector2(-50, 0)));
}

TEST_F(ImageTest, WithoutASpriteTheImageIsAQuadOfItsColour) {
    Image* img = Make(Vector2(20, 10));
    img->SetColor(Color(0.2f, 0.4f, 0.6f, 0.5f));
    const auto& batches = canvas->drawBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].texture, nullptr);
    ASSERT_EQ(batches[0].indices.size(), 6u);
    EXPECT_EQ(batches[0].vertices[0].color, Color(0.2f, 0.4f, 0.6f, 0.5f));
    // The 20 x 10 image is centred at (540, 960), so its first corner is at (540 - 10, 960 - 5).
    EXPECT_TRUE(Vector3::ApproxEqual(batches[0].vertices[0].position, Vector3(530, 955, 0)));
}

}  // namespace
