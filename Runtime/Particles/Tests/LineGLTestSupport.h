#pragma once
// The fixture of the line and trail drawings on the OpenGL device: a vertex-colour material, the
// columns of the 60-degree camera's picture, and pixel reads.
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Image/Image.h"

#include <cmath>

// The vertex colour, drawn whatever the depth buffer holds.
inline constexpr char kVertexColorShaderForTests[] =
    R"(Shader "Test/Vertex Colour" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Lighting Off
        BindChannels { Bind "vertex", vertex Bind "color", color } } } })";

class LineGLTest : public CameraDrawingGLTest
{
protected:
    // A column of the 60-degree camera's picture for a point `distance` in front of it, `x` to its right.
    static float Column(float x, float distance)
    {
        const float ndc = x / (distance * std::tan(30.0f * 3.14159265f / 180.0f));
        return (ndc + 1) * 0.5f * gltest::kSize;
    }
    static const UInt8* Pixel(const Image& image, int column, int row)
    {
        return image.GetRowPtr(row) + column * 4 + 1; // ARGB: red, green, blue
    }
    // The renderers updated, culled and drawn by the camera; its picture in image (kSize square, ARGB).
    void RenderPicture(Camera& camera, Image& image)
    {
        UpdateAllRenderers();
        camera.Cull();
        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
    }
};
