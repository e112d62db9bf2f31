// Intermediate renderers: their layer rule, their placement fixed at creation, and deletion from a list.
#include "Runtime/Renderer/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <gtest/gtest.h>

namespace
{
// The base draws nothing of its own; this one only opens its constructor to the tests.
class PlacedRenderer : public IntermediateRenderer
{
public:
    // The local box is flat, half-size 1 by 1 by 0 around the origin, so a test can work out its
    // world box from the matrix alone. The empty material handle still takes a slot: the placement
    // test counts one material.
    PlacedRenderer(const Matrix4x4f& matrix, int layer, bool castShadows = true)
        : IntermediateRenderer(matrix, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), PPtr<Material>(), layer,
                               castShadows, true)
    {
    }
};
} // namespace

TEST(IntermediateRendererTest, LayerOutsideItsRangeBecomesZero)
{
    struct Case
    {
        int layer;
        int storedLayer;
    };
    // 40 and -1 lie outside 0..31 and fall back to layer 0 instead of being clamped to the nearest
    // end; 31 is the highest layer kept.
    const Case cases[] = {{40, 0}, {-1, 0}, {31, 31}, {7, 7}};
    for (const Case& c : cases)
    {
        PlacedRenderer renderer(Matrix4x4f::identity, c.layer);
        EXPECT_EQ(renderer.GetLayer(), c.storedLayer);
        // The one is unsigned because layer 31 shifts it into the top bit, which a signed int
        // cannot hold.
        EXPECT_EQ(renderer.GetLayerMask(), 1u << c.storedLayer);
        EXPECT_EQ(renderer.GetSceneNode().layer, UInt32(c.storedLayer));
    }
}

TEST(IntermediateRendererTest, PlacementIsFixedAtCreation)
{
    Matrix4x4f matrix;
    // A uniform scale of 2 gives the inverse 1 / 2 = 0.5 and turns the half-size (1, 1, 0) into
    // (2, 2, 0); the translation moves the centre to x = 10.
    matrix.SetTRS(Vector3f(10, 0, 0), Quaternionf::identity(), Vector3f(2, 2, 2));
    PlacedRenderer renderer(matrix, 3, false);
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_EQ(info.invScale, 0.5f);
    EXPECT_EQ(info.transformType, UInt32(kUniformScaleTransform));
    EXPECT_EQ(info.worldAABB.GetCenter(), Vector3f(10, 0, 0));
    EXPECT_EQ(info.worldAABB.GetExtent(), Vector3f(2, 2, 0));
    EXPECT_TRUE(renderer.IsVisibleInScene());
    EXPECT_FALSE(renderer.IsTransformInfoDirty());
    EXPECT_FALSE(renderer.GetCastShadows());
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetSceneNode().renderer, &renderer);
    EXPECT_EQ(renderer.GetSceneNode().intermediate, 1);
}

TEST(IntermediateRendererTest, DeleteRenderersFromShortensTheList)
{
    IntermediateRenderers renderers(kMemRenderer);
    renderers.push_back(new PlacedRenderer(Matrix4x4f::identity, 0));
    // A null entry inside the deleted range must be passed over without stopping the deletion of
    // the renderer behind it.
    renderers.push_back(nullptr);
    renderers.push_back(new PlacedRenderer(Matrix4x4f::identity, 0));
    DeleteRenderersFrom(renderers, 1);
    EXPECT_EQ(renderers.size(), 1u);
    // Starting at 0 also deletes the renderer the first call kept, so the test leaves none
    // allocated.
    DeleteRenderersFrom(renderers, 0);
    EXPECT_TRUE(renderers.empty());
}
