#pragma once
// Fixtures of the OpenGL ES 2.0 device tests: a device on Mesa's surfaceless platform with a small pbuffer,
// and one that draws the left half of the frame in one colour through a GLSL ES program and a vertex buffer.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GLES20ShaderCompile.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/Image/Image.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
const int kES20DeviceWidth = 16;
const int kES20DeviceHeight = 8;

class GfxDeviceGLES20Test : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetGLESEntryPoints();
        testing::internal::CaptureStdout();
        LoadGLES20Emulation();
        m_Device = CreateGLES20GfxDevice(nullptr, kES20DeviceWidth, kES20DeviceHeight);
        m_Printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, m_Device) << m_Printed;
    }

    void TearDown() override
    {
        ENGINE_DELETE(m_Device, kMemGfxDevice);
        ResetGLESEntryPoints();
    }

    GfxDevice* m_Device = nullptr;
    std::string m_Printed;
};
} // namespace

namespace
{
// Colour from the vertices, through a varying declared once in the shared part of the text.
const char kES20ColorProgramText[] = "varying lowp vec4 v_color;\n"
                                     "#ifdef VERTEX\n"
                                     "attribute vec4 _glesVertex;\n"
                                     "attribute vec4 _glesColor;\n"
                                     "void main() { gl_Position = _glesVertex; v_color = _glesColor; }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "void main() { gl_FragColor = v_color; }\n"
                                     "#endif\n";

struct GLES20ColoredVertex
{
    float x, y;
    UInt8 rgba[4];
};

// Draws the left half of the frame in one colour through a GLSL ES program and a vertex buffer.
class GfxDeviceGLES20DrawTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        if (HasFatalFailure())
            return;
        m_Program = gGLES.glCreateProgram();
        ASSERT_TRUE(CompileAndLinkGLES20Program(kES20ColorProgramText, m_Channels, m_Program, m_VertexShader,
                                                m_FragmentShader));
        const UInt8 color[4] = {51, 102, 204, 255};
        const float corners[6][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, -1}, {0, 1}, {-1, 1}};
        GLES20ColoredVertex vertices[6];
        for (int i = 0; i < 6; ++i)
            vertices[i] = {corners[i][0], corners[i][1], {color[0], color[1], color[2], color[3]}};
        gGLES.glGenBuffers(1, &m_Buffer);
        gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        gGLES.glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
        gGLES.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GLES20ColoredVertex), nullptr);
        gGLES.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLES20ColoredVertex),
                                    reinterpret_cast<const void*>(offsetof(GLES20ColoredVertex, rgba)));
        gGLES.glEnableVertexAttribArray(0);
        gGLES.glEnableVertexAttribArray(1);
        m_Device->SetViewport(0, 0, kES20DeviceWidth, kES20DeviceHeight);
    }

    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            gGLES.glDeleteBuffers(1, &m_Buffer);
            gGLES.glDeleteShader(m_VertexShader);
            gGLES.glDeleteShader(m_FragmentShader);
            gGLES.glDeleteProgram(m_Program);
        }
        GfxDeviceGLES20Test::TearDown();
    }

    // Clears to black at depth 1, draws at depth 0 and reads the frame back.
    void ClearAndDraw(Image& rgb)
    {
        ClearToBlack();
        Draw(rgb);
    }

    void ClearToBlack()
    {
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    }

    void Draw(Image& rgb)
    {
        static_cast<GfxDeviceGLES20*>(m_Device)->SetCurrentProgram(m_Program);
        gGLES.glDrawArrays(GL_TRIANGLES, 0, 6);
        ASSERT_TRUE(m_Device->ReadbackImage(rgb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 0, 0));
    }

    std::vector<UInt8> LeftPixel(Image& rgb) const
    {
        const UInt8* row = rgb.GetRowPtr(kES20DeviceHeight / 2);
        return {row[0], row[1], row[2]};
    }

    ChannelAssigns m_Channels;
    GLuint m_Program = 0, m_VertexShader = 0, m_FragmentShader = 0, m_Buffer = 0;
};

const std::vector<UInt8> kDrawnColor = {51, 102, 204};
const std::vector<UInt8> kClearColor = {0, 0, 0};
} // namespace
