// The trail renderer frame by frame: points sampled after moves and aged out by the game time (a point
// exactly the trail's age stays), a zero time that draws nothing while time runs but piles up while it
// stands still (up to the cap), the minimum distance, autodestruct, and the stored fields.
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/TrailRenderer.h"
#include "Runtime/Renderer/Tests/RendererTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
class TrailRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeRendererTests();
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Delayed = Object::Produce<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Delayed);
        SetFrameRate(4);
    }
    void TearDown() override
    {
        m_Objects.reset();
        DeleteObjectInternal(m_Delayed);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Time);
    }
    // Every following frame lasts 1 / rate seconds.
    void SetFrameRate(int rate)
    {
        m_Time->SetCaptureFramerate(rate);
        m_Time->Update();
    }
    TrailRenderer& MakeTrail()
    {
        Transform& transform = m_Objects->Make("Trail");
        m_Transform = &transform;
        return *static_cast<TrailRenderer*>(AddComponent(transform.GetGameObject(), ClassID(TrailRenderer)));
    }
    // One frame: time moves on, the object moves by step, the renderers update.
    void Frame(const Vector3f& step)
    {
        m_Time->Update();
        if (step != Vector3f(0, 0, 0))
            m_Transform->SetPosition(m_Transform->GetPosition() + step);
        UpdateAllRenderers();
    }

    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    Transform* m_Transform = nullptr;
};

TEST_F(TrailRendererTest, ANewTrailFadesFromWhiteOverFiveSeconds)
{
    const TrailRenderer& trail = MakeTrail();
    EXPECT_EQ(trail.GetTime(), 5.0f);
    EXPECT_EQ(trail.GetMinVertexDistance(), 0.1f);
    EXPECT_EQ(trail.GetColors()[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(trail.GetColors()[3], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(trail.GetColors()[4], ColorRGBA32(255, 255, 255, 0));
    EXPECT_EQ(trail.GetStartWidth(), 1.0f);
}

TEST_F(TrailRendererTest, PointsAgeOutButOneExactlyTheTrailsTimeOldStays)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetTime(0.5f); // two frames of 0.25 s
    for (int frame = 0; frame < 6; ++frame)
        Frame(Vector3f(1, 0, 0));
    // Ages 0, 0.25 and 0.5 remain.
    ASSERT_EQ(trail.GetPoints().size(), 3u);
    EXPECT_EQ(trail.GetPoints().front(), m_Transform->GetPosition());
    EXPECT_EQ(trail.GetPoints().back(), m_Transform->GetPosition() - Vector3f(2, 0, 0));
    // Standing still, the trail shrinks as its points age, down to none.
    Frame(Vector3f(0, 0, 0));
    EXPECT_EQ(trail.GetPoints().size(), 2u);
    Frame(Vector3f(0, 0, 0));
    Frame(Vector3f(0, 0, 0));
    EXPECT_TRUE(trail.GetPoints().empty());
}

TEST_F(TrailRendererTest, OnlyMovesBeyondTheMinimumDistanceAddPoints)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetMinVertexDistance(0.5f);
    Frame(Vector3f(1, 0, 0));
    Frame(Vector3f(0.5f, 0, 0)); // exactly the distance: not farther
    Frame(Vector3f(0.25f, 0, 0));
    EXPECT_EQ(trail.GetPoints().size(), 2u);
    // The bounds hold each sampled point's box of half the larger width.
    trail.SetEndWidth(3.0f);
    Frame(Vector3f(1, 0, 0));
    EXPECT_EQ(trail.GetBounds().m_Max, m_Transform->GetPosition() + Vector3f(1.5f, 1.5f, 1.5f));
}

TEST_F(TrailRendererTest, ZeroTimeShowsNothingWhileTimeRunsAndPilesUpToTheCapWhileItStands)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetTime(0);
    trail.SetMinVertexDistance(0);
    for (int frame = 0; frame < 3; ++frame)
        Frame(Vector3f(1, 0, 0));
    EXPECT_EQ(trail.GetPoints().size(), 1u);
    m_Time->SetTimeScale(0);
    for (int frame = 0; frame < 4; ++frame)
        Frame(Vector3f(1, 0, 0));
    EXPECT_EQ(trail.GetPoints().size(), 5u);
    for (size_t frame = 0; frame < TrailRenderer::kMaxPoints; ++frame)
        Frame(Vector3f(0.001f, 0, 0));
    EXPECT_EQ(trail.GetPoints().size(), TrailRenderer::kMaxPoints);
    EXPECT_EQ(trail.GetPoints().front(), m_Transform->GetPosition());
}

TEST_F(TrailRendererTest, AutodestructWaitsForATrailToHaveFaded)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetTime(0.5f);
    trail.SetAutodestruct(true);
    // Never two points: never destroyed.
    for (int frame = 0; frame < 3; ++frame)
        Frame(Vector3f(0, 0, 0));
    EXPECT_EQ(m_Delayed->GetCallCount(), 0u);
    Frame(Vector3f(1, 0, 0));
    Frame(Vector3f(1, 0, 0));
    EXPECT_EQ(trail.GetPoints().size(), 2u);
    EXPECT_EQ(m_Delayed->GetCallCount(), 0u);
    Frame(Vector3f(0, 0, 0));
    Frame(Vector3f(0, 0, 0));
    EXPECT_LE(trail.GetPoints().size(), 1u);
    EXPECT_EQ(m_Delayed->GetCallCount(), 1u);
}

TEST_F(TrailRendererTest, StoredFieldsAndAReadWithoutAutodestructForgetTheTrail)
{
    TrailRenderer& trail = MakeTrail();
    trail.SetTime(0.25f);
    trail.SetStartWidth(0.5f);
    TypeTree tree;
    GenerateTypeTree(trail, tree);
    EXPECT_EQ(FindByPath(tree, "m_Colors")->m_Type, "Gradient");
    EXPECT_EQ(FindByPath(tree, "m_Colors.m_Color[4]")->m_Type, "ColorRGBA");
    EXPECT_EQ(FindByPath(tree, "m_StartWidth")->m_MetaFlag & 0x800, 0x800);
    EXPECT_EQ(FindByPath(tree, "m_Autodestruct")->m_Type, "bool");
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(trail, &bytes);

    // A trail that had its points, read with autodestruct off, then switched on: no destruction
    // until a new trail has formed.
    Frame(Vector3f(1, 0, 0));
    Frame(Vector3f(1, 0, 0));
    ReadObjectFromVector(&trail, bytes);
    EXPECT_EQ(trail.GetStartWidth(), 0.5f);
    trail.SetAutodestruct(true);
    Frame(Vector3f(0, 0, 0));
    Frame(Vector3f(0, 0, 0));
    Frame(Vector3f(0, 0, 0));
    EXPECT_TRUE(trail.GetPoints().size() <= 1u);
    EXPECT_EQ(m_Delayed->GetCallCount(), 0u);
}
} // namespace
