/*
 * Checks text placed in the 3D world and drawn as a 2D overlay. The fixture tests hand a
 * hand-built camera matrix to the label and inspect the vertices it appends, comparing them with a
 * separately projected point. The last test runs a whole scene frame with a tagged main camera and
 * reads the shared overlay list instead.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Screen.h"
#include "platform/ui/TextMesh3D.h"
#include "platform/ui/UISystem.h"

namespace tt::test {
namespace {

constexpr Vec2 VIEWPORT{1080, 1920};

// A camera at `position` looking along its +z, as the renderer builds it: the world is
// left-handed, so GL's view gets a z flip.
Mat4 ViewProjection(Vec3 position, Quat rotation) {
    // The inverse of the camera's placement takes world points into camera space, where +z is
    // ahead. The flip turns that into the -z that glm's perspective matrix expects; without it,
    // points ahead would count as behind.
    Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) *
                glm::inverse(math::TRS(position, rotation, Vec3(1)));
    return glm::perspective(glm::radians(60.0f), VIEWPORT.x / VIEWPORT.y, 0.1f, 100.0f) * view;
}

Vec2 ProjectToPixels(const Mat4& vp, Vec3 p) {
    // Dividing by w gives -1 to 1, which is mapped to 0 to 1 and then to pixels with the origin at
    // the bottom left. The point must lie in front of the camera, where w is positive.
    Vec4 c = vp * Vec4(p, 1);
    return (Vec2(c) / c.w * 0.5f + 0.5f) * VIEWPORT;
}

// Screen-space x of the middle of glyph `i` (4 vertices per glyph).
float GlyphX(const DrawList2D& list, size_t i) {
    float x = 0;
    for (size_t k = 0; k < 4; ++k) x += list.vertices[i * 4 + k].position.x;
    return x / 4;
}

class TextMesh3DTest : public ::testing::Test {
protected:
    TextMesh3DTest() {
        go = scene.CreateObject("CoinNumber");
        // Ten units ahead of the camera, at its height and 2 to the right, which projects to about
        // (873, 960). Being off centre, it would reveal a mirrored x.
        go->transform.SetPosition({2, 1, 10});
        label = go->AddComponent<TextMesh3D>();
        label->text = "12";
    }
    Scene scene;
    GameObject* go = nullptr;
    TextMesh3D* label = nullptr;
    // Quat takes w first, so this is the identity rotation.
    const Mat4 camera = ViewProjection({0, 1, 0}, Quat(1, 0, 0, 0));
};

TEST_F(TextMesh3DTest, CentredOnItsWorldPosition) {
    DrawList2D list;
    label->AppendToScreen(camera, VIEWPORT, list);
    // Two characters with four vertices each.
    ASSERT_EQ(list.vertices.size(), 8u);
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (const Vertex2D& v : list.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    Vec2 at = ProjectToPixels(camera, go->transform.position());
    EXPECT_NEAR((lo.x + hi.x) / 2, at.x, 3.0f);
    EXPECT_NEAR((lo.y + hi.y) / 2, at.y, 6.0f)
        << "ink centre within a few pixels of the block centre";
    EXPECT_LT(GlyphX(list, 0), GlyphX(list, 1)) << "reads left to right";
    EXPECT_EQ(list.commands.size(), 1u);
}

TEST_F(TextMesh3DTest, FacingAwayMirrorsUnlessTurnedToTheCamera) {
    // Half a turn about y points the text's own x axis to the left on screen, so the first digit
    // lands right of the second.
    go->transform.SetEulerAngles({0, 180, 0});
    DrawList2D mirrored;
    label->AppendToScreen(camera, VIEWPORT, mirrored);
    EXPECT_GT(GlyphX(mirrored, 0), GlyphX(mirrored, 1));
    label->faceCamera = true;
    DrawList2D facing;
    label->AppendToScreen(camera, VIEWPORT, facing);
    EXPECT_LT(GlyphX(facing, 0), GlyphX(facing, 1));
}

TEST_F(TextMesh3DTest, WorldSizeIsGlyphPixelsTimesCharacterSize) {
    label->characterSize = 0.02f;
    go->transform.SetLocalScale(Vec3(2));
    std::vector<WorldGlyph> glyphs;
    label->BuildWorldGlyphs(camera, glyphs);
    ASSERT_EQ(glyphs.size(), 2u);
    const TextLayoutResult& laid = label->GetLayout();
    float pixels = laid.glyphs[0].max.y - laid.glyphs[0].min.y;
    // Pixel height times character size times object scale: a glyph 24 pixels high becomes 24 *
    // 0.02 * 2 = 0.96 world units.
    EXPECT_NEAR(glyphs[0].corners[1].y - glyphs[0].corners[0].y, pixels * 0.02f * 2, 1e-4f);
}

TEST_F(TextMesh3DTest, BehindTheCameraDrawsNothing) {
    // The camera is at z 0 and looks along +z. Here w is negative, and dividing by it would put a
    // mirrored copy on screen, so the label has to be dropped.
    go->transform.SetPosition({0, 1, -5});
    DrawList2D list;
    label->AppendToScreen(camera, VIEWPORT, list);
    EXPECT_TRUE(list.vertices.empty());
}

// Coin numbers appear in the frame's overlay where the main camera sees their block, and
// stop appearing once disabled.
TEST(WorldLabelTest, LabelsAreDrawnForTheMainCameraUnderTheScreens) {
    Scene scene;
    // The active scene and the screen size are shared by the whole process. Both are put back at
    // the end, as `scene` is a local and the next test must not find a pointer to it.
    Scene::SetActive(&scene);
    Screen::SetSize(1080, 1920);
    GameObject* cam = scene.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    Camera* camera = cam->AddComponent<Camera>();
    GameObject* go = scene.CreateObject("CoinNumber");
    go->transform.SetPosition({1, 0.5f, 12});
    auto* label = go->AddComponent<TextMesh3D>();
    label->text = "1,250";
    scene.Frame(1.0f / 60.0f);
    const DrawList2D& list = scene.System<Overlay2D>().list;
    // The comma is a glyph too, which makes five.
    ASSERT_EQ(list.vertices.size(), 5u * 4u);
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (const Vertex2D& v : list.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    Vec3 at = camera->WorldToScreenPoint(go->transform.position());
    EXPECT_NEAR((lo.x + hi.x) / 2, at.x, 4.0f);
    EXPECT_NEAR((lo.y + hi.y) / 2, at.y, 8.0f);

    label->SetEnabled(false);
    scene.Frame(1.0f / 60.0f);
    // The list must be rebuilt without the label, not keep the vertices of the previous frame.
    EXPECT_TRUE(scene.System<Overlay2D>().list.vertices.empty());
    Screen::Reset();
    Scene::SetActive(nullptr);
}

}  // namespace
}  // namespace tt::test
