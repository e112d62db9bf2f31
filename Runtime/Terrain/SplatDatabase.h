#pragma once
// The splat side of a terrain data: the ground textures (splats), the alpha textures whose channels hold
// each splat's weight (texture i weighs splats 4i .. 4i + 3 in red, green, blue and alpha), and the
// base map, one texture with the splats already blended, for distant terrain (SplatBaseMap.cpp).

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

#include <vector>

class TerrainData;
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
    explicit SplatDatabase(TerrainData& owner) : m_Owner(owner) {}
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    const std::vector<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    Texture2D* GetBasemap() const { return m_BaseMap; }
    bool IsBasemapDirty() const { return m_BaseMapDirty; }
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    // Null for an index out of range or a handle that does not resolve.
    Texture2D* GetAlphaTexture(int index) const;

    // Weights of a block of cells, [row][column][splat]; cells outside the alphamap read 0.
    void GetAlphamaps(int x, int y, int width, int height, float* out) const;
    // Writes a block laid out as GetAlphamaps reads it (cells outside the alphamap are dropped) and marks
    // the base map dirty.
    void SetAlphamaps(int x, int y, int width, int height, const float* in);
    // Every weight as a byte, [cell][splat], cells row by row: resolution² × splat count bytes.
    void GetAlphamapBytes(UInt8* out) const;
    // Clamped to 16 .. 2048; every alpha texture is cleared to the first splat. Recomputes the base map.
    void SetAlphamapResolution(int resolution);
    void SetBaseMapResolution(int resolution);
    // Makes or drops alpha textures for ⌈count / 4⌉ and recomputes the base map.
    void SetSplatPrototypes(const std::vector<SplatPrototype>& splats);
    // Makes the alpha textures that are missing and marks the base map dirty (not after a load on the
    // loading thread, which prepared it).
    void AwakeFromLoad(AwakeFromLoadMode mode);
    bool RecalculateBasemapIfDirty();
    // SplatBaseMap.cpp: blends the splat textures by their weights into the base map. With wake the base
    // map is set up and uploaded at once; without (the loading thread) UploadBasemap finishes it.
    void RecalculateBasemap(bool wake);
    void UploadBasemap();

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Splats);
        TRANSFER(m_AlphaTextures);
        transfer.TransferWithTypeString(m_AlphamapResolution, "m_AlphamapResolution", "int");
        transfer.TransferWithTypeString(m_BaseMapResolution, "m_BaseMapResolution", "int");
        if (transfer.IsReading())
            ClampResolutions();
    }

private:
    static constexpr int kWrapClamp = 1; // the textures' wrap mode

    // Stored resolutions outside 16 .. 2048 would divide by zero or allocate without bound.
    void ClampResolutions();
    PPtr<Texture2D> CreateAlphaTexture(const ColorRGBAf& color);
    void FillAlphaTexture(const ColorRGBAf& color, Texture2D& texture);
    // Splats 4 * index and up that the alpha texture holds: 0 .. 4.
    int GetChannelCount(int index) const;
    // visit(texture, index) for every alpha texture that resolves; the others are reported.
    template <class Visit> void ForEachAlphaTexture(Visit visit) const;
    void PrepareBasemapTexture();

    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    Texture2D* m_BaseMap = nullptr; // owned; made on first computation
    TerrainData& m_Owner;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    bool m_BaseMapDirty = true; // not stored
};
