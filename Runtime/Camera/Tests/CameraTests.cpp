// The camera component: its stored form (tree, both byte orders, old names and old layer masks), its
// consistency rules, rectangles and aspect, and its maths against GLM in double precision.

#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{
// Two kinds of camera are used. Tests of stored data and of plain rules take a loose one from
// Object::Produce; those that need a transform or the manager's window take one from MakeCamera.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeRendererTests(); }

    // A camera on no game object (what the loader reads into).
    static Camera& Loose(ScopedObject& object) { return static_cast<Camera&>(*object); }

    // The manager comes first so that it outlives the game objects: members are destroyed in
    // reverse order, and cameras leave the manager as they go.
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
};

// Searches the direct children only and returns null when none has the name. The pointer leads
// into the tree itself, so a caller can change the node in place.
TypeTree* FindChild(TypeTree& tree, const char* name)
{
    for (TypeTree& child : tree.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// The rows stand in stored order and are compared one by one with the flattened tree, so a field
// that moves fails just as one that is renamed or changes type.
Rows ExpectedCameraFields()
{
    Rows rows;
    AppendComponentFields(rows);
    rows.push_back(Row(1, "m_Enabled", "UInt8", 1, 0x4101));
    rows.push_back(Row(1, "m_ClearFlags", "unsigned int", 4, 0x800));
    AppendFloats(rows, 1, "m_BackGroundColor", "ColorRGBA", {"r", "g", "b", "a"}, 0x800);
    AppendFloats(rows, 1, "m_NormalizedViewPortRect", "Rectf", {"x", "y", "width", "height"}, 0, 2);
    rows.push_back(Row(1, "near clip plane", "float", 4, 0));
    rows.push_back(Row(1, "far clip plane", "float", 4, 0));
    rows.push_back(Row(1, "field of view", "float", 4, 0x800));
    // The 0x4000 here and within m_Enabled's 0x4101 goes with padding to four bytes after the
    // single byte. m_HDR lacks it, which is why the stream ends right after its one byte.
    rows.push_back(Row(1, "orthographic", "bool", 1, 0x4000));
    rows.push_back(Row(1, "orthographic size", "float", 4, 0));
    rows.push_back(Row(1, "m_Depth", "float", 4, 0));
    // The final 2 is the version of the bit field. The test of old layer masks sets it back to 1
    // to have the mask converted.
    rows.push_back(Row(1, "m_CullingMask", "BitField", 4, 0, 2));
    rows.push_back(Row(2, "m_Bits", "UInt32", 4, 0x400001));
    rows.push_back(Row(1, "m_RenderingPath", "int", 4, 0));
    AppendPPtr(rows, 1, "m_TargetTexture", "PPtr<RenderTexture>", 0);
    rows.push_back(Row(1, "m_HDR", "bool", 1, 0));
    return rows;
}
} // namespace

// ==== Stored form ========================================================================================

TEST_F(CameraTest, TypeTreeAndRoundTripThroughBothByteOrders)
{
    ScopedObject object(Object::Produce(ClassID(Camera)));
    Camera& camera = Loose(object);
    TypeTree tree;
    GenerateTypeTree(camera, tree);
    EXPECT_EQ(tree.m_Type, "Camera");
    EXPECT_EQ(tree.m_Version, 2);
    const Rows rows = FlattenTree(tree);
    // The first row is the camera itself, whose type and version were checked above.
    EXPECT_EQ(Rows(rows.begin() + 1, rows.end()), ExpectedCameraFields());

    // Values unlike those Reset gives, such as near 0.5 for 0.3, so that a field lost on the way
    // cannot pass by holding its default.
    camera.SetClearFlags(Camera::kDepthOnly);
    camera.SetNear(0.5f);
    camera.SetFar(250.0f);
    camera.SetFov(45.0f);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(7.0f);
    camera.SetDepth(-3.0f);
    camera.SetCullingMask(0x00FF00F0u);
    camera.SetRenderingPath(Camera::kRenderPathPrePass);
    camera.SetHDR(true);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(camera, &data);
    // An ASSERT, as the fixed offsets below need the full length. The game object reference takes
    // 8 bytes, m_Enabled with padding 4, the clear flags 4, and the colour and rectangle 32, which
    // puts the near plane at 48. From the mask at 72 on, the path takes 4 bytes, the target
    // texture 8 and m_HDR 1, which makes 89.
    ASSERT_EQ(data.size(), 89u);
    EXPECT_EQ(ReadWord<float>(data, 48), 0.5f);
    EXPECT_EQ(data[60], 1);       // orthographic, then three bytes of alignment
    EXPECT_EQ(ReadWord<float>(data, 64), 7.0f);
    EXPECT_EQ(ReadWord<UInt32>(data, 72), 0x00FF00F0u);
    EXPECT_EQ(data[88], 1);       // m_HDR, unaligned at the end

    // Writing the copy out again and comparing the bytes covers all the stored fields at once,
    // also those without a check of their own.
    ScopedObject copy(Object::Produce(ClassID(Camera)));
    ReadObjectFromVector(copy.get(), data);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(data));

    // The other byte order: every 4-byte word swapped; the three single bytes stay where they are.
    const dynamic_array<UInt8> swapped = SwapStreamWords(data, {8, 60});
    // Of the offsets left unswapped, 8 is m_Enabled and 60 is orthographic. m_HDR at 88 needs no
    // entry, since it lies beyond the last whole word.
    ScopedObject swappedCopy(Object::Produce(ClassID(Camera)));
    ReadSwappedObject(*swappedCopy, swapped);
    dynamic_array<UInt8> fromSwapped(kMemDynamicArray);
    WriteObjectToVector(*swappedCopy, &fromSwapped);
    EXPECT_EQ(StreamBytes(fromSwapped), StreamBytes(data));
}

TEST_F(CameraTest, OldNamesAndOldLayerMasksLoad)
{
    ScopedObject object(Object::Produce(ClassID(Camera)));
    Camera& source = Loose(object);
    source.SetOrthographic(true);
    TypeTree tree;
    GenerateTypeTree(source, tree);
    // Only the tree is made to look old; the bytes are still written in today's layout. That works
    // because the old name and the old version describe data of the same size in the same place.
    FindChild(tree, "orthographic")->m_Name = "is ortho graphic";
    FindChild(tree, "m_CullingMask")->m_Version = 1;

    struct Case
    {
        UInt32 stored;
        UInt32 read;
    };
    // In these rows bit 5 decides. 0x21 has it, so the upper sixteen bits are filled in and
    // 0xFFFF0021 is read; 0x1F has only bits 0 to 4 and stays as it is.
    const Case cases[] = {{0x20u, 0xFFFF0020u}, {0x1Fu, 0x1Fu}, {0x21u, 0xFFFF0021u}};
    for (const Case& c : cases)
    {
        source.SetCullingMask(c.stored);
        dynamic_array<UInt8> data(kMemDynamicArray);
        WriteObjectToVector(source, &data);
        ScopedObject copy(Object::Produce(ClassID(Camera)));
        SafeReadObject(*copy, tree, data, 0);
        EXPECT_TRUE(Loose(copy).GetOrthographic());
        EXPECT_EQ(Loose(copy).GetCullingMask(), c.read) << std::hex << c.stored;
    }
}

// ==== Consistency, rectangles and aspect =================================================================

TEST_F(CameraTest, CheckConsistencyKeepsTheClipPlanesApart)
{
    struct Case
    {
        bool orthographic;
        // A perspective near plane is raised to at least 0.01, then the far plane to at least 0.01
        // beyond the near one. The order shows in the first row: 0 and 0 become 0.01 and then
        // 0.02. An orthographic near plane may be zero or negative, so -2 stays.
        float nearPlane, farPlane;
        // The path is clamped to the range -1 to 2: -3 becomes -1 and 7 becomes 2.
        int path;
        float expectedNear, expectedFar;
        int expectedPath;
    };
    const Case cases[] = {
        {false, 0.0f, 0.0f, 1, 0.01f, 0.02f, 1},
        {false, -5.0f, 100.0f, -3, 0.01f, 100.0f, -1},
        {true, 0.0f, 0.0f, 7, 0.0f, 0.01f, 2},
        {true, -2.0f, 10.0f, 0, -2.0f, 10.0f, 0},
        {false, 5.0f, 1.0f, 2, 5.0f, 5.01f, 2},
    };
    for (const Case& c : cases)
    {
        ScopedObject object(Object::Produce(ClassID(Camera)));
        Camera& camera = Loose(object);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetRenderingPath(c.path);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear) << c.nearPlane;
        EXPECT_FLOAT_EQ(camera.GetFar(), c.expectedFar) << c.farPlane;
        EXPECT_EQ(camera.GetRenderingPath(), c.expectedPath);
    }
}

TEST_F(CameraTest, ResetGivesTheDefaults)
{
    // Adding the component already resets it, so the test reads the defaults without a call to
    // Reset.
    Camera& camera = MakeCamera(m_Objects, "Camera");
    EXPECT_EQ(camera.GetClearFlags(), Camera::kSkybox);
    // The green and alpha values are 77 / 255 and 5 / 255, which have no exact float form.
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().g, 0.3019608f);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().a, 0.019607844f);
    EXPECT_EQ(camera.GetFov(), 60.0f);
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    EXPECT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_EQ(camera.GetOrthographicSize(), 100.0f);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetRenderingPath(), -1);
}

TEST_F(CameraTest, AspectFollowsThePixelRectangle)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    m_Manager->SetWindowRect(Rectf(10, 20, 640, 480));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 640.0f / 480.0f);
    // Half the width of 640 is 320 pixels, so the aspect drops from 4:3 to 2:3.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 320.0f / 480.0f);
    // The window origin moves the pixel rectangle but not its size; zero origin is the scripts' view.
    EXPECT_EQ(camera.GetPixelRect(false), Rectf(10, 20, 320, 480));
    EXPECT_EQ(camera.GetPixelRect(true), Rectf(0, 0, 320, 480));

    // With no height there is nothing to divide by, and the aspect falls back to 1.
    m_Manager->SetWindowRect(Rectf(0, 0, 640, 0));
    EXPECT_EQ(camera.GetAspect(), 1.0f);

    // A set aspect stays until reset.
    camera.SetAspect(2.0f);
    m_Manager->SetWindowRect(Rectf(0, 0, 100, 100));
    EXPECT_EQ(camera.GetAspect(), 2.0f);
    camera.ResetAspect();
    // The viewport is still half the window wide, so the reset aspect is 50 / 100 and not 1.
    EXPECT_EQ(camera.GetAspect(), 0.5f);
}

TEST_F(CameraTest, PixelRectOnAnEmptyTargetIsNotValid)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    m_Manager->SetWindowRect(Rectf(0, 0, 200, 100));
    // Each pixel value is divided by the window size along its axis: 20 / 200 and 10 / 100 give
    // 0.1, 100 / 200 and 50 / 100 give 0.5.
    camera.SetPixelRect(Rectf(20, 10, 100, 50));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.1f, 0.1f, 0.5f, 0.5f));
    EXPECT_TRUE(camera.IsValidToRender());

    m_Manager->SetWindowRect(Rectf(0, 0, 0, 100));
    camera.SetPixelRect(Rectf(20, 10, 100, 50));
    // The height of 100 could still be divided by, but one empty side clears the whole rectangle,
    // which in turn makes the camera invalid.
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 0, 0));
    EXPECT_FALSE(camera.IsValidToRender());
}

TEST_F(CameraTest, ValidityOfViewportAndProjection)
{
    // NaN compares false with every number, so a test that only rejects values out of range would
    // let it through. Each of the four rectangle members gets a row for that reason.
    const float kCameraTestNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Rectf viewport;
        bool orthographic;
        float nearPlane, farPlane, fov, size;
        bool valid;
    };
    // Each invalid row spoils one thing. Touching the target is not enough: x 1 starts at its
    // right edge, and x -1 with width 1 ends at its left edge. The size counts only for
    // orthographic cameras and the field of view only for perspective ones.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), false, 0.3f, 1000, 60, 5, true},
        {Rectf(1, 0, 1, 1), false, 0.3f, 1000, 60, 5, false},    // right of the target
        {Rectf(-1, 0, 1, 1), false, 0.3f, 1000, 60, 5, false},   // left of it
        {Rectf(0, 0, 1, 0.000001f), false, 0.3f, 1000, 60, 5, false},
        {Rectf(0, 0, 1, 1), false, 0.0f, 1000, 60, 5, false},    // perspective near 0
        {Rectf(0, 0, 1, 1), true, 0.0f, 1000, 60, 5, true},      // orthographic near 0
        {Rectf(0, 0, 1, 1), true, 0.3f, 1000, 60, 0, false},
        {Rectf(0, 0, 1, 1), false, 0.3f, 1000, 0, 5, false},
        {Rectf(0, 0, 1, 1), false, 5.0f, 5.0f, 60, 5, false},
        // A rectangle a script computed as NaN reaches no viewport.
        {Rectf(kCameraTestNaN, 0, 1, 1), false, 0.3f, 1000, 60, 5, false},
        {Rectf(0, kCameraTestNaN, 1, 1), false, 0.3f, 1000, 60, 5, false},
        {Rectf(0, 0, kCameraTestNaN, 1), false, 0.3f, 1000, 60, 5, false},
        {Rectf(0, 0, 1, kCameraTestNaN), false, 0.3f, 1000, 60, 5, false},
    };
    for (const Case& c : cases)
    {
        // CheckConsistency is not called, as it would raise the near plane of 0 to 0.01 and turn
        // that row valid.
        ScopedObject object(Object::Produce(ClassID(Camera)));
        Camera& camera = Loose(object);
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(camera.IsValidToRender(), c.valid) << c.viewport.x << " " << c.nearPlane;
    }
}

// A stored infinite far plane passed the validity test with a NaN projection: it loads as the default,
// logged, and a script's infinite plane is never rendered.
TEST_F(CameraTest, NonFinitePlanesLoadAsTheDefaultsAndNeverRender)
{
    const float infinity = std::numeric_limits<float>::infinity();
    Camera& camera = MakeCamera(m_Objects, "Camera");
    // These two numbers are marks: ReplaceStoredFloat finds them by value in the stream, so no
    // other stored field should hold the same ones.
    camera.SetNear(0.5f);
    camera.SetFar(777.0f);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(camera, &data);
    // The bad values are put into the stored bytes and not through the setters, since it is the
    // load that must repair them.
    ASSERT_TRUE(ReplaceStoredFloat(data, 0.5f, std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(ReplaceStoredFloat(data, 777.0f, infinity));
    ReadObjectFromVector(&camera, data);
    // Listening starts after the read, so the messages found below come from the awake step.
    LogListenerCapture log;
    AwakeObjectFromLoad(camera, kDidLoadFromDisk);
    EXPECT_EQ(camera.GetNear(), 0.3f);
    EXPECT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_TRUE(log.Contains("Camera near clip plane nan is not a finite number and was set to 0.3"));
    EXPECT_TRUE(log.Contains("Camera far clip plane inf is not a finite number and was set to 1000"));
    EXPECT_TRUE(camera.IsValidToRender());

    // A setter takes the infinite plane as it is, with no repair; the validity test is what keeps
    // such a camera from rendering.
    camera.SetFar(infinity);
    EXPECT_FALSE(camera.IsValidToRender());
}

// ==== Maths against GLM ==================================================================================

namespace
{
// Get takes the row first, while GLM indexes by column first, so the two indices change places.
glm::dmat4 ToGlm(const Matrix4x4f& m)
{
    glm::dmat4 result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result[column][row] = double(m.Get(row, column));
    return result;
}

glm::dvec3 ToGlm(const Vector3f& v)
{
    return glm::dvec3(v.x, v.y, v.z);
}

// Within 1e-5 of the reference, relative to its size where that exceeds 1.
void ExpectClose(double actual, double expected, const char* what)
{
    // Large values get a relative tolerance and small ones a fixed one: 448 may be off by 0.00448,
    // but 0.2 still by 0.00001. Without the floor of 1, an expected 0 would allow no error at all.
    EXPECT_NEAR(actual, expected, 1e-5 * std::max(1.0, std::fabs(expected))) << what;
}

void ExpectClose(const Vector3f& actual, const glm::dvec3& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        ExpectClose(actual[i], expected[i], what);
}

// The reference side of one random camera, in double precision, so that its own rounding is
// negligible next to the camera's floats.
struct RandomView
{
    glm::dvec3 position;
    glm::dquat rotation;
    glm::dmat4 view;
    glm::dmat4 projection;
};

// A random camera on the game object and the same view in GLM: camera space looks down -z, so the view
// is the inverse placement flipped along z.
RandomView SetUpRandomCamera(Camera& camera, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    RandomView v;
    // The order in which constructor arguments draw their numbers is up to the compiler, so one
    // seed can give different cameras on different compilers. That does no harm, because the
    // reference is built from what was actually stored.
    const Vector3f position(unit(random) * 20 - 10, unit(random) * 20 - 10, unit(random) * 20 - 10);
    const Quaternionf rotation = EulerToQuaternion(
        Vector3f(unit(random) * 6.28f, unit(random) * 6.28f, unit(random) * 6.28f));
    Transform& transform = camera.GetGameObject().GetComponent<Transform>();
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    // The reference uses the placement the transform stores (its rotation is normalised on the way in).
    const Vector3f storedPosition = transform.GetPosition();
    const Quaternionf stored = transform.GetRotation();
    v.position = ToGlm(storedPosition);
    // GLM's quaternion constructor takes w first.
    v.rotation = glm::dquat(stored.w, stored.x, stored.y, stored.z);
    const glm::dmat4 placement = glm::translate(glm::dmat4(1.0), v.position) * glm::mat4_cast(v.rotation);
    // A point 5 units ahead has z 5 on the game object and -5 in view space, as the OpenGL-style
    // projections below expect.
    v.view = glm::scale(glm::dmat4(1.0), glm::dvec3(1, 1, -1)) * glm::inverse(placement);

    camera.SetOrthographic(unit(random) < 0.3f);
    camera.SetFov(20.0f + unit(random) * 80.0f);
    // The near plane stays within 0.1 to 2.1 and the far plane within 50 to 500, so the two never
    // meet.
    camera.SetNear(0.1f + unit(random) * 2.0f);
    camera.SetFar(50.0f + unit(random) * 450.0f);
    camera.SetOrthographicSize(1.0f + unit(random) * 20.0f);
    // The aspect is taken from the camera and so is not tested here; it depends on the window and
    // viewport, which the caller must set first.
    const double aspect = camera.GetAspect();
    const double size = camera.GetOrthographicSize();
    // The orthographic size is half the height of the view, hence the range from -size to size.
    // The field of view is the vertical one, in degrees, and GLM wants radians.
    v.projection = camera.GetOrthographic()
                       ? glm::ortho(-size * aspect, size * aspect, -size, size, double(camera.GetNear()),
                                    double(camera.GetFar()))
                       : glm::perspective(glm::radians(double(camera.GetFov())), aspect,
                                          double(camera.GetNear()), double(camera.GetFar()));
    return v;
}
} // namespace

TEST_F(CameraTest, MathsOfRandomCamerasMatchGLM)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    m_Manager->SetWindowRect(Rectf(0, 0, 640, 480));
    camera.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.7f, 0.6f)); // pixels (64, 96, 448, 288)
    const glm::dvec4 viewport(64, 96, 448, 288);
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    for (int cameraIndex = 0; cameraIndex < 40; ++cameraIndex)
    {
        const RandomView v = SetUpRandomCamera(camera, random);
        SCOPED_TRACE(camera.GetOrthographic() ? "orthographic" : "perspective");
        const glm::dmat4 worldToClip = v.projection * v.view;
        const glm::dmat4 cameraWorldToClip = ToGlm(camera.GetWorldToClipMatrix());
        const glm::dmat4 cameraProjection = ToGlm(camera.GetProjectionMatrix());
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
            {
                ExpectClose(cameraProjection[column][row], v.projection[column][row], "projection");
                ExpectClose(cameraWorldToClip[column][row], worldToClip[column][row], "world to clip");
            }

        // Frustum planes: rows of the world-to-clip matrix, normalized.
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
        // GLM hands out columns, so the transpose makes t[i] row i of the matrix.
        const glm::dmat4 t = glm::transpose(worldToClip);
        // A point is inside when each of x, y and z lies between -w and w. For the left side, x >=
        // -w becomes w + x >= 0, which is row 3 plus row 0; the right side takes the difference.
        // The order is left, right, bottom, top, near, far.
        const glm::dvec4 expectedPlanes[kPlaneFrustumNum] = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                                             t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (int i = 0; i < kPlaneFrustumNum; ++i)
        {
            // All four parts are divided by the length of the normal alone, which makes the last
            // one a distance in world units.
            const glm::dvec4 expected = expectedPlanes[i] / glm::length(glm::dvec3(expectedPlanes[i]));
            SCOPED_TRACE(i);
            // Near and far come from rows that nearly cancel in single precision (which is why culling
            // puts the camera's own near and far planes in their place); the side planes do not.
            const double tolerance = i < kPlaneFrustumNear ? 1e-5 : 1e-3;
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(planes[i].normal[axis], expected[axis], tolerance) << "plane normal";
            EXPECT_NEAR(planes[i].distance, expected.w, tolerance * std::max(1.0, std::fabs(expected.w)))
                << "plane distance";
        }

        // On the game object forward is +z; the flip to -z belongs to the view matrix only.
        const glm::dvec3 forward = v.rotation * glm::dvec3(0, 0, 1);
        for (int pointIndex = 0; pointIndex < 5; ++pointIndex)
        {
            // A point inside the view: along the view axis, off to the side by less than the view.
            const double depth = camera.GetNear() + 1.0 + unit(random) * (camera.GetFar() * 0.5);
            // The offset is at most half of this to either side. In perspective that is 0.1 of the
            // depth, while the narrowest view of 20 degrees reaches 0.17 of it; in orthographic it
            // is a quarter of the size.
            const double side = camera.GetOrthographic() ? camera.GetOrthographicSize() * 0.5 : depth * 0.2;
            const glm::dvec3 local((unit(random) - 0.5) * side, (unit(random) - 0.5) * side, depth);
            const glm::dvec3 world = v.position + v.rotation * local;
            const Vector3f point(float(world.x), float(world.y), float(world.z));
            // The reference uses the point after its rounding to float, so that rounding is not
            // counted as an error of the camera.
            const glm::dvec3 pointInDouble = ToGlm(point);

            const glm::dvec3 window = glm::project(pointInDouble, v.view, v.projection, viewport);
            // The camera's screen z is the distance along the view axis, whereas GLM's window z is
            // a depth from 0 to 1. The distance is therefore worked out separately and takes the
            // place of window.z in the comparison.
            const double distance = glm::dot(forward, pointInDouble - v.position);
            const Vector3f screen = camera.WorldToScreenPoint(point);
            ExpectClose(screen, glm::dvec3(window.x, window.y, distance), "screen point");

            // Both calls undo the same projection, each with its own kind of depth: GLM gets
            // window.z and the camera gets the distance.
            const glm::dvec3 unprojected =
                glm::unProject(glm::dvec3(window.x, window.y, window.z), v.view, v.projection, viewport);
            const Vector3f back =
                camera.ScreenToWorldPoint(Vector3f(float(window.x), float(window.y), float(distance)));
            // The tolerance grows with the camera's position and the depth, not with the component
            // compared: a small coordinate can be the difference of two large numbers and carry
            // their rounding.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i], unprojected[i], 1e-5 * std::max(1.0, glm::length(v.position) + depth))
                    << "unprojected point";

            // The ray through the screen point starts on the near plane and heads for the point. Its
            // direction is the difference of two single-precision points one unit apart, hence 1e-4.
            const Ray ray = camera.ScreenPointToRay(Vector2f(float(window.x), float(window.y)));
            // Window depth 0 is the near plane, where the ray has to start.
            const glm::dvec3 nearOnRay = glm::unProject(glm::dvec3(window.x, window.y, 0.0), v.view,
                                                        v.projection, viewport);
            // Taking the direction from two points on the ray suits both projections; one from the
            // camera's position would be wrong for orthographic rays.
            const glm::dvec3 direction = glm::normalize(unprojected - nearOnRay);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_NEAR(ray.m_Direction[i], direction[i], 1e-4) << "ray direction";
                EXPECT_NEAR(ray.m_Origin[i], nearOnRay[i], 1e-4 * std::max(1.0, glm::length(nearOnRay)))
                    << "ray origin";
            }
        }
    }
}

TEST_F(CameraTest, OrthographicRaysAreParallel)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    m_Manager->SetWindowRect(Rectf(0, 0, 200, 100));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    // Only the position is set, so the camera looks along +z and both rays must have the direction
    // (0, 0, 1).
    camera.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(1, 2, 3));
    const Ray a = camera.ScreenPointToRay(Vector2f(10, 10));
    const Ray b = camera.ScreenPointToRay(Vector2f(190, 90));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(a.m_Direction[i], i == 2 ? 1.0f : 0.0f, 1e-5f);
        EXPECT_NEAR(b.m_Direction[i], a.m_Direction[i], 1e-5f);
    }
    // The origin lies on the near plane, that far in front of the camera's z of 3.
    EXPECT_NEAR(a.m_Origin.z, 3.0f + camera.GetNear(), 1e-4f);
    // A size of 5 makes the view 10 units high, and the aspect of 2 makes it 20 wide over 200
    // pixels. The rays are 180 pixels apart and so start about 18 units apart; perspective rays
    // would start close together.
    EXPECT_GT(b.m_Origin.x - a.m_Origin.x, 15.0f);
}
