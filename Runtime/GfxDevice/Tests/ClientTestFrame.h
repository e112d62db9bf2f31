#pragma once
// For the Direct3D devices' Winelib tests, through the GfxDevice interface alone: the state drawing cases
// start from, a light and a blend state they use, and one frame that can be drawn on a device directly
// and behind the threaded client, with the comparison of the two read-backs.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

const float kClientTestFrameIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The state every drawing case starts from: the whole target, no scissor, opaque, no depth test, no
// culling, identity matrices, unlit, no fog, no programs.
inline void PrepareTestFrameState(GfxDevice& device, int width, int height)
{
    device.SetViewport(0, 0, width, height);
    device.DisableScissor();
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncAlways;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    device.SetWorldMatrix(kClientTestFrameIdentity);
    device.SetViewMatrix(kClientTestFrameIdentity);
    device.SetProjectionMatrix(kClientTestFrameIdentity);
    device.DisableFog();
    device.SetFFLighting(false, false, 0);
    ShaderProgram* const none[kShaderTypeCount] = {};
    device.SetShaders(none, nullptr);
}

// The alpha-blending state the drawing tests switch to (source alpha over the target).
inline const DeviceBlendState* CreateTestAlphaBlendState(GfxDevice& device)
{
    GfxBlendState blended;
    blended.srcBlend = kBlendSrcAlpha;
    blended.dstBlend = kBlendOneMinusSrcAlpha;
    return device.CreateBlendState(blended);
}

// Light 0 as a white directional light of intensity 0.8 from direction (x, 0, z), the only one.
inline void SetTestDirectionalLight(GfxDevice& device, float x, float z)
{
    GfxVertexLight light = {};
    light.type = kLightDirectional;
    light.color[0] = light.color[1] = light.color[2] = 0.8f;
    light.color[3] = 1.0f;
    light.position[0] = x;
    light.position[2] = z;
    light.range = 10.0f;
    light.spotAngle = -1.0f;
    device.SetLight(0, light);
    device.DisableLights(1);
}

// One frame on the current target of width x height, read back into image and presented: a clear, a
// vertex-coloured immediate triangle on the left through a one-stage combiner set, and a lit quad on the
// right half from a vertex buffer.
inline void DrawClientTestFrame(GfxDevice& device, int width, int height, Image& image)
{
    device.BeginFrame();
    PrepareTestFrameState(device, width, height);
    const float clearColor[4] = {0.1f, 0.2f, 0.3f, 1};
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);

    // Stage 0: colour and alpha from the vertex colour.
    TextureBinding stage;
    stage.colorCombiner = (1u << 24) | (3u << 16) | 3u;
    stage.alphaCombiner = (1u << 24) | (7u << 16) | 7u;
    TextureCombinersHandle combiners = device.CreateTextureCombiners(1, &stage, nullptr, true, false);
    device.SetTextureCombiners(combiners, nullptr);
    device.ImmediateBegin(kPrimitiveTriangles);
    device.ImmediateColor(1, 0.5f, 0, 1);
    device.ImmediateVertex(-1, -1, 0.5f);
    device.ImmediateColor(0, 1, 0.5f, 1);
    device.ImmediateVertex(0, -1, 0.5f);
    device.ImmediateColor(0.5f, 0, 1, 1);
    device.ImmediateVertex(-0.5f, 1, 0.5f);
    device.ImmediateEnd();

    SetTestDirectionalLight(device, 0.6f, -0.8f);
    const float zero[4] = {0, 0, 0, 0}, diffuse[4] = {0.5f, 0.25f, 1.0f, 1.0f}, ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    device.SetMaterial(diffuse, diffuse, zero, zero, 0.0f);
    device.SetAmbient(ambient);
    device.SetFFLighting(true, false, 0);
    float vertices[4][6] = {{0, -1, 0.5f, 0, 0, 1}, {0, 1, 0.5f, 0, 0, 1}, {1, 1, 0.5f, 0, 0, 1}, {1, -1, 0.5f, 0, 0, 1}};
    const UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 0, 0, 24, 0};
    data.buffer = reinterpret_cast<UInt8*>(vertices);
    data.bufferSize = UInt32(sizeof(vertices));
    data.vertexCount = 4;
    VBO* mesh = device.CreateVBO();
    mesh->UpdateVertexData(data);
    mesh->UpdateIndexData(IndexBufferData{indices, 6, 1u << kPrimitiveTriangles});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    mesh->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    device.SetFFLighting(false, false, 0);
    device.EndFrame();

    image.SetImage(width, height, kTexFormatARGB32, true);
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, width, height, 0, 0));
    device.PresentFrame();
    device.DeleteVBO(mesh);
    device.DeleteTextureCombiners(combiners);
}

// The two read-backs are equal, and the frame holds both draws, not only the clear: the triangle's and
// the lit quad's pixels differ from the left edge's and from each other.
inline void ExpectSameClientTestFrames(const Image& direct, const Image& threaded, int width, int height)
{
    ASSERT_TRUE(direct.IsValidImage() && threaded.IsValidImage());
    const size_t bytes = size_t(width) * height * 4;
    EXPECT_TRUE(std::equal(direct.GetImageData(), direct.GetImageData() + bytes, threaded.GetImageData()));
    const UInt8* edge = direct.GetRowPtr(height / 2) + 2 * 4;
    const UInt8* triangle = direct.GetRowPtr(height / 3) + (width / 4) * 4;
    const UInt8* lit = direct.GetRowPtr(height / 2) + (width * 3 / 4) * 4;
    EXPECT_NE(std::memcmp(edge, triangle, 4), 0);
    EXPECT_NE(std::memcmp(edge, lit, 4), 0);
    EXPECT_NE(std::memcmp(triangle, lit, 4), 0);
}
