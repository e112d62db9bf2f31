// Interactive cloth: its kit cloth through the recording kit (descriptor, setters, rebuilds) and
// through Bullet (a cloth that falls onto a collider and one hung from an attached collider).

#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LevelRandomGenerators.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace
{
class ClothTest : public PhysicsObjectsTest
{
protected:
    // The built-in plane (10 m square, 11 × 11 vertices) scaled down to a 1 m cloth at the position.
    InteractiveCloth& AddCloth(Vector3f position, float tearFactor = 0.0f, Mesh* mesh = nullptr)
    {
        Transform& transform = m_Objects->Make("Cloth");
        transform.SetPosition(position);
        transform.SetLocalScale(Vector3f(0.1f, 0.1f, 0.1f));
        InteractiveCloth& cloth =
            *static_cast<InteractiveCloth*>(AddComponent(transform.GetGameObject(), ClassID(InteractiveCloth)));
        cloth.SetThickness(0.02f);
        cloth.SetTearFactor(tearFactor);
        cloth.SetMesh(mesh != nullptr ? mesh : &MakeMesh(kPrimitiveMeshPlane));
        return cloth;
    }
    // A mesh of the points and triangles, with texture coordinates when given.
    Mesh& MakeMesh(const std::vector<Vector3f>& points, const std::vector<UInt32>& triangles,
                   const std::vector<Vector2f>& uv = {})
    {
        Mesh& mesh = *Object::Produce<Mesh>();
        mesh.Reset();
        mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Meshes.push_back(&mesh);
        mesh.SetVertices(points.data(), UInt32(points.size()));
        if (!uv.empty())
            mesh.SetUv(0, uv.data(), UInt32(uv.size()));
        mesh.SetIndices(triangles.data(), UInt32(triangles.size()), 0, kPrimitiveTriangles);
        return mesh;
    }
    using PhysicsObjectsTest::MakeMesh;
    // Calls holding the text (the scene's number depends on the tests before).
    static int CountCalls(const std::string& text)
    {
        const std::vector<std::string>& calls = RecordingKit::Calls();
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& call) { return call.find(text) != std::string::npos; }));
    }
    static std::string LastCall(const std::string& text)
    {
        const std::vector<std::string>& calls = RecordingKit::Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->find(text) != std::string::npos)
                return *it;
        return std::string();
    }
    // Skinned meshes wait on the device's fence when they go: the objects and meshes go before it.
    void DestroyBeforeTheDevice()
    {
        m_Objects.reset();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectHighLevel(mesh, true);
        m_Meshes.clear();
        SetGfxDevice(nullptr);
    }
    // Frames of 0.02 s: the late update, then the skinned-cloth step.
    void PlaySkinnedFrames(int frames)
    {
        TimeManager& time = *static_cast<TimeManager*>(m_Time);
        time.SetCaptureFramerate(50);
        time.Update();
        for (int frame = 0; frame < frames; ++frame)
        {
            GetLateBehaviourManager().Update();
            Manager().SkinnedClothUpdate();
        }
    }
    void Step(InteractiveCloth& cloth, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            cloth.FixedUpdate();
            GetPhysicsScene()->Simulate(0.02f);
            GetPhysicsScene()->FetchResults();
        }
        cloth.UpdateRenderBuffers();
    }
};
} // namespace

TEST_F(ClothTest, KitClothFollowsTheSettingsAndRebuildsOnlyWhenItMust)
{
    RestartOnRecordingKit();
    InteractiveCloth& cloth = AddCloth(Vector3f(0, 1, 0));
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    // Untearable: no tearable flag, room for the mesh only, no parents, the kit's tear factor 1.5.
    EXPECT_NE(LastCall(".CreateCloth(").find("CreateCloth(flags 0x20, thickness 0.02, density 1, bending 0, stretching 1, "
                                     "damping 0, friction 0.5, pressure 0, tear 1.5, attachment tear 1.5"),
              std::string::npos)
        << LastCall(".CreateCloth(");
    EXPECT_NE(LastCall(".CreateCloth(").find("vertices 121, indices 600, parents 0)"), std::string::npos);
    EXPECT_TRUE(RecordingKit::Called("Cooking.CookClothMesh(vertices 121, triangles 200, point stride 12, triangle "
                                     "stride 6, flags 0x102)"));
    // The plane's vertices are all distinct: drawn directly.
    EXPECT_TRUE(cloth.GetVertexRemap().empty());
    EXPECT_EQ(cloth.GetNumRenderVertices(), 121u);
    EXPECT_FLOAT_EQ(cloth.GetVertices()[0].x, 0.5f); // world space: scaled and moved
    EXPECT_FLOAT_EQ(cloth.GetVertices()[0].y, 1.0f);

    const int creations = CountCalls(".CreateCloth(");
    cloth.SetTearFactor(0.5f); // switches tearing on: rebuilt with room for torn vertices
    EXPECT_EQ(CountCalls(".CreateCloth("), creations + 1);
    EXPECT_NE(LastCall(".CreateCloth(").find("flags 0x1020"), std::string::npos);
    EXPECT_NE(LastCall(".CreateCloth(").find("vertices 242, indices 1200, parents 242)"), std::string::npos);
    cloth.SetTearFactor(2.0f);
    EXPECT_EQ(CountCalls(".CreateCloth("), creations + 1);
    EXPECT_EQ(RecordingKit::Calls().back(), "Cloth.setTearFactor(3)");

    cloth.SetMesh(cloth.GetMesh()); // the same mesh: nothing
    EXPECT_EQ(CountCalls(".CreateCloth("), creations + 1);

    ScopedLogCatcher log;
    cloth.SetStretchingStiffness(0.0f);
    EXPECT_TRUE(log.Contains("value must be greater than 0"));
    EXPECT_FLOAT_EQ(cloth.GetStretchingStiffness(), 1e-5f);
    cloth.SetThickness(0.0f);
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_FLOAT_EQ(cloth.GetThickness(), 1e-5f);
    cloth.SetBendingStiffness(1.5f);
    EXPECT_TRUE(log.Contains("value must be smaller than or equal to 1"));
    EXPECT_EQ(cloth.GetBendingStiffness(), 1.0f);
    EXPECT_EQ(LastCall("Cloth.setFlags"), "Cloth.setFlags(0x1060)");
    RecordingKit::Calls().clear();
    cloth.SetBendingStiffness(0.0f); // clears the flag without a stiffness call
    EXPECT_FALSE(RecordingKit::Called("Cloth.setBendingStiffness"));
    EXPECT_EQ(LastCall("Cloth.setFlags"), "Cloth.setFlags(0x1020)");
    cloth.SetAttachmentTearFactor(0.0f);
    EXPECT_FALSE(RecordingKit::Called("Cloth.setAttachmentTearFactor"));
    cloth.SetDensity(-1.0f); // stored small but positive, so that the rebuilt cloth is accepted
    EXPECT_FLOAT_EQ(cloth.GetDensity(), 1e-5f);
    EXPECT_EQ(CountCalls(".CreateCloth("), 1);
    EXPECT_NE(cloth.GetClothObject(), nullptr);
    // The attachment tear factor 0 reaches the rebuilt cloth as 1.
    EXPECT_NE(LastCall(".CreateCloth(").find(", attachment tear 1,"), std::string::npos) << LastCall(".CreateCloth(");

    // Suspension: two reasons need two releases; resuming clears the static and no-collision flags.
    cloth.SetSuspended(true);
    cloth.SetSuspended(true);
    EXPECT_EQ(LastCall("Cloth.setFlags"), "Cloth.setFlags(0x1026)");
    cloth.SetSuspended(false);
    EXPECT_TRUE(cloth.GetClothObject()->IsSleeping());
    cloth.SetSuspended(false);
    EXPECT_FALSE(cloth.GetClothObject()->IsSleeping());
    EXPECT_EQ(LastCall("Cloth.setFlags"), "Cloth.setFlags(0x1020)");
}

TEST_F(ClothTest, SeamsAndWeldOrderChooseDirectOrSplitDrawing)
{
    RestartOnRecordingKit();
    // A square of four corners and two seam duplicates (of corners 0 and 2) drawn by the second triangle.
    const std::vector<Vector3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 1}};
    const std::vector<UInt32> triangles = {0, 2, 1, 4, 3, 5};
    const std::vector<Vector2f> sameUV = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}};
    std::vector<Vector2f> seamUV = sameUV;
    seamUV[5] = Vector2f(0.5f, 0.5f);
    // An early vertex repeats the first one's position: the welded vertices are not the mesh's first
    // three, though the last vertex looks like the third.
    const std::vector<Vector3f> early = {{0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const std::vector<Vector2f> earlyUV = {{0, 0.5f}, {1, 0}, {0, 1}, {0, 1}};
    const std::vector<UInt32> earlyTriangles = {0, 3, 1, 2, 3, 1};
    struct Case
    {
        const char* name;
        Mesh* mesh;
        size_t remapSize;
        UInt32 renderVertices;
    } cases[] = {{"shared seams", &MakeMesh(square, triangles, sameUV), 0, 4},
                 {"one differing UV", &MakeMesh(square, triangles, seamUV), 6, 6},
                 {"early duplicate", &MakeMesh(early, earlyTriangles, earlyUV), 4, 4}};
    for (const Case& c : cases)
    {
        ScopedLogCatcher log;
        InteractiveCloth& cloth = AddCloth(Vector3f(0, 0, 0), 0.0f, c.mesh);
        ASSERT_NE(cloth.GetClothObject(), nullptr) << c.name;
        EXPECT_EQ(cloth.GetVertexRemap().size(), c.remapSize) << c.name;
        EXPECT_EQ(cloth.GetNumRenderVertices(), c.renderVertices) << c.name;
        cloth.UpdateRenderBuffers();
        const std::vector<Vector2f>& uv = cloth.GetUV();
        for (UInt32 u = 0; u < c.renderVertices; ++u)
        {
            // Each drawn vertex sits at its mesh vertex's place and keeps its own texture coordinates.
            const std::vector<Vector3f>& points = c.mesh == cases[2].mesh ? early : square;
            const std::vector<Vector2f>& expectedUV = c.mesh == cases[0].mesh ? sameUV : c.mesh == cases[1].mesh ? seamUV : earlyUV;
            EXPECT_FLOAT_EQ(cloth.GetRenderVertices()[u].x, points[u].x * 0.1f) << c.name << u;
            EXPECT_FLOAT_EQ(cloth.GetRenderVertices()[u].z, points[u].z * 0.1f) << c.name << u;
            EXPECT_EQ(uv[u].x, expectedUV[u].x) << c.name << u;
            EXPECT_EQ(uv[u].y, expectedUV[u].y) << c.name << u;
        }
        // No normals: one warning, zero normals, the cloth still made.
        EXPECT_EQ(log.Count(), 1u) << c.name;
        EXPECT_TRUE(log.Contains("Cloth simulation requires normals!"));
        EXPECT_EQ(cloth.GetNormals()[0].y, 0.0f);
    }
}

// A cloth on a turned, unevenly scaled and moved object simulates in world space: its positions go
// through the whole local-to-world matrix, its normals and tangents through the rotation alone (the
// tangents normalised, their w kept), as GLM computes them.
TEST_F(ClothTest, WorldSpaceMeshDataMatchGLM)
{
    RestartOnRecordingKit();
    const std::vector<Vector3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 2}, {1, 0.5f, 2}};
    Mesh& mesh = MakeMesh(points, {0, 2, 1, 1, 2, 3});
    const std::vector<Vector3f> normals = {{0, 1, 0}, {0, 1, 0}, {0.6f, 0.8f, 0}, {0, 0.8f, 0.6f}};
    const std::vector<Vector4f> tangents = {{1, 0, 0, 1}, {1, 0, 0, -1}, {0.8f, -0.6f, 0, 1}, {0, 0, 2, 1}};
    mesh.SetNormals(normals.data(), 4);
    mesh.SetTangents(tangents.data(), 4);
    const glm::quat rotation = glm::angleAxis(0.9f, glm::normalize(glm::vec3(1, 2, -1)));
    const glm::vec3 position(3, -1, 2), scale(2, 0.5f, 1.5f);
    Transform& transform = m_Objects->Make("Cloth");
    transform.SetPosition(Vector3f(position.x, position.y, position.z));
    transform.SetRotation(Quaternionf(rotation.x, rotation.y, rotation.z, rotation.w));
    transform.SetLocalScale(Vector3f(scale.x, scale.y, scale.z));
    InteractiveCloth& cloth =
        *static_cast<InteractiveCloth*>(AddComponent(transform.GetGameObject(), ClassID(InteractiveCloth)));
    cloth.SetMesh(&mesh);
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    ASSERT_TRUE(cloth.GetVertexRemap().empty());

    const glm::mat4 localToWorld =
        glm::scale(glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation), scale);
    const glm::mat3 turn = glm::mat3_cast(rotation);
    const auto expectNear = [](const Vector3f& actual, const glm::vec3& expected, const char* what, int i) {
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(actual[axis], expected[axis], 1e-5f) << what << " " << i << " axis " << axis;
    };
    for (int i = 0; i < 4; ++i)
    {
        const glm::vec4 world = localToWorld * glm::vec4(points[i].x, points[i].y, points[i].z, 1.0f);
        expectNear(cloth.GetVertices()[i], glm::vec3(world), "position", i);
        expectNear(cloth.GetNormals()[i], turn * glm::vec3(normals[i].x, normals[i].y, normals[i].z), "normal", i);
        const glm::vec3 tangent = glm::normalize(turn * glm::vec3(tangents[i].x, tangents[i].y, tangents[i].z));
        const Vector4f& actual = cloth.GetTangents()[i];
        expectNear(Vector3f(actual.x, actual.y, actual.z), tangent, "tangent", i);
        EXPECT_EQ(actual.w, tangents[i].w) << i;
    }
}

TEST_F(ClothTest, MeshTooLargeForTearingIsRefused)
{
    RestartOnRecordingKit();
    // 32,768 distinct vertices in a strip: with room for tearing it would need 65,536.
    std::vector<Vector3f> points;
    std::vector<UInt32> triangles;
    for (UInt32 i = 0; i < 32768; ++i)
    {
        points.push_back(Vector3f(float(i / 2), 0, float(i % 2)));
        if (i >= 2)
            triangles.insert(triangles.end(), {i - 2, i - 1, i});
    }
    Mesh& mesh = MakeMesh(points, triangles);
    ScopedLogCatcher log;
    InteractiveCloth& untearable = AddCloth(Vector3f(0, 0, 0), 0.0f, &mesh);
    EXPECT_NE(untearable.GetClothObject(), nullptr);
    InteractiveCloth& tearable = AddCloth(Vector3f(0, 0, 0), 1.0f, &mesh);
    EXPECT_EQ(tearable.GetClothObject(), nullptr);
    EXPECT_TRUE(log.Contains("too many vertices"));
}

// A cloth given a mesh that fails to cook keeps nothing of its former mesh: no kit cloth, and no
// vertices or normals for a script to read.
TEST_F(ClothTest, ClothWhoseMeshFailsToCookHasNoVertices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mesh& broken = MakeMesh({Vector3f(0, 0, 0), Vector3f(nan, 0, 0), Vector3f(0, 0, 1)}, {0, 1, 2});
    ScopedLogCatcher log;
    InteractiveCloth& cloth = AddCloth(Vector3f(0, 0, 0));
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    EXPECT_EQ(cloth.GetNumVertices(), 121u);
    cloth.SetMesh(&broken);
    EXPECT_TRUE(log.Contains("Failed cooking cloth"));
    EXPECT_EQ(cloth.GetClothObject(), nullptr);
    EXPECT_EQ(cloth.GetNumVertices(), 0u);
    EXPECT_EQ(cloth.GetNumSimulatedVertices(), 0u);
    EXPECT_EQ(cloth.GetNumRenderVertices(), 0u);
}

TEST_F(ClothTest, FixedStepFeedsRandomAccelerationWithinItsAmplitude)
{
    RestartOnRecordingKit();
    InteractiveCloth& cloth = AddCloth(Vector3f(0, 1, 0));
    cloth.SetExternalAcceleration(Vector3f(0, 0, 1));
    cloth.SetRandomAcceleration(Vector3f(2, 0, 0));
    std::vector<std::string> first, again;
    for (std::vector<std::string>* run : {&first, &again})
    {
        ResetRandomGenerators(); // as after a level load: the sequence repeats
        for (int i = 0; i < 3; ++i)
        {
            cloth.FixedUpdate();
            run->push_back(LastCall("Cloth.setExternalAcceleration"));
        }
    }
    EXPECT_EQ(first, again);
    for (int i = 0; i < 20; ++i)
    {
        cloth.FixedUpdate();
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(LastCall("Cloth.setExternalAcceleration").c_str(), "Cloth.setExternalAcceleration(%g, %g, %g)",
                              &x, &y, &z),
                  3);
        EXPECT_LE(std::abs(x), 2.0f);
        EXPECT_EQ(y, 0.0f);
        EXPECT_EQ(z, 1.0f);
    }
    // Three draws from the level's cloth generator (seed 1) give z, then y, then x.
    ResetRandomGenerators();
    cloth.SetRandomAcceleration(Vector3f(2, 3, 5));
    cloth.FixedUpdate();
    Rand generator(1);
    const float t1 = generator.GetFloat(), t2 = generator.GetFloat(), t3 = generator.GetFloat();
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(LastCall("Cloth.setExternalAcceleration").c_str(), "Cloth.setExternalAcceleration(%g, %g, %g)",
                          &x, &y, &z),
              3);
    EXPECT_NEAR(z, 1.0f + 5.0f * (1.0f - 2.0f * t1), 1e-4f);
    EXPECT_NEAR(y, 3.0f * (1.0f - 2.0f * t2), 1e-4f);
    EXPECT_NEAR(x, 2.0f * (1.0f - 2.0f * t3), 1e-4f);
}

// Attachments made at run time go with a rebuild of the kit cloth; the stored ones are made again.
TEST_F(ClothTest, RunTimeAttachmentsGoWithARebuildAndStoredOnesComeBack)
{
    RestartOnRecordingKit();
    BoxCollider& stored = AddBox(Vector3f(0.5f, 1, 0.5f), Vector3f(0.1f, 0.1f, 0.1f));
    BoxCollider& runTime = AddBox(Vector3f(-0.5f, 1, -0.5f), Vector3f(0.1f, 0.1f, 0.1f));
    InteractiveCloth& cloth = AddCloth(Vector3f(0, 1, 0));
    // The stored attachment as read from memory: the collider's instance ID, two-way, not tearable.
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(cloth, &data);
    const UInt32 one = 1;
    std::memcpy(data.data() + data.size() - 4, &one, 4);
    const SInt32 id = stored.GetInstanceID();
    UInt8 attachment[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    std::memcpy(attachment, &id, 4);
    for (UInt8 byte : attachment)
        data.push_back(byte);
    ReadObjectFromVector(&cloth, data);
    ASSERT_EQ(cloth.GetAttachedColliders().size(), 1u);

    RecordingKit::Calls().clear();
    cloth.CreateCloth();
    EXPECT_EQ(CountCalls("Cloth.attachToShape(0x1)"), 1);
    cloth.AttachToCollider(&runTime, true, false);
    EXPECT_EQ(CountCalls("Cloth.attachToShape(0x2)"), 1);
    RecordingKit::Calls().clear();
    cloth.SetTearFactor(0.5f); // rebuilds
    EXPECT_EQ(CountCalls(".CreateCloth("), 1);
    EXPECT_EQ(CountCalls("Cloth.attachToShape(0x1)"), 1);
    EXPECT_EQ(CountCalls("Cloth.attachToShape(0x2)"), 0);
    EXPECT_EQ(cloth.GetAttachedColliders().size(), 1u);
}

TEST_F(ClothTest, ClothFallsOntoAColliderAndHangsFromAnAttachedOne)
{
    SphereCollider& ball =
        *static_cast<SphereCollider*>(AddComponent(m_Objects->Make("Ball").GetGameObject(), ClassID(SphereCollider)));
    ball.SetRadius(0.3f);
    InteractiveCloth& draped = AddCloth(Vector3f(0, 0.6f, 0));
    ASSERT_NE(draped.GetClothObject(), nullptr);
    Step(draped, 60);
    float nearest = 10.0f, lowest = 10.0f;
    for (UInt32 i = 0; i < draped.GetNumSimulatedVertices(); ++i)
    {
        const Vector3f& p = draped.GetVertices()[i];
        nearest = std::min(nearest, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
        lowest = std::min(lowest, p.y);
    }
    EXPECT_GE(nearest, 0.3f - draped.GetThickness());
    EXPECT_LT(lowest, 0.0f);

    BoxCollider& hook = AddBox(Vector3f(0.5f, 3.0f, 0.5f), Vector3f(0.1f, 0.1f, 0.1f));
    InteractiveCloth& hanging = AddCloth(Vector3f(0, 3.0f, 0));
    hanging.AttachToCollider(&hook, false, false);
    Step(hanging, 60);
    const Vector3f corner = hanging.GetVertices()[0]; // the plane's first vertex sits in the hook
    EXPECT_NEAR(corner.y, 3.0f, 0.02f);
    float hangsTo = 10.0f;
    for (UInt32 i = 0; i < hanging.GetNumSimulatedVertices(); ++i)
        hangsTo = std::min(hangsTo, hanging.GetVertices()[i].y);
    EXPECT_LT(hangsTo, 2.5f);
}

TEST_F(ClothTest, YankedClothTearsWithinItsRoomAndTornVerticesKeepTheirParentsLook)
{
    BoxCollider& hook = AddBox(Vector3f(0.5f, 3.0f, 0.5f), Vector3f(0.1f, 0.1f, 0.1f));
    InteractiveCloth& cloth = AddCloth(Vector3f(0, 3.0f, 0), 0.5f);
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    cloth.SetPressure(1.0f);
    cloth.AttachToCollider(&hook, false, false);
    // The far corner (the plane's last vertex, at (-0.5, 3, -0.5)) pulled away hard.
    cloth.AddForceAtPosition(Vector3f(-40, 0, -40), Vector3f(-0.5f, 3.0f, -0.5f), 0.15f, 2);
    Step(cloth, 10);
    EXPECT_TRUE(cloth.IsTeared());
    const UInt32 vertices = cloth.GetNumSimulatedVertices();
    EXPECT_GT(vertices, 121u);
    EXPECT_LE(vertices, 242u);
    EXPECT_EQ(cloth.GetNumRenderVertices(), vertices);
    const std::vector<UInt16>& parents = cloth.GetParentIndices();
    const std::vector<Vector2f>& uv = cloth.GetUV();
    for (UInt32 i = 121; i < vertices; ++i)
    {
        ASSERT_LT(parents[i], i);
        EXPECT_EQ(uv[i].x, uv[parents[i]].x) << i;
        EXPECT_EQ(uv[i].y, uv[parents[i]].y) << i;
    }
    // A torn cloth holds no pressure, even when asked again.
    EXPECT_EQ(cloth.GetClothObject()->GetFlags() & kKitClothPressure, 0u);
    cloth.SetPressure(2.0f);
    EXPECT_EQ(cloth.GetClothObject()->GetFlags() & kKitClothPressure, 0u);
}

TEST_F(ClothTest, DisabledClothLoadsAsleepAndWakesWhenEnabled)
{
    RestartOnRecordingKit();
    InteractiveCloth& cloth = AddCloth(Vector3f(0, 1, 0));
    cloth.SetEnabled(false);
    cloth.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(cloth.GetSuspendCount(), 1);
    EXPECT_TRUE(cloth.GetClothObject()->IsSleeping());
    // A change reaches a cloth the engine keeps asleep only when it is resumed.
    cloth.SetDamping(0.5f);
    cloth.FixedUpdate();
    EXPECT_TRUE(cloth.GetClothObject()->IsSleeping());
    cloth.SetEnabled(true);
    EXPECT_EQ(cloth.GetSuspendCount(), 0);
    EXPECT_FALSE(cloth.GetClothObject()->IsSleeping());
    // One the kit put to sleep by itself wakes at the next fixed step after a change.
    cloth.GetClothObject()->PutToSleep();
    cloth.SetDamping(0.25f);
    cloth.FixedUpdate();
    EXPECT_FALSE(cloth.GetClothObject()->IsSleeping());
    // The same value again is no change; a vector holding NaN never equals the stored one, so setting
    // it again still is.
    cloth.GetClothObject()->PutToSleep();
    cloth.SetDamping(0.25f);
    cloth.FixedUpdate();
    EXPECT_TRUE(cloth.GetClothObject()->IsSleeping());
    const Vector3f gusty(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    cloth.SetRandomAcceleration(gusty);
    cloth.FixedUpdate();
    cloth.GetClothObject()->PutToSleep();
    cloth.SetRandomAcceleration(gusty);
    cloth.FixedUpdate();
    EXPECT_FALSE(cloth.GetClothObject()->IsSleeping());
}

// A cloth that outlives a level (nothing else left in the scene) keeps the scene it lives in: a fresh
// scene would free its kit cloth under it.
TEST_F(ClothTest, ClothOutlivingALevelKeepsItsScene)
{
    InteractiveCloth& cloth = AddCloth(Vector3f(0, 1, 0));
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    KitScene* scene = GetPhysicsScene();
    Manager().PhysicsRecreateScene();
    EXPECT_EQ(GetPhysicsScene(), scene);
    Step(cloth, 5);
    EXPECT_LT(cloth.GetVertices()[0].y, 1.0f);
}

// A cloth destroyed after physics has shut down leaves the freed scene alone.
TEST_F(ClothTest, ClothReleasedAfterPhysicsShutDownTouchesNoFreedScene)
{
    RestartOnRecordingKit();
    InteractiveCloth& cloth = AddCloth(Vector3f(0, 1, 0));
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    PhysicsManager::CleanupClass();
    RecordingKit::Calls().clear();
    m_Objects.reset();
    EXPECT_TRUE(RecordingKit::Calls().empty()) << RecordingKit::Calls().front();
    PhysicsManager::InitializeClass();
}

namespace
{
// A kit cloth of the owner's mesh made straight in a pool scene, as a skinned cloth's would be.
struct PoolCloth
{
    std::vector<Vector3f> vertices, normals;
    std::vector<UInt16> indices;
    unsigned vertexCount = 0, indexCount = 0;
    KitCloth* cloth = nullptr;
    KitClothMesh* mesh = nullptr;

    PoolCloth(KitScene& scene, const Cloth& owner)
        : vertices(owner.GetVertices().begin(), owner.GetVertices().begin() + owner.GetNumSimulatedVertices()),
          normals(vertices.size()), indices(owner.GetRenderIndices(), owner.GetRenderIndices() + owner.GetNumRenderIndices())
    {
        KitClothMeshDesc meshDesc;
        meshDesc.numVertices = int(vertices.size());
        meshDesc.numTriangles = int(indices.size() / 3);
        meshDesc.pointStrideBytes = 12;
        meshDesc.triangleStrideBytes = 6;
        meshDesc.points = vertices.data();
        meshDesc.triangles = indices.data();
        meshDesc.flags = kKitClothMesh16BitIndices;
        KitMemoryStream stream;
        GetPhysicsSDK()->CookClothMesh(meshDesc, stream);
        KitClothDesc desc;
        desc.clothMesh = mesh = GetPhysicsSDK()->CreateClothMesh(stream);
        desc.meshData.positions = vertices.data();
        desc.meshData.normals = normals.data();
        desc.meshData.positionStrideBytes = desc.meshData.normalStrideBytes = 12;
        desc.meshData.maxVertices = int(vertices.size());
        desc.meshData.numVerticesPtr = &vertexCount;
        desc.meshData.indices = indices.data();
        desc.meshData.indexStrideBytes = 2;
        desc.meshData.maxIndices = int(indices.size());
        desc.meshData.numIndicesPtr = &indexCount;
        desc.meshData.flags = kKitMeshData16BitIndices;
        desc.userData = const_cast<Cloth*>(&owner);
        cloth = scene.CreateCloth(desc);
    }
    ~PoolCloth() { GetPhysicsSDK()->ReleaseClothMesh(*mesh); }
};
} // namespace

TEST_F(ClothTest, ClothScenePoolFillsTheLightestSceneAndStepsByTheSmoothedFrameTime)
{
    const int cases[][2] = {{1, 1}, {16, 32}, {3, 12}}; // processors, slots
    for (const auto& c : cases)
    {
        PhysicsManager::SetClothPoolProcessorCount(c[0]);
        RestartOnRecordingKit();
        EXPECT_EQ(PhysicsManager::GetClothScenePoolSize(), c[1]);
    }
    PhysicsManager::SetClothPoolProcessorCount(0);

    InteractiveCloth& owner = AddCloth(Vector3f(0, 1, 0));
    owner.SetExternalAcceleration(Vector3f(0, 0, 1));
    owner.FixedUpdate();
    KitScene* first = PhysicsManager::GetClothScene();
    EXPECT_EQ(first, PhysicsManager::GetClothPoolScene(0));
    PoolCloth a(*first, owner);
    ASSERT_NE(a.cloth, nullptr);
    KitScene* second = PhysicsManager::GetClothScene(); // the next slot, made empty
    EXPECT_EQ(second, PhysicsManager::GetClothPoolScene(1));
    EXPECT_EQ(PhysicsManager::GetClothPoolScene(2), nullptr); // the walk stopped at the empty one

    // Frames of 0.04 s against the fixed 0.02 s: gravity and the step's acceleration at half, every
    // frame (not halved again), and the empty scene gone.
    static_cast<TimeManager*>(m_Time)->SetCaptureFramerate(25);
    static_cast<TimeManager*>(m_Time)->Update();
    for (int frame = 0; frame < 2; ++frame)
    {
        RecordingKit::Calls().clear();
        Manager().SkinnedClothUpdate();
        EXPECT_FLOAT_EQ(Manager().GetSmoothedClothDeltaTime(), 0.04f);
        EXPECT_EQ(LastCall("Cloth.setExternalAcceleration"), "Cloth.setExternalAcceleration(0, 0, 0.5)");
        EXPECT_NE(LastCall(".SetGravity(").find("SetGravity(0, -4.905, 0)"), std::string::npos);
        EXPECT_NE(LastCall(".Simulate(").find("Simulate(0.04)"), std::string::npos);
        EXPECT_EQ(PhysicsManager::GetClothPoolScene(1), nullptr);
    }
    // The scene that lost its last cloth goes at the next frame and comes back on demand.
    first->ReleaseCloth(*a.cloth);
    Manager().SkinnedClothUpdate();
    EXPECT_EQ(PhysicsManager::GetClothPoolScene(0), nullptr);
    EXPECT_NE(PhysicsManager::GetClothScene(), nullptr);
}

TEST_F(ClothTest, RendererRefillsOnlyOnNewResultsAndLeavesOutWhatTheMeshLacks)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // A quad with normals and texture coordinates but neither tangents nor colours.
    Mesh& mesh = MakeMesh({{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10}}, {0, 2, 1, 1, 2, 3},
                          {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    const std::vector<Vector3f> up(4, Vector3f(0, 1, 0));
    mesh.SetNormals(up.data(), 4);
    InteractiveCloth& cloth = AddCloth(Vector3f(0, 2, 0), 0.0f, &mesh);
    ClothRenderer& renderer =
        *static_cast<ClothRenderer*>(AddComponent(cloth.GetGameObject(), ClassID(ClothRenderer)));

    const auto expectBoundsHoldTheCloth = [&] {
        renderer.UpdateTransformInfo();
        const AABB& bounds = renderer.GetTransformInfo().worldAABB;
        for (UInt32 i = 0; i < cloth.GetNumRenderVertices(); ++i)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LE(std::abs(cloth.GetRenderVertices()[i][axis] - bounds.GetCenter()[axis]),
                          bounds.GetExtent()[axis] + 1e-5f);
    };
    expectBoundsHoldTheCloth();

    ChannelAssigns basic, withTangents;
    for (ChannelAssigns* channels : {&basic, &withTangents})
    {
        channels->Bind(kShaderChannelVertex, kVertexCompVertex);
        channels->Bind(kShaderChannelNormal, kVertexCompNormal);
        channels->Bind(kShaderChannelColor, kVertexCompColor);
        channels->Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    }
    withTangents.Bind(kShaderChannelTangent, kVertexCompAttrib0);
    renderer.Render(0, withTangents);
    EXPECT_EQ(renderer.GetMissingChannels(), 0x20u);
    EXPECT_EQ(renderer.GetFilledChannels(), 0x0Fu);
    ASSERT_EQ(cloth.GetColors().size(), 4u);
    for (const ColorRGBA32& colour : cloth.GetColors())
        EXPECT_EQ(colour.AsUInt32(), 0xFFFFFFFFu);

    // Without new results the buffer is drawn as it is; a step's results are taken in at the next draw.
    device.ClearLog();
    renderer.Render(0, basic);
    EXPECT_EQ(device.CountCalls("vbo#1.MapVertexStream"), 0) << device.GetLogText();
    EXPECT_EQ(device.CountCalls("vbo#1.DrawVBO(0, 6, 0, 0, 4)"), 1) << device.GetLogText();
    // A device reset that lost the buffer's data: filled again, without new results.
    device.SetVertexBuffersLost(true);
    renderer.Render(0, basic);
    device.SetVertexBuffersLost(false);
    EXPECT_EQ(device.CountCalls("vbo#1.MapVertexStream"), 1) << device.GetLogText();
    device.ClearLog();
    for (int i = 0; i < 5; ++i)
    {
        cloth.FixedUpdate();
        GetPhysicsScene()->Simulate(0.02f);
        GetPhysicsScene()->FetchResults();
    }
    renderer.Render(0, basic);
    EXPECT_EQ(device.CountCalls("vbo#1.MapVertexStream"), 1) << device.GetLogText();
    EXPECT_LT(cloth.GetRenderVertices()[0].y, 2.0f);
    expectBoundsHoldTheCloth();

    // Visibility suspends the cloth only while the renderer pauses it when unseen.
    renderer.BecameInvisible();
    EXPECT_EQ(cloth.GetSuspendCount(), 1);
    renderer.SetPauseWhenNotVisible(false);
    renderer.BecameVisible();
    EXPECT_EQ(cloth.GetSuspendCount(), 0);
    renderer.BecameInvisible();
    EXPECT_EQ(cloth.GetSuspendCount(), 0);

    m_Objects.reset(); // the renderer gives its buffer back to the device
    SetGfxDevice(nullptr);
}

// Damaged data can name a cloth for a game object that does not list it: the load drops the cloth,
// and the renderer beside it, which requires one, draws nothing and pauses nothing.
TEST_F(ClothTest, RendererWhoseClothALoadDroppedDrawsNothing)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    InteractiveCloth* cloth = &AddCloth(Vector3f(0, 2, 0));
    GameObject& drape = cloth->GetGameObject();
    ClothRenderer& renderer = *static_cast<ClothRenderer*>(AddComponent(drape, ClassID(ClothRenderer)));
    GameObject::Container& components = drape.GetComponentContainerInternal();
    components.erase(components.begin() + drape.GetComponentIndex(cloth));
    cloth->SetGameObjectInternal(nullptr);
    DeleteObjectInternal(cloth);

    renderer.BecameInvisible();
    renderer.BecameVisible();
    renderer.UpdateTransformInfo();
    EXPECT_EQ(Vector3f(0, 0, 0), renderer.GetTransformInfo().worldAABB.GetExtent());
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    renderer.Render(0, channels);
    EXPECT_EQ(device.CountCalls("vbo"), 0) << device.GetLogText();

    m_Objects.reset();
    SetGfxDevice(nullptr);
}

// Enabling frees a skinned cloth from its skinned pose over 0.1 s; fading out over 2 s goes down
// linearly and then disables the component; fading in at once on a disabled one enables it and is
// complete at the next late update.
TEST_F(ClothTest, SkinnedClothFadesLinearlyAndDisablesWhenFadedOut)
{
    SkinnedCloth& cloth = *static_cast<SkinnedCloth*>(
        AddComponent(m_Objects->Make("Cape").GetGameObject(), ClassID(SkinnedCloth)));
    TimeManager& time = *static_cast<TimeManager*>(m_Time);
    time.SetCaptureFramerate(50);
    time.Update();
    ASSERT_FLOAT_EQ(time.GetDeltaTime(), 0.02f);
    EXPECT_EQ(cloth.GetFadeValue(), 0.0f);
    for (int frame = 0; frame < 5; ++frame)
        GetLateBehaviourManager().Update();
    EXPECT_FLOAT_EQ(cloth.GetFadeValue(), 1.0f);

    cloth.SetEnabledFading(false, 2.0f);
    for (int frame = 0; frame < 50; ++frame)
        GetLateBehaviourManager().Update();
    EXPECT_NEAR(cloth.GetFadeValue(), 0.5f, 1e-4f);
    EXPECT_TRUE(cloth.GetEnabled());
    int frames = 0;
    while (cloth.GetEnabled() && frames < 60)
    {
        GetLateBehaviourManager().Update();
        ++frames;
    }
    EXPECT_NEAR(frames, 50, 1); // the steps of 0.01 may leave a rounding's worth for one more frame
    EXPECT_EQ(cloth.GetFadeValue(), 0.0f);
    EXPECT_FALSE(cloth.GetEnabled());

    cloth.SetEnabledFading(true, 0.0f);
    EXPECT_TRUE(cloth.GetEnabled());
    GetLateBehaviourManager().Update();
    EXPECT_EQ(cloth.GetFadeValue(), 1.0f);
}

// A skinned cloth on a renderer skinning the built-in plane: the renderer hands its skin over each
// frame, the cloth falls under gravity only as far as its vertices' max distance (faded in over 0.1 s
// first) and the result lands in the renderer's skinned vertices; releasing the cloth gives the
// renderer back its own skinning.
TEST_F(ClothTest, SkinnedClothSagsWithinItsDistancesAndWritesIntoTheSkin)
{
    ScopedLogCatcher log; // the plane's stream 0 also holds texture coordinates, which skinning reports
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GameObject& cape = m_Objects->Make("Cape").GetGameObject();
    SkinnedMeshRenderer& renderer =
        *static_cast<SkinnedMeshRenderer*>(AddComponent(cape, ClassID(SkinnedMeshRenderer)));
    Mesh& plane = MakeMesh(kPrimitiveMeshPlane);
    renderer.SetMesh(&plane);
    SkinnedCloth& cloth = *static_cast<SkinnedCloth*>(AddComponent(cape, ClassID(SkinnedCloth)));
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    EXPECT_EQ(renderer.GetCloth(), &cloth);
    ASSERT_EQ(cloth.GetCoefficients().size(), 121u);
    std::vector<ClothConstrainCoefficients> coefficients = cloth.GetCoefficients();
    coefficients[60].maxDistance = 0.0f; // the middle stays on its skinned place
    cloth.SetCoefficients(coefficients.data(), coefficients.size());
    renderer.BecameVisible();

    PlaySkinnedFrames(40);
    EXPECT_EQ(cloth.GetFadeValue(), 1.0f);
    const std::vector<UInt8>& skin = renderer.GetCPUSkinnedVertices();
    const UInt32 stride = plane.GetVertexData().GetStream(0).stride;
    ASSERT_EQ(skin.size(), size_t(stride) * 121u);
    float lowest = 0.0f;
    for (size_t i = 0; i < 121; ++i)
    {
        Vector3f skinned;
        std::memcpy(&skinned, skin.data() + i * stride, sizeof(skinned));
        const Vector3f pose = plane.GetVertexBegin()[i];
        EXPECT_LE(Magnitude(skinned - pose), coefficients[i].maxDistance + 1e-4f) << i;
        lowest = std::min(lowest, skinned.y);
    }
    EXPECT_LT(lowest, -0.04f); // the free vertices hang at their limit

    cloth.SetEnabled(false);
    EXPECT_EQ(renderer.GetCloth(), nullptr);
    cloth.SetEnabled(true);
    EXPECT_EQ(renderer.GetCloth(), &cloth);
    DestroyBeforeTheDevice();
}

// Through the recording kit: the first hand-over after enabling moves the particles onto the pose, a
// mesh change rebuilds the cloth without moving them again, the fade scales the max distances, and the
// root's motion reaches the kit as drag and inertia (nothing while it stands still).
TEST_F(ClothTest, SkinnedClothHandOverFadeAndRootMotionReachTheKit)
{
    RestartOnRecordingKit();
    ScopedLogCatcher log; // the plane's stream 0 also holds texture coordinates, which skinning reports
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Transform& root = m_Objects->Make("Cape");
    SkinnedMeshRenderer& renderer =
        *static_cast<SkinnedMeshRenderer*>(AddComponent(root.GetGameObject(), ClassID(SkinnedMeshRenderer)));
    renderer.SetMesh(&MakeMesh(kPrimitiveMeshPlane));
    SkinnedCloth& cloth = *static_cast<SkinnedCloth*>(AddComponent(root.GetGameObject(), ClassID(SkinnedCloth)));
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    EXPECT_NE(LastCall(".CreateCloth(").find("flags 0x24"), std::string::npos) << LastCall(".CreateCloth(");
    EXPECT_EQ(LastCall("setConstrainCoefficients"), "Cloth.setConstrainCoefficients((0, 0, 0.5, 0), stride 16)");
    renderer.BecameVisible();
    TimeManager& time = *static_cast<TimeManager*>(m_Time);
    time.SetCaptureFramerate(50);
    time.Update();

    const auto frame = [&] {
        RecordingKit::Calls().clear();
        GetLateBehaviourManager().Update();
        Manager().SkinnedClothUpdate();
    };
    frame();
    EXPECT_EQ(LastCall("setExternalAcceleration"), "Cloth.setExternalAcceleration(0, 0, 0)");
    EXPECT_EQ(CountCalls("Cloth.setPositions"), 1);
    EXPECT_EQ(LastCall("setConstrainCoefficients"), "Cloth.setConstrainCoefficients((0.01, 0, 0.5, 0), stride 16)");
    EXPECT_EQ(CountCalls("Cloth.setConstrainPositions"), 1);
    EXPECT_EQ(CountCalls("Cloth.setConstrainNormals"), 1);

    // 2 cm a frame at 50 frames a second: motion (-1, 0, 0) drags by 0.5 and, the first time, its
    // change of 50 m/s in a frame swings the cloth back.
    root.SetPosition(Vector3f(0.02f, 0, 0));
    frame();
    EXPECT_EQ(LastCall("setExternalAcceleration"), "Cloth.setExternalAcceleration(-50.5, 0, 0)");
    EXPECT_EQ(CountCalls("Cloth.setPositions"), 0);
    root.SetPosition(Vector3f(0.04f, 0, 0));
    frame();
    EXPECT_EQ(LastCall("setExternalAcceleration"), "Cloth.setExternalAcceleration(-0.5, 0, 0)");

    const int creations = CountCalls(".CreateCloth(");
    renderer.SetMesh(&MakeMesh(kPrimitiveMeshPlane));
    frame();
    EXPECT_EQ(CountCalls(".CreateCloth("), creations + 1);
    EXPECT_EQ(CountCalls("Cloth.setPositions"), 0);
    EXPECT_EQ(CountCalls("Cloth.setConstrainPositions"), 1);

    DestroyBeforeTheDevice();
}

// Four capes, one in each of four pool scenes, stepped by four job workers end where the same capes
// stepped inline end, to the bit. Under ThreadSanitizer this also shows that the scenes' jobs share no
// cloth, scene or renderer buffer with each other or with the main thread.
TEST_F(ClothTest, SkinnedClothPoolOnFourWorkersEqualsInline)
{
    ScopedLogCatcher log; // the plane's stream 0 also holds texture coordinates, which skinning reports
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Mesh& plane = MakeMesh(kPrimitiveMeshPlane);
    TimeManager& time = *static_cast<TimeManager*>(m_Time);
    time.SetCaptureFramerate(50);
    time.Update();
    // The smoothed frame time settles first, so that both runs step by the same time.
    for (int frame = 0; frame < 20; ++frame)
        Manager().SkinnedClothUpdate();
    const float smoothed = Manager().GetSmoothedClothDeltaTime();

    const auto run = [&](bool workers) {
        if (workers)
            CreateJobScheduler(5);
        ResetRandomGenerators();
        EXPECT_EQ(Manager().GetSmoothedClothDeltaTime(), smoothed);
        auto capes = std::make_unique<ScopedGameObjects>();
        std::vector<Transform*> roots;
        std::vector<SkinnedMeshRenderer*> renderers;
        for (int i = 0; i < 4; ++i)
        {
            roots.push_back(&capes->Make("Cape"));
            roots.back()->SetPosition(Vector3f(3.0f * float(i), 0, 0));
            GameObject& cape = roots.back()->GetGameObject();
            renderers.push_back(static_cast<SkinnedMeshRenderer*>(AddComponent(cape, ClassID(SkinnedMeshRenderer))));
            renderers.back()->SetMesh(&plane);
            SkinnedCloth& cloth = *static_cast<SkinnedCloth*>(AddComponent(cape, ClassID(SkinnedCloth)));
            cloth.SetRandomAcceleration(Vector3f(2, 1, 3));
            cloth.SetExternalAcceleration(Vector3f(0, 0, float(i)));
            renderers.back()->BecameVisible();
        }
        for (int slot = 0; slot < 4; ++slot)
        {
            const KitScene* scene = PhysicsManager::GetClothPoolScene(slot);
            EXPECT_TRUE(scene != nullptr && scene->GetClothCount() == 1) << "each cape has a scene of its own";
        }
        for (int frame = 0; frame < 30; ++frame)
        {
            for (size_t i = 0; i < roots.size(); ++i)
                roots[i]->SetPosition(roots[i]->GetPosition() + Vector3f(0.01f * float(i), 0, 0));
            GetLateBehaviourManager().Update();
            Manager().SkinnedClothUpdate();
        }
        std::vector<std::vector<UInt8>> skins;
        for (SkinnedMeshRenderer* renderer : renderers)
            skins.push_back(renderer->GetCPUSkinnedVertices());
        if (workers)
        {
            EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), 4);
            DestroyJobScheduler();
        }
        capes.reset();
        Manager().SkinnedClothUpdate(); // the emptied scenes go
        return skins;
    };
    const std::vector<std::vector<UInt8>> inline_ = run(false);
    const std::vector<std::vector<UInt8>> jobs = run(true);
    ASSERT_EQ(inline_.size(), 4u);
    for (size_t i = 0; i < inline_.size(); ++i)
    {
        EXPECT_FALSE(inline_[i].empty());
        EXPECT_TRUE(inline_[i] == jobs[i]) << "cape " << i;
    }
    // The capes moved: the skins are not the plane at rest.
    Vector3f first;
    std::memcpy(&first, inline_[3].data(), sizeof(first));
    EXPECT_GT(Magnitude(first - plane.GetVertexBegin()[0]), 0.01f);
    DestroyBeforeTheDevice();
}

// Through the recording kit: a skinned cloth whose renderer has no mesh makes no kit cloth and no kit
// call; one whose first frame comes with a delta time of 0 still hands the kit finite accelerations.
TEST_F(ClothTest, SkinnedClothWithoutMeshCallsNoKitAndAZeroFirstDeltaStaysFinite)
{
    RestartOnRecordingKit();
    ScopedLogCatcher log; // the plane's stream 0 also holds texture coordinates, which skinning reports
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    RecordingKit::Calls().clear();
    SkinnedCloth& bare = *static_cast<SkinnedCloth*>(
        AddComponent(m_Objects->Make("Bare").GetGameObject(), ClassID(SkinnedCloth)));
    EXPECT_EQ(bare.GetClothObject(), nullptr);
    GetLateBehaviourManager().Update();
    Manager().SkinnedClothUpdate();
    EXPECT_EQ(CountCalls("Cloth"), 0) << RecordingKit::Calls().size();

    Transform& root = m_Objects->Make("Cape");
    SkinnedMeshRenderer& renderer =
        *static_cast<SkinnedMeshRenderer*>(AddComponent(root.GetGameObject(), ClassID(SkinnedMeshRenderer)));
    renderer.SetMesh(&MakeMesh(kPrimitiveMeshPlane));
    SkinnedCloth& cloth = *static_cast<SkinnedCloth*>(AddComponent(root.GetGameObject(), ClassID(SkinnedCloth)));
    cloth.SetRandomAcceleration(Vector3f(1, 1, 1));
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    renderer.BecameVisible();
    TimeManager& time = *static_cast<TimeManager*>(m_Time);
    time.SetCaptureFramerate(50);
    time.SetTimeScale(0.0f); // frames of no time at all
    time.Update();
    ASSERT_EQ(time.GetDeltaTime(), 0.0f);
    for (int frame = 0; frame < 2; ++frame)
    {
        root.SetPosition(Vector3f(0.5f * float(frame + 1), 0, 0));
        GetLateBehaviourManager().Update();
        Manager().SkinnedClothUpdate();
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(LastCall("Cloth.setExternalAcceleration").c_str(),
                              "Cloth.setExternalAcceleration(%g, %g, %g)", &x, &y, &z),
                  3)
            << LastCall("Cloth.setExternalAcceleration");
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << frame;
    }
    DestroyBeforeTheDevice();
}

// Seam duplicates of a skinned mesh are one particle: both copies come out of the simulation at the
// same place.
TEST_F(ClothTest, SkinnedSeamDuplicatesShareTheirSimulatedPosition)
{
    ScopedLogCatcher log;
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // A square of four corners and two seam duplicates (of corners 0 and 2) with texture coordinates.
    const std::vector<Vector3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 1}};
    Mesh& mesh = MakeMesh(square, {0, 2, 1, 4, 3, 5}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0}, {0.5f, 1}});
    GameObject& cape = m_Objects->Make("Cape").GetGameObject();
    SkinnedMeshRenderer& renderer =
        *static_cast<SkinnedMeshRenderer*>(AddComponent(cape, ClassID(SkinnedMeshRenderer)));
    renderer.SetMesh(&mesh);
    SkinnedCloth& cloth = *static_cast<SkinnedCloth*>(AddComponent(cape, ClassID(SkinnedCloth)));
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    EXPECT_EQ(cloth.GetCoefficients().size(), 4u); // one per welded vertex
    cloth.SetExternalAcceleration(Vector3f(1, 0, 2));
    renderer.BecameVisible();
    PlaySkinnedFrames(20);
    const std::vector<UInt8>& skin = renderer.GetCPUSkinnedVertices();
    const UInt32 stride = mesh.GetVertexData().GetStream(0).stride;
    ASSERT_EQ(skin.size(), size_t(stride) * 6u);
    const auto at = [&](size_t i) {
        Vector3f p;
        std::memcpy(&p, skin.data() + i * stride, sizeof(p));
        return p;
    };
    EXPECT_GT(Magnitude(at(0) - square[0]), 0.01f); // it moved
    for (const auto& pair : {std::pair<size_t, size_t>{0, 4}, {2, 5}})
    {
        EXPECT_EQ(at(pair.first).x, at(pair.second).x);
        EXPECT_EQ(at(pair.first).y, at(pair.second).y);
        EXPECT_EQ(at(pair.first).z, at(pair.second).z);
    }
    DestroyBeforeTheDevice();
}

// A renderer destroyed under its living cloth: the cloth forgets the renderer's skinned vertices and
// goes on stepping without writing into them; a cloth destroyed first unlinks itself from its renderer.
TEST_F(ClothTest, SkinnedClothOutlivesItsRendererAndARendererOutlivesItsCloth)
{
    ScopedLogCatcher log;
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Mesh& plane = MakeMesh(kPrimitiveMeshPlane);
    GameObject& cape = m_Objects->Make("Cape").GetGameObject();
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponent(cape, ClassID(SkinnedMeshRenderer)));
    renderer->SetMesh(&plane);
    SkinnedCloth& cloth = *static_cast<SkinnedCloth*>(AddComponent(cape, ClassID(SkinnedCloth)));
    renderer->BecameVisible();
    PlaySkinnedFrames(5);
    ASSERT_NE(cloth.GetClothObject(), nullptr);
    DestroyObjectHighLevel(renderer, true);
    PlaySkinnedFrames(5); // steps the cloth; it must write into no freed skin
    EXPECT_NE(cloth.GetClothObject(), nullptr);

    GameObject& flag = m_Objects->Make("Flag").GetGameObject();
    SkinnedMeshRenderer& kept =
        *static_cast<SkinnedMeshRenderer*>(AddComponent(flag, ClassID(SkinnedMeshRenderer)));
    kept.SetMesh(&plane);
    SkinnedCloth* gone = static_cast<SkinnedCloth*>(AddComponent(flag, ClassID(SkinnedCloth)));
    kept.BecameVisible();
    PlaySkinnedFrames(2);
    ASSERT_EQ(kept.GetCloth(), gone);
    DestroyObjectHighLevel(gone, true);
    EXPECT_EQ(kept.GetCloth(), nullptr);
    PlaySkinnedFrames(2);
    DestroyBeforeTheDevice();
}
