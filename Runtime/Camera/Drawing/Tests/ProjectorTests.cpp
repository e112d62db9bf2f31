// Projector: its queue, the consistency of its volume, its texture matrices, and what it draws.
#include "Runtime/Camera/Drawing/Projector.h"

#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace
{
class ProjectorTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&m_Device); }
    void TearDown() override
    {
        // The materials, shaders and meshes are destroyed while the device is still set.
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        SetGfxDevice(nullptr);
    }

    Material* MakeMaterial(const char* source)
    {
        Material* material = Material::CreateMaterialFromSource(source, 0);
        m_Made.push_back(material);
        // The shader made from the source is an object of its own. It is listed after its
        // material, so the material is destroyed first.
        m_Made.push_back(material->GetShader());
        return material;
    }
    // A unit quad in the xy plane about the origin.
    Mesh* MakeUnitQuad()
    {
        const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        Mesh* mesh = MakeMeshForTests(corners, 4);
        SetQuadIndicesForTests(*mesh);
        m_Made.push_back(mesh);
        return mesh;
    }
    Projector& MakeProjector(const char* name = "Projector")
    {
        Transform& transform = m_Objects.Make(name);
        return *static_cast<Projector*>(AddComponent(transform.GetGameObject(), ClassID(Projector)));
    }
    // The queue the render manager holds the projector at; -1 when it holds none.
    int QueueOf() const
    {
        // Holding more than one entry also gives -1, so a projector that changed its queue but
        // stayed in the old one as well would fail the test.
        const RenderManager::QueueRenderables& renderables = m_RenderManager->GetQueueRenderables();
        return renderables.size() == 1 ? renderables.begin()->first : -1;
    }

    // Draw calls of meshes, whichever buffer they use.
    int Draws() const
    {
        int count = 0;
        for (const std::string& line : m_Device.GetLog())
            count += line.find(".DrawVBO(") != std::string::npos;
        return count;
    }

    // Members are destroyed in reverse order: the game objects go before the render manager that
    // holds their projectors, and the device goes last.
    RecordingGfxDevice m_Device;
    ShaderTestEnvironment m_Environment;
    ScopedRenderManager m_RenderManager;
    ScopedGameObjects m_Objects;
    std::vector<Object*> m_Made;
};

TEST_F(ProjectorTest, TheQueueIsTheMaterialsWithGeometryAndNoneMovedPastIt)
{
    Projector& projector = MakeProjector();
    // A projector without a material already has a queue, the first one after the geometry range.
    EXPECT_EQ(QueueOf(), 2501);
    struct Case
    {
        const char* queue;
        int expected;
    };
    // Geometry is 2000 in ShaderLab, and queues up to 2500 count as opaque. A projector draws over
    // receivers that are already there, so 2000 is raised to 2501, while 3000 and 4000 lie past
    // the range and stay as they are.
    const Case cases[] = {{"Geometry", 2501}, {"Transparent", 3000}, {"Overlay", 4000}};
    for (const Case& c : cases)
    {
        const std::string source = std::string("Shader \"Test/Q\" { SubShader { Tags { \"Queue\"=\"") + c.queue +
                                   "\" } Pass { Color (1, 1, 1, 1) } } }";
        // The queue is checked straight after the material is set, without a render in between.
        projector.SetMaterial(MakeMaterial(source.c_str())->GetInstanceID());
        EXPECT_EQ(QueueOf(), c.expected) << c.queue;
    }
    projector.SetEnabled(false);
    EXPECT_EQ(QueueOf(), -1);
}

TEST_F(ProjectorTest, ConsistencyKeepsTheVolumeBuildable)
{
    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane, fov;
        float expectedNear, expectedFar, expectedFov;
    };
    // In perspective, near is at least 0.01 and far at least near + 0.01, so far 2 with near 5
    // becomes 5.01. Orthographic volumes may start behind the projector (-3 stays) and may be
    // reversed, but far keeps 0.01 from near on its own side: 4.995 becomes 4.99. A field of view
    // too close to zero is moved to 1e-8 with its sign kept, and zero counts as positive.
    const Case cases[] = {
        {false, 0.0f, 100.0f, 60.0f, 0.01f, 100.0f, 60.0f},
        {false, 5.0f, 5.0f, 0.0f, 5.0f, 5.01f, 1e-8f},
        {false, 5.0f, 2.0f, -1e-9f, 5.0f, 5.01f, -1e-8f},
        {true, 5.0f, 5.0f, 60.0f, 5.0f, 5.01f, 60.0f},
        {true, 5.0f, 4.995f, 60.0f, 5.0f, 4.99f, 60.0f},
        {true, -3.0f, 7.0f, 60.0f, -3.0f, 7.0f, 60.0f},
    };
    Projector& projector = MakeProjector();
    for (const Case& c : cases)
    {
        projector.SetOrthographic(c.orthographic);
        projector.SetNearClipPlane(c.nearPlane);
        projector.SetFarClipPlane(c.farPlane);
        projector.SetFieldOfView(c.fov);
        projector.CheckConsistency();
        // EXPECT_FLOAT_EQ allows a few units in the last place and no fixed distance, so it still
        // tells 1e-8 from 0.
        EXPECT_FLOAT_EQ(projector.GetNearClipPlane(), c.expectedNear);
        EXPECT_FLOAT_EQ(projector.GetFarClipPlane(), c.expectedFar);
        EXPECT_FLOAT_EQ(projector.GetFieldOfView(), c.expectedFov);
    }
}

void ExpectMatrixNear(const Matrix4x4f& actual, const glm::dmat4& expected)
{
    // glm indexes by column and then row, the reverse of Get. The tolerance covers float results
    // compared with double ones.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(actual.Get(row, column), expected[column][row], 1e-4) << row << ", " << column;
}

TEST_F(ProjectorTest, TextureMatricesMatchAnIndependentBuild)
{
    for (bool orthographic : {false, true})
    {
        Projector& projector = MakeProjector();
        projector.SetOrthographic(orthographic);
        projector.SetNearClipPlane(0.5f);
        projector.SetFarClipPlane(20.0f);
        projector.SetFieldOfView(45.0f);
        projector.SetAspectRatio(1.5f);
        projector.SetOrthographicSize(3.0f);
        Transform& transform = projector.GetGameObject().GetComponent<Transform>();
        transform.SetPosition(Vector3f(1.0f, 4.0f, -2.0f));
        transform.SetRotation(EulerToQuaternion(Vector3f(0.7f, 0.2f, 0.0f)));

        const glm::dvec3 position(1.0, 4.0, -2.0);
        // The rotation is read back from the transform and not rebuilt from the angles, so the
        // Euler convention plays no part here. glm's quaternion constructor takes w first.
        const Quaternionf q = transform.GetRotation();
        const glm::dmat4 rotation = glm::mat4_cast(glm::dquat(q.w, q.x, q.y, q.z));
        const glm::dmat4 worldToLocal = glm::inverse(glm::translate(glm::dmat4(1.0), position) * rotation);
        // The orthographic size is half the height: 3 up and down, and 3 * 1.5 = 4.5 to each side.
        // The field of view is the vertical one.
        const glm::dmat4 projection =
            orthographic ? glm::ortho(-4.5, 4.5, -3.0, 3.0, 0.5, 20.0)
                         : glm::perspective(glm::radians(45.0), 1.5, 0.5, 20.0);
        // glm's projections look down negative z while the projector looks down positive z, so z
        // is mirrored before projecting.
        const glm::dmat4 flipZ = glm::scale(glm::dmat4(1.0), glm::dvec3(1, 1, -1));
        // Together with the scale by 0.5 applied before the projection, this takes the volume to
        // texture range. In the orthographic case x = 4.5 is halved to 2.25, projected to 0.5 and
        // shifted to 1, and x = -4.5 ends at 0. In perspective the shift is multiplied by w and so
        // survives the divide.
        const glm::dmat4 toTexture = glm::translate(glm::dmat4(1.0), glm::dvec3(0.5, 0.5, 0)) * projection;
        // Puts z into x, so the depth along the projector becomes the first texture coordinate.
        glm::dmat4 depthToX(1.0);
        depthToX[0][0] = 0.0;
        depthToX[2][0] = 1.0;

        Matrix4x4f p0, p1, p2;
        projector.CalculateTextureMatrices(p0, p1, p2);
        ExpectMatrixNear(p0, toTexture * flipZ * glm::scale(glm::dmat4(1.0), glm::dvec3(0.5, 0.5, 1)) * worldToLocal);
        // Depth over the far distance: 20 gives 1, and 0 at the projector gives 0.
        ExpectMatrixNear(p1, depthToX * glm::scale(glm::dmat4(1.0), glm::dvec3(1.0 / 20.0)) * worldToLocal);
        // Depth measured from the near plane over the volume's length, 20 - 0.5 = 19.5: depth 0.5
        // gives 0 and depth 20 gives 1. The shift and the scale apply to all three axes, not just
        // z.
        ExpectMatrixNear(p2, depthToX * glm::scale(glm::dmat4(1.0), glm::dvec3(1.0 / 19.5)) *
                                 glm::translate(glm::dmat4(1.0), glm::dvec3(-0.5)) * worldToLocal);
    }
}

// A unit quad facing the projector five units in front of it (or behind), on a layer, drawn as one
// renderer of the camera's next render.
void AddQuad(Camera& camera, Mesh& mesh, Material* material, int layer, float z = 5.0f)
{
    // The renderer made here belongs to the camera's queue. No camera renders in these tests, so
    // each test deletes the queued renderers itself.
    Matrix4x4f placement;
    placement.SetTranslate(Vector3f(0.0f, 0.0f, z));
    AddIntermediateRenderer(
        new MeshIntermediateRenderer(placement, &mesh, PPtr<Material>(material), layer, true, true, 0),
        &camera);
}

TEST_F(ProjectorTest, DrawsTheRenderersInItsFrustumExceptIgnoredLayersAndShaders)
{
    Mesh* mesh = MakeUnitQuad();
    Material* plain = MakeMaterial(R"(Shader "Test/Plain" { SubShader { Pass { Color (1, 1, 1, 1) } } })");
    Material* ignoring = MakeMaterial(
        R"(Shader "Test/Ignoring" { SubShader { Tags { "IgnoreProjector"="True" } Pass { Color (1, 1, 1, 1) } } })");
    // The two passes have different colors so that the log can count them separately.
    Material* projected = MakeMaterial(
        R"(Shader "Test/Blob" { SubShader { Pass { Color (0.25, 0, 0, 1) } Pass { Color (0.5, 0, 0, 1) } } })");

    Camera& camera = MakeCamera(m_Objects, "Camera");
    // RenderProjector takes its receivers from the current camera, so one has to be set. Camera
    // and projector both keep their default placement, which puts positive z in front of them.
    m_RenderManager->SetCurrentCamera(&camera);
    Projector& projector = MakeProjector();
    projector.SetMaterial(projected->GetInstanceID());
    projector.SetIgnoreLayers(1u << 3);

    AddQuad(camera, *mesh, plain, 0);
    AddQuad(camera, *mesh, plain, 3);          // an ignored layer
    AddQuad(camera, *mesh, ignoring, 0);       // its shader refuses projections
    AddQuad(camera, *mesh, plain, 0, -5.0f);   // behind the projector
    m_Device.ClearLog();
    projector.RenderProjector(false);
    // Both passes applied to the two renderers in the frustum; only the plain one on layer 0 drawn.
    EXPECT_EQ(m_Device.CountCalls("SetColor((0.25 0 0 1))"), 2);
    EXPECT_EQ(m_Device.CountCalls("SetColor((0.5 0 0 1))"), 2);
    // Two draws are one quad in two passes, not two quads.
    EXPECT_EQ(Draws(), 2);

    // Cleared so that an empty log proves that not even a pass was applied. It is not cleared
    // again for the layer check below, since it has to be empty at that point anyway.
    m_Device.ClearLog();
    projector.RenderProjector(true);
    EXPECT_TRUE(m_Device.GetLog().empty()) << "skipped under a replacement shader";
    projector.GetGameObject().SetLayer(5);
    camera.SetCullingMask(~(1u << 5));
    projector.RenderProjector(false);
    EXPECT_TRUE(m_Device.GetLog().empty()) << "on a layer the camera does not see";
    DeleteRenderersFrom(camera.GetIntermediateRenderers(), 0);
}
} // namespace

namespace
{
// A receiver away from the origin, scaled uniformly or not, is still drawn with the texture matrix
// taking its own vertices to the projector's texture space.
TEST_F(ProjectorTest, MovedAndScaledReceiversGetTheirOwnTextureMatrix)
{
    Mesh* mesh = MakeUnitQuad();
    Material* plain = MakeMaterial(R"(Shader "Test/Plain" { SubShader { Pass { Color (1, 1, 1, 1) } } })");
    // ObjectLinear makes the texture coordinates from the receiver's own vertices, before its
    // world matrix. The matrix given to the texture therefore has to contain that world matrix as
    // well as the projector's.
    Material* blob = MakeMaterial(R"(Shader "Test/Blob" {
        Properties { _ShadowTex ("Blob", 2D) = "white" { TexGen ObjectLinear } }
        SubShader { Pass { SetTexture [_ShadowTex] { Matrix [_Projector] Combine texture } } } })");

    Camera& camera = MakeCamera(m_Objects, "Camera");
    m_RenderManager->SetCurrentCamera(&camera);
    Projector& projector = MakeProjector();
    projector.SetMaterial(blob->GetInstanceID());
    Matrix4x4f projectorMatrix, distance, clip;
    // Only the first of the three matrices is used, the one the shader reads as _Projector.
    projector.CalculateTextureMatrices(projectorMatrix, distance, clip);

    const Vector3f scales[2] = {{3.0f, 3.0f, 3.0f}, {4.0f, 2.0f, 1.0f}};
    for (const Vector3f& scale : scales)
    {
        Matrix4x4f placement;
        placement.SetTranslate(Vector3f(1.5f, -0.5f, 6.0f));
        Matrix4x4f scaling;
        scaling.SetScale(scale);
        Matrix4x4f world;
        // Scales first and then moves. The other order would scale the offset too, turning 1.5
        // into 4.5 at scale 3.
        MultiplyMatrices4x4(placement, scaling, world);
        AddIntermediateRenderer(
            new MeshIntermediateRenderer(world, mesh, PPtr<Material>(plain), 0, true, true, 0), &camera);
        Matrix4x4f expected;
        MultiplyMatrices4x4(projectorMatrix, world, expected);

        m_Device.ClearLog();
        projector.RenderProjector(false);
        EXPECT_EQ(Draws(), 1);
        // Formatted by the recording device itself, so the matrix can be searched for as text in
        // its log.
        const std::string matrix = RecordingGfxDevice::FormatMatrix(expected.GetPtr());
        int transforms = 0;
        // rfind with position 0 matches only at the start of the line, so only transforms of
        // texture unit 0 count.
        for (const std::string& line : m_Device.GetLog())
            transforms += line.rfind("SetTextureTransform(0,", 0) == 0 && line.find(matrix) != std::string::npos;
        EXPECT_EQ(transforms, 1)
            << "scale " << scale.x << " " << scale.y << " " << scale.z;
        // Deleted before the next scale; otherwise the old quad would be drawn again and there
        // would be two draws instead of one.
        DeleteRenderersFrom(camera.GetIntermediateRenderers(), 0);
    }
}
} // namespace
