// The line renderer as scripts drive it: what a new one shows, the point count and its visibility,
// misuse reported in the log, world and local points under a moving object, and its stored form
// (field names and flags, the round trip, the old name of the space flag).
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Particles/LineRenderer.h"
#include "Runtime/Renderer/Tests/RendererTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

// Exercises LineRenderer through its setters, getters, world bounds and serialization. Each test
// takes lines from MakeLine, changes points or flags, and checks the visibility, the logged
// messages or the bounds that follow. The storage test writes one line to bytes and loads them
// into two others, once directly and once through an edited type tree. Bounds are cached behind a
// dirty flag, so the order of setter and GetWorldAABB calls matters.
IMPLEMENT_RENDERER_TEST_CLASSES()

namespace
{
class LineRendererTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeRendererTests(); }
    // Every call makes a new object with its own line, so a test can hold a written line and its
    // readers side by side. The line belongs to that object; the caller must not free it.
    LineRenderer& MakeLine()
    {
        Transform& transform = m_Objects.Make("Line");
        return *static_cast<LineRenderer*>(AddComponent(transform.GetGameObject(), ClassID(LineRenderer)));
    }
    ScopedGameObjects m_Objects;
};

TEST_F(LineRendererTest, ANewLineIsWhiteOneUnitAlongZInWorldSpace)
{
    const LineRenderer& line = MakeLine();
    ASSERT_EQ(line.GetPositions().size(), 2u);
    EXPECT_EQ(line.GetPositions()[0], Vector3f(0, 0, 0));
    EXPECT_EQ(line.GetPositions()[1], Vector3f(0, 0, 1));
    EXPECT_TRUE(line.GetUseWorldSpace());
    EXPECT_TRUE(line.GetVisible());
    EXPECT_EQ(line.GetParameters().m_StartColor, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(line.GetParameters().m_EndColor, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(line.GetParameters().startWidth, 1.0f);
    EXPECT_EQ(line.GetParameters().endWidth, 1.0f);
}

TEST_F(LineRendererTest, TwoPointsOrMoreAreVisibleAndMisuseIsLogged)
{
    LineRenderer& line = MakeLine();
    // A non-zero value, so that shrinking to one point and growing back to two can show whether
    // the old point survived.
    line.SetPosition(1, Vector3f(4, 5, 6));
    line.SetVertexCount(1);
    EXPECT_FALSE(line.GetVisible());
    line.SetVertexCount(2);
    EXPECT_TRUE(line.GetVisible());
    EXPECT_EQ(line.GetPositions()[1], Vector3f(0, 0, 0)); // a new point, not the dropped one

    ScopedLogCatcher log;
    // A negative count is logged and then acts as 0: the points are gone and the line is hidden.
    line.SetVertexCount(-1);
    EXPECT_TRUE(log.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"));
    EXPECT_TRUE(line.GetPositions().empty());
    EXPECT_FALSE(line.GetVisible());

    line.SetVertexCount(3);
    line.GetWorldAABB(); // clears the dirty bounds
    ASSERT_FALSE(line.IsBoundsDirty());
    // With three points the valid indices are 0 to 2, so 3 is the first one refused. The refused
    // call still marks the bounds dirty but leaves the points unchanged.
    line.SetPosition(3, Vector3f(1, 1, 1));
    EXPECT_TRUE(log.Contains("LineRenderer.SetPosition index out of bounds!"));
    EXPECT_TRUE(line.IsBoundsDirty());
    EXPECT_EQ(line.GetPositions()[2], Vector3f(0, 0, 0));
}

TEST_F(LineRendererTest, LocalPointsFollowTheObjectAndWorldPointsStay)
{
    LineRenderer& line = MakeLine();
    line.SetVertexCount(2);
    line.SetPosition(0, Vector3f(1, 0, 0));
    line.SetPosition(1, Vector3f(3, 2, 0));
    Transform& transform = *line.QueryComponent<Transform>();
    // Moved once, before the loop. The points' own centre is (2, 1, 0); local points add the
    // object's 10 in x and give (12, 1, 0).
    transform.SetPosition(Vector3f(10, 0, 0));
    struct Case
    {
        bool world;
        Vector3f center;
    } const cases[] = {{true, Vector3f(2, 1, 0)}, {false, Vector3f(12, 1, 0)}};
    for (const Case& test : cases)
    {
        // Nothing else changes between the two cases, so switching the flag must itself make the
        // cached bounds be computed anew.
        line.SetUseWorldSpace(test.world);
        const AABB& bounds = line.GetWorldAABB();
        EXPECT_NEAR(bounds.GetCenter().x, test.center.x, 1e-5f) << test.world;
        EXPECT_NEAR(bounds.GetCenter().y, test.center.y, 1e-5f) << test.world;
        // The points only: the width adds nothing.
        EXPECT_NEAR(bounds.GetExtent().x, 1.0f, 1e-5f) << test.world;
        EXPECT_NEAR(bounds.GetExtent().z, 0.0f, 1e-5f) << test.world;
    }
}

TEST_F(LineRendererTest, StoredFieldsRoundTripAndTheOldSpaceNameLoads)
{
    LineRenderer& line = MakeLine();
    line.SetVertexCount(3);
    line.SetPosition(2, Vector3f(7, 8, 9));
    line.SetWidth(0.5f, 2.0f);
    // Colours are kept as bytes: the alpha of 0.5 is 127.5 of 255 and is expected back as 128.
    line.SetColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 0.5f));
    line.SetUseWorldSpace(false);
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(line, &bytes);
    TypeTree tree;
    GenerateTypeTree(line, tree);
    // Masked, so that other flags on the field do not matter.
    EXPECT_EQ(FindByPath(tree, "m_Positions")->m_MetaFlag & 0x800, 0x800);
    EXPECT_EQ(FindByPath(tree, "m_Parameters")->m_Type, "LineParameters");
    EXPECT_EQ(FindByPath(tree, "m_Parameters.m_EndColor")->m_Type, "ColorRGBA");
    EXPECT_EQ(FindByPath(tree, "m_UseWorldSpace")->m_Type, "bool");

    LineRenderer& read = MakeLine();
    ReadObjectFromVector(&read, bytes);
    ASSERT_EQ(read.GetPositions().size(), 3u);
    EXPECT_EQ(read.GetPositions()[2], Vector3f(7, 8, 9));
    EXPECT_EQ(read.GetParameters().endWidth, 2.0f);
    EXPECT_EQ(read.GetParameters().m_EndColor, ColorRGBA32(0, 0, 255, 128));
    EXPECT_FALSE(read.GetUseWorldSpace());

    // A file naming the flag "m_WorldSpace".
    FindByPath(tree, "m_UseWorldSpace")->m_Name = "m_WorldSpace";
    LineRenderer& old = MakeLine();
    // The new line must start out true, or the false expected after loading would prove nothing.
    ASSERT_TRUE(old.GetUseWorldSpace());
    // Only the name in the tree was changed; the bytes are the ones written above. The stored
    // false can reach the flag only if the reader accepts the older name.
    SafeReadObject(old, tree, bytes, 0);
    EXPECT_FALSE(old.GetUseWorldSpace());
}
} // namespace
