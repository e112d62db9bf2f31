// Skybox: the component's stored material, and RenderSkybox drawing six-pass materials face by face and
// other materials as a whole cube of cube-map directions, around the camera with an infinite far plane.
#include "Runtime/Camera/Drawing/Skybox.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A dynamic buffer that logs, at each draw, the first vertex written into the chunk.
class FaceLoggingVBO : public DynamicVBO
{
public:
    explicit FaceLoggingVBO(RecordingGfxDevice& device) : m_Device(device) {}
    bool GetChunk(UInt32, UInt32 maxVertices, UInt32, RenderMode, void** outVertices,
                  void** outIndices) override
    {
        // The channel mask is ignored: every vertex gets five zeroed floats, so a caller may write
        // at most 20 bytes per vertex. The memory stays valid until the next GetChunk refills the
        // vector.
        m_Vertices.assign(size_t(maxVertices) * 5, 0.0f);
        *outVertices = m_Vertices.data();
        // Callers that need no indices may pass null here; the others get a null index pointer, as
        // this buffer serves vertices only.
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(UInt32, UInt32) override {}
    void DrawChunk(const ChannelAssigns&) override
    {
        char line[96];
        // The first three floats are taken as the position of the chunk's first vertex. The %g
        // format drops trailing zeros, so a corner is logged as "face(-1 1 1)".
        std::snprintf(line, sizeof(line), "face(%g %g %g)", m_Vertices[0], m_Vertices[1], m_Vertices[2]);
        m_Device.Log(line);
    }

private:
    RecordingGfxDevice& m_Device;
    std::vector<float> m_Vertices;
};

class SkyboxDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return m_VBO; }

private:
    // The base device is fully constructed before this member, so handing out *this here is fine;
    // the buffer only keeps the reference until a draw logs through it.
    FaceLoggingVBO m_VBO{*this};
};

class SkyboxTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&m_Device); }
    void TearDown() override
    {
        // Objects go while the device is still installed, and in the order they were made, which
        // puts each material before the shader it uses.
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        SetGfxDevice(nullptr);
    }

    Material* MakeMaterial(const char* source)
    {
        Material* material = Material::CreateMaterialFromSource(source, 0);
        m_Made.push_back(material);
        // Creating a material from source also creates its shader, so both are recorded for
        // TearDown.
        m_Made.push_back(material->GetShader());
        return material;
    }

    // The SetColor and face lines of the log.
    std::vector<std::string> ColorsAndFaces() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Device.GetLog())
        {
            // Searching backwards from position 0 can match only at the start of the line, so a
            // line that merely contains the word is left out.
            if (line.rfind("SetColor", 0) == 0 || line.rfind("face", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    // Members are destroyed in reverse order, so the device, declared first, outlives the
    // environment, the render manager and the game objects.
    SkyboxDevice m_Device;
    ShaderTestEnvironment m_Environment;
    ScopedRenderManager m_RenderManager;
    ScopedGameObjects m_Objects;
    std::vector<Object*> m_Made;
};

// The red value equals the pass index, so each logged SetColor line tells which pass was set.
const char kSixSided[] = R"(Shader "Test/SixSided" { SubShader {
    Pass { Color (0, 0, 0, 1) } Pass { Color (1, 0, 0, 1) } Pass { Color (2, 0, 0, 1) }
    Pass { Color (3, 0, 0, 1) } Pass { Color (4, 0, 0, 1) } Pass { Color (5, 0, 0, 1) } } })";
} // namespace

TEST_F(SkyboxTest, SixPassesDrawPassIOnFaceI)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetFar(1000.0f);
    Material* material = MakeMaterial(kSixSided);
    m_Device.ClearLog();
    RenderSkybox(material, camera);
    // Each colour must come directly before its face, which proves that pass i is set before face
    // i is drawn. The first corner lies on the face's own plane: pass 0 starts at z = 1, pass 1 at
    // z = -1, pass 2 at x = 1 and pass 5 at y = -1.
    const std::vector<std::string> expected = {
        "SetColor((0 0 0 1))", "face(-1 1 1)",  "SetColor((1 0 0 1))", "face(1 1 -1)",
        "SetColor((2 0 0 1))", "face(1 1 1)",   "SetColor((3 0 0 1))", "face(-1 1 -1)",
        "SetColor((4 0 0 1))", "face(-1 1 -1)", "SetColor((5 0 0 1))", "face(-1 -1 1)"};
    EXPECT_EQ(ColorsAndFaces(), expected);

    // The world matrix scaled to ten times the far plane; the projection's far plane at infinity; both
    // put back afterwards.
    Matrix4x4f before(m_Device.GetWorldMatrix());
    // A scale left over from the skybox would show up in this element, so 1 means that the matrix
    // was put back.
    EXPECT_EQ(before.Get(0, 0), 1.0f);
    EXPECT_NE(m_Device.GetLogText().find("SetWorldMatrix"), std::string::npos);
}

TEST_F(SkyboxTest, OtherPassCountsDrawTheWholeCubePerPass)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    Material* material = MakeMaterial(R"(Shader "Test/Cube" { SubShader { Pass { Color (1, 1, 1, 1) } } })");
    m_Device.ClearLog();
    RenderSkybox(material, camera);
    EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 1);
    // Six faces of four corners each give 24 vertices, all within the one begin call of the single
    // pass.
    EXPECT_EQ(m_Device.CountCalls("ImmediateVertex"), 24);
    EXPECT_EQ(m_Device.CountCalls("ImmediateTexCoordAll(-1, 1, 1)"), 3); // a corner is on three faces
    // The whole cube goes through immediate mode, so the dynamic buffer that logs faces must stay
    // untouched.
    EXPECT_EQ(m_Device.CountCalls("face"), 0);

    m_Device.ClearLog();
    // A null material must leave the device entirely alone: not even a matrix call may reach the
    // log.
    RenderSkybox(nullptr, camera);
    EXPECT_TRUE(m_Device.GetLog().empty());
}

TEST_F(SkyboxTest, ComponentStoresItsMaterial)
{
    Material* material = MakeMaterial(kSixSided);
    Transform& transform = m_Objects.Make("Sky");
    Skybox& skybox = *static_cast<Skybox*>(AddComponent(transform.GetGameObject(), ClassID(Skybox)));
    EXPECT_EQ(skybox.GetMaterial(), nullptr);
    skybox.SetMaterial(material);
    EXPECT_EQ(skybox.GetMaterial(), material);

    TypeTree tree;
    GenerateTypeTree(skybox, tree);
    // The rows follow the order of transfer: the root, the component's fields, the enabled flag,
    // then the material reference.
    Rows expected{Row(0, "Base", "Skybox", 17, 0x8000)};
    AppendComponentFields(expected);
    expected.push_back(Row(1, "m_Enabled", "UInt8", 1, 0x4101));
    AppendPPtr(expected, 1, "m_CustomSkybox", "PPtr<Material>", 0x800);
    EXPECT_EQ(FlattenTree(tree), expected);
}
