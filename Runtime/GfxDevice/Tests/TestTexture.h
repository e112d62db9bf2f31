#pragma once
// A texture for tests of texture environments: fixed values, no device texture behind it.

#include "Runtime/GfxDevice/TexEnv.h"

class TestTexture : public TexEnvTexture
{
public:
    TestTexture(TextureID id, int dimension, int width = 1, int height = 1)
    {
        m_Values.textureID = id;
        m_Values.dimension = dimension;
        m_Values.dataWidth = float(width);
        m_Values.dataHeight = float(height);
        m_Values.texelSizeX = 1.0f / float(width);
        m_Values.texelSizeY = 1.0f / float(height);
    }
    ~TestTexture() override = default;

    TexEnvTextureValues GetTexEnvValues() const override { return m_Values; }
    TexEnvTextureValues& Values() { return m_Values; }

private:
    TexEnvTextureValues m_Values;
};
