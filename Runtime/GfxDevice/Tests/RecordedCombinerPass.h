#pragma once
// For the device tests that compare a device drawn directly with the same device behind the client: a
// fixed-function pass whose first stage multiplies a white texture by a constant colour, and whose
// optional second stage multiplies that by a second constant, applied as a material applies a pass (its
// combiners set inside a display-list recording that is played at once and kept, where the device can
// record).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

class RecordedCombinerPass
{
public:
    RecordedCombinerPass(GfxDevice& device, const float constant[4], const float secondConstant[4] = nullptr)
        : m_Device(device)
    {
        m_White = device.CreateTextureID();
        const UInt8 pixel[4] = {255, 255, 255, 255};
        device.UploadTexture2D(m_White, kTexDim2D, pixel, 4, 1, 1, kTexFormatARGB32, 1, 0, 0, 0, 0);
        const FastPropertyName name = MakeFastPropertyName("_StageTex");
        m_Sheet.GetOrCreateTexEnv(name).texEnv->SetTexture(m_White, kTexDim2D, nullptr, nullptr);
        TextureBinding stages[2];
        stages[0].colorCombiner = stages[0].alphaCombiner = 0x01010102; // texture x constant
        stages[1].colorCombiner = stages[1].alphaCombiner = 0x01000102; // previous x constant
        const float* constants[2] = {constant, secondConstant};
        for (int stage = 0; stage < 2; ++stage)
        {
            // Both stages bind the white texture; the second combines only the first and its constant.
            stages[stage].textureName = name.index;
            for (int i = 0; constants[stage] != nullptr && i < 4; ++i)
                stages[stage].constantColor.components[i].val = constants[stage][i];
        }
        m_Combiners =
            device.CreateTextureCombiners(secondConstant != nullptr ? 2 : 1, stages, &m_Sheet, false, false);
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
