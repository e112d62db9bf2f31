#pragma once
// The splat side of a terrain data: the ground textures (splats) and the alpha textures whose channels
// hold each splat's weight, four splats to a texture.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class Texture2D;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(texture);
        TRANSFER(normalMap);
        TRANSFER(tileSize);
        TRANSFER(tileOffset);
    }
};

class SplatDatabase
{
public:
    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    std::vector<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Splats);
        TRANSFER(m_AlphaTextures);
        transfer.TransferWithTypeString(m_AlphamapResolution, "m_AlphamapResolution", "int");
        transfer.TransferWithTypeString(m_BaseMapResolution, "m_BaseMapResolution", "int");
    }

private:
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures; // texture i weighs splats 4i .. 4i + 3 in r, g, b, a
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
};
