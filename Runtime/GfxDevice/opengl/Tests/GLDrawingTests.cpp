// Pixels drawn by llvmpipe through the device, against what the CPU computes: clears, read-back into
// each image format, fixed-function lighting of every light kind with separate specular, the three fog
// modes, and buffer and chunk draws.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>
#include <cmath>

using namespace gltest;

namespace
{
struct Rgb
{
    float r, g, b;
};

// A position and a colour of four bytes.
struct ColoredVertex
{
    float position[3];
    UInt8 color[4];
};

class GLDrawingTest : public SharedGLDeviceTest
{
protected:
    // x and y straight to the screen, eye-space z from -0.1 to -10 into depth.
    void SetOrthographicView()
    {
        const float n = 0.1f, f = 10.0f;
        const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Device().SetProjectionMatrix(projection);
        Device().SetViewMatrix(identity);
        Device().SetWorldMatrix(identity);
    }
    // The whole screen as one quad at eye depth z facing the viewer.
    void DrawScreenQuad(float z)
    {
        Device().ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            Device().ImmediateNormal(0, 0, 1);
            Device().ImmediateVertex(corner[0], corner[1], z);
        }
        Device().ImmediateEnd();
    }
    void ReadScreen(Image& image)
    {
        image.SetImage(kSize, kSize, kTexFormatARGB32, true);
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
    }
    // A buffer of one red triangle over the lower left half of the screen, coloured through its vertex
    // colours, with its indices.
    VBO* MakeRedTriangleBuffer()
    {
        const ColoredVertex triangle[3] = {{{-1, -1, -1}, {255, 0, 0, 255}}, {{1, -1, -1}, {255, 0, 0, 255}},
                                    {{-1, 1, -1}, {255, 0, 0, 255}}};
        VBO* vbo = Device().CreateVBO();
        VertexBufferData vertices = {};
        vertices.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        vertices.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
        vertices.streams[0] = StreamInfo{(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 0, 16, 0};
        vertices.buffer = reinterpret_cast<const UInt8*>(triangle);
        vertices.bufferSize = sizeof(triangle);
        vertices.vertexCount = 3;
        vbo->UpdateVertexData(vertices);
        const UInt16 indices[3] = {0, 1, 2};
        vbo->UpdateIndexData(IndexBufferData{indices, 3, 1u << kPrimitiveTriangles});
        return vbo;
    }
    static ChannelAssigns PositionAndColorChannels()
    {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        return channels;
    }
    // The pixels that are not red below the triangle's diagonal, not black above it, and (when the
    // green quarter was drawn) not green in the upper right quarter; edge pixels are not looked at.
    int CountPixelsOffTheTriangleAndQuarter(bool greenQuarter)
    {
        Image image;
        ReadScreen(image);
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const float cx = x + 0.5f, cy = y + 0.5f;
                const UInt8* pixel = image.GetRowPtr(y) + x * 4 + 1; // ARGB: red, green follow alpha
                if (cx + cy < kSize - 1.5f)
                    wrong += pixel[0] != 255 || pixel[1] != 0;
                else if (greenQuarter && cx > 48.5f && cy > 48.5f)
                    wrong += pixel[0] != 0 || pixel[1] != 255;
                else if (cx + cy > kSize + 1.5f && (!greenQuarter || cx < 47.5f || cy < 47.5f))
                    wrong += pixel[0] != 0 || pixel[1] != 0;
            }
        return wrong;
    }

    // Pixels of an ARGB32 image.
    static void ExpectPixel(const Image& image, int x, int y, Rgb expected, float tolerance, const char* what)
    {
        const UInt8* pixel = image.GetRowPtr(y) + x * 4 + 1;
        const float expectedBytes[3] = {expected.r, expected.g, expected.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(std::min(expectedBytes[c], 1.0f) * 255.0f, float(pixel[c]), tolerance)
                << what << " channel " << c << " at " << x << "," << y;
    }
};

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Normalize(float v[3])
{
    const float length = std::sqrt(Dot(v, v));
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

// The fixed-function lighting of the quad corner (1, 1, -2), normal +z, eye at the origin (local
// viewer). Every light lies on the quad's axis, so every corner gets the same colour.
Rgb LightQuadCorner(const std::vector<GfxVertexLight>& lights, const float ambient[4], const float materialAmbient[4],
                    const float diffuse[4], const float specular[4], float shininess)
{
    const float vertex[3] = {1, 1, -2};
    const float normal[3] = {0, 0, 1};
    float view[3] = {-vertex[0], -vertex[1], -vertex[2]};
    Normalize(view);
    float color[3];
    for (int c = 0; c < 3; ++c)
        color[c] = ambient[c] * materialAmbient[c];
    for (const GfxVertexLight& light : lights)
    {
        float toLight[3];
        float attenuation = 1.0f;
        float spot = 1.0f;
        if (light.position[3] == 0.0f)
        {
            for (int i = 0; i < 3; ++i)
                toLight[i] = -light.position[i]; // the device sends the negated direction
            Normalize(toLight);
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                toLight[i] = light.position[i] - vertex[i];
            attenuation = 1.0f / (1.0f + light.quadAtten * Dot(toLight, toLight));
            Normalize(toLight);
            if (light.spotAngle != -1.0f)
            {
                const float fromLight[3] = {-toLight[0], -toLight[1], -toLight[2]};
                const float cosine = std::max(Dot(fromLight, light.spotDirection), 0.0f);
                const float cutoff = light.spotAngle * 0.5f;
                spot = std::acos(cosine) * 180.0f / 3.14159265f > cutoff
                           ? 0.0f
                           : std::pow(cosine, 18.0f - light.spotAngle * 0.1f);
            }
        }
        const float lambert = std::max(Dot(normal, toLight), 0.0f);
        float half[3] = {toLight[0] + view[0], toLight[1] + view[1], toLight[2] + view[2]};
        Normalize(half);
        const float highlight = lambert > 0 ? std::pow(std::max(Dot(normal, half), 0.0f), shininess * 128.0f) : 0.0f;
        for (int c = 0; c < 3; ++c)
            color[c] += attenuation * spot * (lambert * diffuse[c] + highlight * specular[c]) * light.color[c];
    }
    return Rgb{color[0], color[1], color[2]};
}

GfxVertexLight MakeLight(int kind, int index)
{
    GfxVertexLight light = {};
    const float strength = 0.08f + 0.01f * float(index);
    light.color[0] = strength;
    light.color[1] = strength * 0.5f;
    light.color[2] = strength * 0.25f;
    light.color[3] = 1;
    light.spotAngle = -1;
    light.range = 10;
    if (kind == 0) // directional, shining down the axis
    {
        light.position[2] = -1;
        light.type = kLightDirectional;
        return light;
    }
    light.position[2] = -0.1f * float(index);
    light.position[3] = 1;
    light.quadAtten = 0.05f;
    if (kind == 2)
    {
        light.spotAngle = 120;
        light.spotDirection[2] = -1;
    }
    return light;
}
} // namespace

TEST_F(GLDrawingTest, ClearReadsBackExactlyInEveryImageFormat)
{
    const float color[4] = {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 204 / 255.0f};
    Device().Clear(kGfxClearAll, color, 1.0f, 0);
    const struct
    {
        int format;
        std::vector<UInt8> pixel;
    } kCases[] = {
        {kTexFormatRGB24, {51, 102, 153}},
        {kTexFormatARGB32, {204, 51, 102, 153}},
        {kTexFormatAlpha8, {204}},
    };
    for (const auto& c : kCases)
    {
        Image image(kSize, kSize, c.format);
        ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, kSize, kSize, 0, 0)) << c.format;
        const size_t bytes = c.pixel.size();
        for (int y = 0; y < kSize; y += 21)
            for (int x = 0; x < kSize; x += 21)
                EXPECT_TRUE(std::equal(c.pixel.begin(), c.pixel.end(), image.GetRowPtr(y) + x * bytes))
                    << "format " << c.format << " at " << x << "," << y;
    }
    // A block of the screen lands at the asked place of a larger image.
    Image image(kSize, kSize, kTexFormatAlpha8);
    std::fill_n(image.GetImageData(), kSize * kSize, UInt8(7));
    ASSERT_TRUE(Device().ReadbackImage(image, 10, 10, 4, 4, 2, 3));
    EXPECT_EQ(7, image.GetRowPtr(3)[1]);
    EXPECT_EQ(204, image.GetRowPtr(3)[2]);
    EXPECT_EQ(204, image.GetRowPtr(6)[5]);
    EXPECT_EQ(7, image.GetRowPtr(7)[5]);
    EXPECT_FALSE(Device().ReadbackImage(image, 0, 0, kSize, kSize, 1, 0));
    // Read-back takes only the three formats above.
    Image rgba(kSize, kSize, kTexFormatRGBA32);
    EXPECT_FALSE(Device().ReadbackImage(rgba, 0, 0, kSize, kSize, 0, 0));
}

TEST_F(GLDrawingTest, LightsOfEveryKindMatchTheFixedFunctionEquations)
{
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    const float materialAmbient[4] = {0.5f, 0.5f, 0.5f, 1};
    const float diffuse[4] = {0.9f, 0.7f, 0.5f, 1};
    const float specular[4] = {0.3f, 0.3f, 0.3f, 1};
    const float black[4] = {0, 0, 0, 1};
    const float shininess = 0.1f;
    const char* kKinds[] = {"directional", "point", "spot"};
    for (int kind = 0; kind < 3; ++kind)
    {
        for (int count = 1; count <= 8; ++count)
        {
            for (int separateSpecular = 0; separateSpecular < 2; ++separateSpecular)
            {
                const float clearColor[4] = {0, 0, 0, 1};
                Device().Clear(kGfxClearAll, clearColor, 1.0f, 0);
                SetOrthographicView();
                Device().SetAmbient(ambient);
                Device().SetFFLighting(true, separateSpecular != 0, 0);
                Device().SetMaterial(materialAmbient, diffuse, specular, black, shininess);
                std::vector<GfxVertexLight> lights;
                for (int i = 0; i < count; ++i)
                {
                    lights.push_back(MakeLight(kind, i));
                    Device().SetLight(i, lights.back());
                }
                Device().DisableLights(count);
                DrawScreenQuad(-2);
                Image image;
                ReadScreen(image);
                const Rgb expected = LightQuadCorner(lights, ambient, materialAmbient, diffuse, specular, shininess);
                const std::string what = std::string(kKinds[kind]) + " x" + std::to_string(count) +
                                         (separateSpecular ? " separate specular" : "");
                for (int y : {2, 32, 61})
                    for (int x : {2, 32, 61})
                        ExpectPixel(image, x, y, expected, 3.0f, what.c_str());
            }
        }
    }
}

TEST_F(GLDrawingTest, FogModesMatchTheirEquations)
{
    const float surface[4] = {0.9f, 0.2f, 0.1f, 1};
    const float fogColor[4] = {0.2f, 0.4f, 0.8f, 1};
    const float depth = 2.0f; // the quad's distance from the eye
    const struct
    {
        FogMode mode;
        float factor; // share of the surface colour
    } kCases[] = {
        {kFogLinear, (4.0f - depth) / (4.0f - 1.0f)},
        {kFogExp, std::exp(-0.3f * depth)},
        {kFogExp2, std::exp(-(0.3f * depth) * (0.3f * depth))},
    };
    for (const auto& c : kCases)
    {
        const float clearColor[4] = {0, 0, 0, 1};
        Device().Clear(kGfxClearAll, clearColor, 1.0f, 0);
        SetOrthographicView();
        Device().SetFFLighting(false, false, 0);
        Device().SetColor(surface);
        GfxFogParams fog = {c.mode, {fogColor[0], fogColor[1], fogColor[2], fogColor[3]}, 1.0f, 4.0f, 0.3f};
        Device().SetFog(fog);
        Device().ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            Device().ImmediateColor(surface[0], surface[1], surface[2], surface[3]);
            Device().ImmediateVertex(corner[0], corner[1], -depth);
        }
        Device().ImmediateEnd();
        Device().DisableFog();
        Image image;
                ReadScreen(image);
        Rgb expected;
        float* out = &expected.r;
        for (int i = 0; i < 3; ++i)
            out[i] = c.factor * surface[i] + (1 - c.factor) * fogColor[i];
        ExpectPixel(image, 32, 32, expected, 3.0f, c.mode == kFogLinear ? "linear" : c.mode == kFogExp ? "exp" : "exp2");
    }
}

TEST_F(GLDrawingTest, BufferAndChunkDrawsCoverWhatTheirTrianglesCover)
{
    const float clearColor[4] = {0, 0, 0, 1};
    Device().Clear(kGfxClearAll, clearColor, 1.0f, 0);
    SetOrthographicView();
    Device().SetFFLighting(false, false, 0);
    // A buffer triangle over the lower left half, coloured through its vertex colours.
    VBO* vbo = MakeRedTriangleBuffer();
    const ChannelAssigns channels = PositionAndColorChannels();
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);

    // A chunk quad over the upper right quarter, green.
    DynamicVBO& chunk = Device().GetDynamicVBO();
    void* chunkVertices = nullptr;
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    ASSERT_TRUE(chunk.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &chunkVertices, nullptr));
    ASSERT_EQ(16u, chunk.GetLastChunkStride());
    ColoredVertex* quad = static_cast<ColoredVertex*>(chunkVertices);
    const float corners[4][2] = {{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {0.5f, 1}};
    for (int i = 0; i < 4; ++i)
        quad[i] = ColoredVertex{{corners[i][0], corners[i][1], -1}, {0, 255, 0, 255}};
    chunk.ReleaseChunk(4, 0);
    chunk.DrawChunk(channels);
    // An indexed chunk without indices draws nothing.
    ASSERT_TRUE(chunk.GetChunk(mask, 3, 3, DynamicVBO::kDrawIndexedTriangles, &chunkVertices, nullptr));
    chunk.ReleaseChunk(3, 0);
    chunk.DrawChunk(channels);

    EXPECT_EQ(0, CountPixelsOffTheTriangleAndQuarter(true));
    Device().DeleteVBO(vbo);
}

// A mesh that keeps no copy of its vertices (not readable) is described again without bytes and without
// a size when a shader binds a channel it lacks: the buffer keeps the vertices it holds.
TEST_F(GLDrawingTest, ALayoutWithoutBytesKeepsTheUploadedVertices)
{
    const float clearColor[4] = {0, 0, 0, 1};
    Device().Clear(kGfxClearAll, clearColor, 1.0f, 0);
    SetOrthographicView();
    Device().SetFFLighting(false, false, 0);
    VBO* vbo = MakeRedTriangleBuffer();
    VertexBufferData layoutOnly = {};
    layoutOnly.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layoutOnly.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
    layoutOnly.streams[0] = StreamInfo{(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 0, 16, 0};
    layoutOnly.vertexCount = 3;
    for (UInt32 size : {0u, 48u})
    {
        layoutOnly.bufferSize = size;
        vbo->UpdateVertexData(layoutOnly);
        vbo->DrawVBO(PositionAndColorChannels(), 0, 3, kPrimitiveTriangles, 0, 3);
        EXPECT_EQ(0, CountPixelsOffTheTriangleAndQuarter(false)) << "size " << size;
    }

    // A new size without bytes is a new buffer of that size, which mapping then fills whole.
    layoutOnly.bufferSize = 96;
    layoutOnly.vertexCount = 6;
    vbo->UpdateVertexData(layoutOnly);
    VertexStreamData mapped = {};
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    std::memset(mapped.buffer, 0, 96);
    vbo->UnmapVertexStream(0);
    Device().DeleteVBO(vbo);
}

// Without buffer objects a mesh's buffer keeps its geometry in memory and draws it from client arrays,
// with its own indices or the caller's; before any vertex data it draws nothing.
TEST_F(GLDrawingTest, WithoutBufferObjectsBuffersDrawFromClientMemory)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool hadBuffers = caps.gl.hasVBO;
    caps.gl.hasVBO = false;
    const float clearColor[4] = {0, 0, 0, 1};
    SetOrthographicView();
    Device().SetFFLighting(false, false, 0);
    InstallGLRecorder();
    const ChannelAssigns channels = PositionAndColorChannels();

    GLCallRecorder::Get().Start();
    VBO* vbo = MakeRedTriangleBuffer();
    Device().Clear(kGfxClearAll, clearColor, 1.0f, 0);
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const std::vector<std::string> calls = GLCallRecorder::Get().Stop();
    EXPECT_EQ(0u, CountCalls(calls, "GenBuffers") + CountCalls(calls, "BindBuffer") + CountCalls(calls, "BufferData"));
    EXPECT_EQ(1u, CountCalls(calls, "DrawElements"));
    EXPECT_EQ(0, CountPixelsOffTheTriangleAndQuarter(false));

    UInt16 clientIndices[3] = {0, 1, 2};
    Device().Clear(kGfxClearAll, clearColor, 1.0f, 0);
    vbo->DrawCustomIndexed(channels, clientIndices, 3, kPrimitiveTriangles, 0, 3, 3);
    EXPECT_EQ(0, CountPixelsOffTheTriangleAndQuarter(false));
    Device().DeleteVBO(vbo);

    VBO* empty = Device().CreateVBO();
    empty->UpdateIndexData(IndexBufferData{clientIndices, 3, 1u << kPrimitiveTriangles});
    GLCallRecorder::Get().Start();
    empty->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(0u, CountCalls(GLCallRecorder::Get().Stop(), "DrawElements"));
    Device().DeleteVBO(empty);
    caps.gl.hasVBO = hadBuffers;
}
