// Geometry on the OpenGL ES 2.0 device: mesh buffers (quads through the index rings, dynamic data in
// three buffers, a full reset), dynamic chunks and the choice between the streaming rings, drawn on Mesa
// through a loaded program and read back.

#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles/StreamBufferRingGLES20.h"
#include "Runtime/GfxDevice/opengles/Tests/GLES20DeviceFixtures.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESMeshFixtures.h"
#include "Runtime/GfxDevice/opengles/VBOGLES20.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstring>

namespace
{
// Draws the same left-half mesh through the device's geometry paths and judges each by a pixel and
// by the frame counters. SetUp loads one colour program, binds it and maps position and colour in
// m_Channels, which the draws then pass on. A drawing test fills a mesh buffer or a dynamic chunk,
// clears to black, draws, and compares the pixel LeftPixel reads with the mesh colour, or with
// black where nothing may appear. The clear has to come before each draw, or colour left from an
// earlier one would pass for a result. The last test uses the plain device fixture, since its
// rings need a GL context but no program.
class GfxDeviceGLES20GeometryTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        // The base makes m_Device. A fatal failure there only returns from the base's own SetUp,
        // so it has to be tested here before the device is used.
        GfxDeviceGLES20Test::SetUp();
        if (HasFatalFailure())
            return;
        ShaderErrorList errors;
        m_Program =
            m_Device->CreateGpuProgram(nullptr, std::string("!!GLES\n") + kES20ColorProgramText, errors);
        // The program goes in the vertex slot; the other slots and the parameter buffers stay
        // null.
        GpuProgram* programs[kShaderTypeCount] = {};
        programs[kShaderVertex] = m_Program;
        const UInt8* buffers[kShaderTypeCount] = {};
        static_cast<GfxDeviceGLES20*>(m_Device)->SetShadersThreadable(programs, buffers);
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        m_Device->SetViewport(0, 0, kES20DeviceWidth, kES20DeviceHeight);
        // The tests compare draw and triangle counts taken from these stats, so they are switched
        // on before a test body runs.
        m_Device->GetFrameStats().active = true;
    }

    // GoogleTest runs TearDown even after SetUp failed, so the device may be null here. The
    // program goes first, while the device that made it still exists.
    void TearDown() override
    {
        if (m_Device != nullptr)
            m_Device->DestroySubProgram(m_Program);
        GfxDeviceGLES20Test::TearDown();
    }

    void ClearToBlack()
    {
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    }

    // Returns the red, green and blue bytes of column 0 in the middle row, which lies inside the
    // left half the mesh covers. EXPECT is used because ASSERT cannot return from a function that
    // yields a value.
    std::vector<UInt8> LeftPixel()
    {
        Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
        EXPECT_TRUE(m_Device->ReadbackImage(rgb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 0, 0));
        const UInt8* row = rgb.GetRowPtr(kES20DeviceHeight / 2);
        return {row[0], row[1], row[2]};
    }

    GpuProgram* m_Program = nullptr;
    ChannelAssigns m_Channels;
};

} // namespace

// Forty quad indices make ten quads, and two triangles for each gives the 20 counted below, still
// in a single draw call.
TEST_F(GfxDeviceGLES20GeometryTest, QuadIndicesDrawAsTrianglesAndSurviveAFullReset)
{
    VBO* vbo = m_Device->CreateVBO();
    vbo->UpdateVertexData(GLESLeftHalfVertexData());
    // Ten copies of the quad: 40 quad indices.
    std::vector<UInt16> quads;
    for (int copy = 0; copy < 10; ++copy)
        quads.insert(quads.end(), {0, 1, 2, 3});
    IndexBufferData indices = {quads.data(), int(quads.size()), 1u << kPrimitiveQuads};
    vbo->UpdateIndexData(indices);
    // With zeros in their place each quad would collapse to one point, so a coloured pixel shows
    // the draw did not read this array.
    quads.assign(quads.size(), 0); // the buffer keeps its own copy

    ClearToBlack();
    // A copy, not a reference: the device goes on counting in its own stats, and the checks need
    // the difference.
    const GfxDeviceStats before = m_Device->GetFrameStats();
    vbo->DrawVBO(m_Channels, 0, 40, kPrimitiveQuads, 0, 4);
    EXPECT_EQ(kGLESMeshColor, LeftPixel());
    EXPECT_EQ(1, m_Device->GetFrameStats().drawCalls - before.drawCalls);
    EXPECT_EQ(20, m_Device->GetFrameStats().triangleCount - before.triangleCount);

    // A reset makes every buffer anew; the indexed draw still has its indices.
    const std::vector<UInt16> triangles = {0, 1, 2, 0, 2, 3};
    // Six plain triangle indices replace the forty quad ones. The vertices are not given again, so
    // the draw after the reset also depends on them being restored.
    vbo->UpdateIndexData(IndexBufferData{triangles.data(), 6, 1u << kPrimitiveTriangles});
    m_Device->RecreateAllVBOs();
    ClearToBlack();
    vbo->DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(kGLESMeshColor, LeftPixel());

    // Indices past the end are refused, not read.
    ClearToBlack();
    // Six indices are stored, so six more from a start of 2 run past the end. The whole draw is
    // dropped, and the clear colour stays.
    vbo->DrawVBO(m_Channels, 2, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(kGLESBlack, LeftPixel());
    m_Device->DeleteVBO(vbo);
}

TEST_F(GfxDeviceGLES20GeometryTest, DynamicStreamsCycleThroughThreeBuffersAndDrawWhatWasWritten)
{
    VBOGLES20* vbo = static_cast<VBOGLES20*>(m_Device->CreateVBO());
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    VertexBufferData data = GLESLeftHalfVertexData();
    const GLESMeshVertex offScreen[4] = {};
    // Only the source pointer changes; the layout and vertex count of the fixture's description
    // are kept.
    data.buffer = reinterpret_cast<const UInt8*>(offScreen); // degenerate until mapped and written
    vbo->UpdateVertexData(data);
    const std::vector<UInt16> triangles = {0, 1, 2, 0, 2, 3};
    vbo->UpdateIndexData(IndexBufferData{triangles.data(), 6, 1u << kPrimitiveTriangles});

    std::vector<unsigned> used;
    for (int map = 0; map < 4; ++map)
    {
        VertexStreamData stream = {};
        // Both checks are fatal because the copy below writes through stream.buffer and relies on
        // room for four vertices.
        ASSERT_TRUE(vbo->MapVertexStream(stream, 0));
        ASSERT_EQ(4, stream.vertexCount);
        std::memcpy(stream.buffer, kGLESLeftHalf, sizeof(kGLESLeftHalf));
        vbo->UnmapVertexStream(0);
        used.push_back(vbo->GetCurrentVertexBuffer());
    }
    // Three different names and a fourth equal to the first fix the cycle at exactly three
    // buffers. The draw below then reads the first buffer on its second use.
    EXPECT_NE(used[0], used[1]);
    EXPECT_NE(used[1], used[2]);
    EXPECT_NE(used[0], used[2]);
    EXPECT_EQ(used[0], used[3]);

    ClearToBlack();
    vbo->DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(kGLESMeshColor, LeftPixel());
    m_Device->DeleteVBO(vbo);
}

// Each chunk goes through the same order: get it, write through the returned pointers, release it
// with the counts really written, then draw it.
TEST_F(GfxDeviceGLES20GeometryTest, ChunksDrawQuadsAndEmptyChunksDrawNothing)
{
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    // One bit for each channel in a vertex. Position and colour together have to match the layout
    // of GLESMeshVertex, which is copied in whole.
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    void* vertices = nullptr;
    void* indices = nullptr;

    // A chunk asked for no vertices still gets room for 8; released empty, it draws nothing.
    ASSERT_TRUE(dynamic.GetChunk(mask, 0, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    std::memset(vertices, 0, 8 * sizeof(GLESMeshVertex));
    dynamic.ReleaseChunk(0, 0);
    const int drawCalls = m_Device->GetFrameStats().drawCalls;
    dynamic.DrawChunk(m_Channels);
    EXPECT_EQ(drawCalls, m_Device->GetFrameStats().drawCalls);

    // No indices are requested for quads: the four vertices alone make one quad, which the counter
    // below sees as two triangles.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    std::memcpy(vertices, kGLESLeftHalf, sizeof(kGLESLeftHalf));
    dynamic.ReleaseChunk(4, 0);
    ClearToBlack();
    const int triangles = m_Device->GetFrameStats().triangleCount;
    dynamic.DrawChunk(m_Channels);
    EXPECT_EQ(kGLESMeshColor, LeftPixel());
    EXPECT_EQ(2, m_Device->GetFrameStats().triangleCount - triangles);

    // Indexed triangles through the index rings.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    std::memcpy(vertices, kGLESLeftHalf, sizeof(kGLESLeftHalf));
    const UInt16 quad[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices, quad, sizeof(quad));
    dynamic.ReleaseChunk(4, 6);
    ClearToBlack();
    dynamic.DrawChunk(m_Channels);
    EXPECT_EQ(kGLESMeshColor, LeftPixel());
}

TEST_F(GfxDeviceGLES20Test, LargeWritesTakeTheSecondaryRing)
{
    StreamBufferRingGLES20 primary(GL_ARRAY_BUFFER, 8096, 32);
    StreamBufferRingGLES20 secondary(GL_ARRAY_BUFFER, 32768, 32);
    // 20,000 / 1,024 is about 19.5, so the size becomes 20 * 1,024 = 20,480.
    EXPECT_EQ(&secondary, &ChooseStreamRing(primary, &secondary, 20480)); // 20,000 bytes rounded to 1 KB
    // 10,240 is more than the 8,096 the primary was built with, yet it stays there, so the choice
    // does not hinge on that size. Without a secondary even the large write goes to the primary.
    EXPECT_EQ(&primary, &ChooseStreamRing(primary, &secondary, 10240));
    EXPECT_EQ(&primary, &ChooseStreamRing(primary, nullptr, 20480));
    // Written buffers take their turn and grow for a larger write.
    std::memset(primary.BeginWrite(9000), 1, 9000);
    primary.EndWrite(9000);
    const unsigned first = primary.CurrentBuffer();
    // Ending with zero bytes still leaves the ring on another buffer than the 9,000-byte write
    // did.
    primary.BeginWrite(16);
    primary.EndWrite(0);
    EXPECT_NE(0u, first);
    EXPECT_NE(first, primary.CurrentBuffer());
}
