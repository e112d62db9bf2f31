#pragma once
// For the device tests that compare a device drawn directly with the same device behind the client: a
// fixed-function pass whose one stage multiplies a white texture by a constant colour, applied as a
// material applies a pass (its combiners set inside a display-list recording that is played at once
// and kept, where the device can record).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"

#include <gtest/gtest.h>

class RecordedCombinerPass
{
public:
    RecordedCombinerPass(GfxDevice& device, const float constant[4]) : m_Device(device)
    {
        m_White = device.CreateTextureID();
        const UInt8 pixel[4] = {255, 255, 255, 255};
        device.UploadTexture2D(m_White, kTexDim2D, pixel, 4, 1, 1, kTexFormatARGB32, 1, 0, 0, 0, 0);
        const FastPropertyName name = MakeFastPropertyName("_StageTex");
        m_Sheet.GetOrCreateTexEnv(name).texEnv->SetTexture(m_White, kTexDim2D, nullptr, nullptr);
        TextureBinding stage;
        stage.textureName = name.index;
        stage.colorCombiner = stage.alphaCombiner = 0x01010102; // texture x constant
        for (int i = 0; i < 4; ++i)
            stage.constantColor.components[i].val = constant[i];
        m_Combiners = device.CreateTextureCombiners(1, &stage, &m_Sheet, false, false);
        EXPECT_NE(nullptr, m_Combiners);
    }
    ~RecordedCombinerPass()
    {
        m_Device.DeleteTextureCombiners(m_Combiners);
        m_Device.DeleteTexture(m_White);
    }

    // Sets the combiners; a device that records keeps the recording.
    void Apply()
    {
        const bool recording = m_Device.CanRecord() && m_Device.BeginRecording(true);
        m_Device.SetTextureCombiners(m_Combiners, &m_Sheet);
        GfxDisplayList* list = nullptr;
        if (recording && m_Device.EndRecording(&list) && list)
            list->Release();
        EXPECT_EQ(recording, list != nullptr);
    }

    // An immediate quad from (x0, y0) to (x1, y1) with every texture coordinate in the texture.
    void DrawQuad(float x0, float y0, float x1, float y1)
    {
        m_Device.ImmediateBegin(kPrimitiveQuads);
        m_Device.ImmediateTexCoordAll(0.5f, 0.5f, 0);
        m_Device.ImmediateVertex(x0, y0, 0);
        m_Device.ImmediateVertex(x0, y1, 0);
        m_Device.ImmediateVertex(x1, y1, 0);
        m_Device.ImmediateVertex(x1, y0, 0);
        m_Device.ImmediateEnd();
    }

private:
    GfxDevice& m_Device;
    TextureID m_White;
    ShaderPropertySheet m_Sheet;
    TextureCombinersHandle m_Combiners = nullptr;
};
