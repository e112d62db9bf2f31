#pragma once
// The Direct3D 11 device's texture table: every texture the device owns by texture identifier (device
// texture, shader view, unordered-access view and sampling parameters), the sampler-state objects shared
// by equal parameters, the staging textures 2D and cube levels go up through, and the uploads of 2D,
// cube, 3D and sub-rectangle data. Render surfaces register their views here too; compute buffers are
// kept by the compute side alone (D3D11Compute).
// Every upload checks the levels it reads against the data size it was given: short data is refused
// with an error, never read past.
//
//   [Keys]      SamplerKey and its byte order, TextureEntryD3D11
//   [Table]     TextureTableD3D11: entries, samplers, binding
//   [Uploads]   2D (through staging), cube, 3D, sub-rectangles

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/HashFunctions.h"

#include <cstring>
#include <map>
#include <vector>

// ===================================================================================================
// [Keys]

enum
{
    kSamplerFlagHasMipMaps = 1 << 0,
    kSamplerFlagShadowMap = 1 << 1
};

// What a sampler-state object is made from. Eight bytes without padding: keys are ordered and compared
// as raw memory, the bias's bytes first, so -0.0 and 0.0 biases make two samplers.
struct SamplerKey
{
    float bias = 0.0f;
    UInt8 filter = 0; // 0 point, 1 bilinear, 2 trilinear
    UInt8 wrap = 0;   // 0 repeat, 1 clamp
    UInt8 anisoLevel = 0;
    UInt8 flags = 0; // kSamplerFlag*
};
static_assert(sizeof(SamplerKey) == 8, "sampler keys are compared as raw bytes");

struct SamplerKeyLess
{
    bool operator()(const SamplerKey& a, const SamplerKey& b) const
    {
        return std::memcmp(&a, &b, sizeof(SamplerKey)) < 0;
    }
};

struct TextureEntryD3D11
{
    TextureID textureID = 0;
    ID3D11Resource* texture = nullptr;
    ID3D11ShaderResourceView* shaderView = nullptr;
    ID3D11UnorderedAccessView* randomWriteView = nullptr;
    SamplerKey sampler;
};

// The description of a key's sampler object at a feature level. (The device keeps only what the filter
// uses: it reports no maximum anisotropy for plain filters and no comparison for plain sampling.)
D3D11_SAMPLER_DESC BuildSamplerDescD3D11(const SamplerKey& key, D3D_FEATURE_LEVEL level);

// The DXGI format an engine texture format is stored in (0 for none): the sRGB form for colour
// spaces 1 and 2; Alpha8 is 8-bit red below feature level 10.0.
DXGI_FORMAT GetTextureFormatD3D11(int format, int colorSpace, D3D_FEATURE_LEVEL level);

// ===================================================================================================
// [Table]

class TextureTableD3D11
{
public:
    // The texture of the colour surface currently bound as render target (null for none): the device
    // object answers it from the render surfaces, so that a target is never sampled while bound.
    typedef ID3D11Resource* (*CurrentColorTargetQuery)();

    TextureTableD3D11();
    ~TextureTableD3D11();
    TextureTableD3D11(const TextureTableD3D11&) = delete;
    TextureTableD3D11& operator=(const TextureTableD3D11&) = delete;

    void SetCurrentColorTargetQuery(CurrentColorTargetQuery query) { m_CurrentColorTarget = query; }

    // Created and cached on first use; null when the device refuses it (not cached then).
    ID3D11SamplerState* GetSamplerState(const SamplerKey& key);
    // 0 point/clamp, 1 bilinear/clamp, 2 point/repeat, 3 bilinear/repeat, any other point/repeat.
    ID3D11SamplerState* GetBuiltinSampler(int kind);

    // Registers the objects (the table takes over no reference). An identifier already present keeps
    // its old entry; the identifiers -1 and -2 are refused (null). The pointer stays valid until the next
    // AddTexture.
    TextureEntryD3D11* AddTexture(TextureID id, ID3D11Resource* texture, ID3D11ShaderResourceView* shaderView,
                                  ID3D11UnorderedAccessView* randomWriteView, bool shadowMap);
    TextureEntryD3D11* FindTexture(TextureID id);
    // Forgets the entry without releasing anything (render surfaces release their own objects).
    void RemoveTexture(TextureID id);
    // Releases the texture and its shader view and forgets the entry.
    void DeleteTexture(TextureID id);

    // Writes the entry's sampler key; the bias stays.
    void SetTextureParams(TextureID id, int filter, int wrap, int anisoLevel, bool hasMipMaps);
    // Binds the texture's view at textureUnit and its sampler at samplerUnit (when not negative) of a
    // stage 1-5 (vertex, pixel, geometry, hull, domain); other stages bind nothing. A bias of +infinity
    // keeps the key's. False for an unknown identifier and for the current colour target (unless it has
    // an unordered-access view).
    bool SetTextureStage(int stage, int textureUnit, int samplerUnit, TextureID id, float bias);
    // Forgets which sampler each stage and slot has, so that the next binding sets it again.
    void ClearBoundSamplers();

    void UploadTexture2D(TextureID id, int dimension, const UInt8* data, int dataSize, int width, int height,
                         int format, int mipCount, UInt32 uploadFlags, int skipMipLevels, int usageMode,
                         int colorSpace);
    void UploadTextureCube(TextureID id, const UInt8* data, int dataSize, int faceDataSize, int size,
                           int format, int mipCount, UInt32 uploadFlags, int colorSpace);
    void UploadTexture3D(TextureID id, const UInt8* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, UInt32 uploadFlags);
    void UploadTextureSubData2D(TextureID id, const UInt8* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace);

    // Releases every sampler and staging texture and empties the maps (device destruction; the engine
    // has deleted its textures and the render surfaces theirs by then).
    void ClearTextureTable();

    // The staging texture cache's key of a level: width | height << 20 | DXGI format << 40.
    static UInt64 MakeStagingKey(int width, int height, DXGI_FORMAT format);
    ID3D11Texture2D* FindStagingTexture(UInt64 key) const;
    size_t GetSamplerCount() const { return m_Samplers.size(); }

private:
    // One level into a subresource of destination through the cached staging texture of its size and
    // format. Block-compressed levels smaller than a block go through a staging texture of one more mip
    // per doubling up to 4x4, whose last mip has the level's size.
    void UploadMipViaStaging(const UInt8* data, int format, int width, int height,
                             ID3D11Resource* destination, DXGI_FORMAT d3dFormat, UINT subresource,
                             bool decompress, int usageMode, int colorSpace);
    ID3D11Texture2D* GetStagingTexture(int width, int height, DXGI_FORMAT format, int mipCount);
    // The entry when its texture has the wanted kind, size, mip count and format; otherwise the texture
    // is deleted (an upload of other levels would not fit it) and the result is null.
    TextureEntryD3D11* FindMatchingTexture(TextureID id, const D3D11_TEXTURE2D_DESC* wanted2D,
                                           const D3D11_TEXTURE3D_DESC* wanted3D);
    // Makes the shader view of a texture just created, names both and registers them; without a view the
    // texture is released and the result is null.
    TextureEntryD3D11* AddCreatedTexture(TextureID id, ID3D11Resource* texture,
                                         const D3D11_SHADER_RESOURCE_VIEW_DESC& viewDescription,
                                         const char* kind, const EngineString& textureName,
                                         const EngineString& viewName);

    typedef DenseHashMap<TextureID, TextureEntryD3D11, IntegerHashFunctor> TextureMap;

    std::map<SamplerKey, ID3D11SamplerState*, SamplerKeyLess> m_Samplers;
    TextureMap m_Textures;
    ID3D11SamplerState* m_BoundSamplers[kShaderTypeCount][16];
    std::map<UInt64, ID3D11Texture2D*> m_Staging;
    CurrentColorTargetQuery m_CurrentColorTarget = nullptr;
    std::vector<UInt8> m_Scratch;
    std::vector<UInt8> m_ConvertScratch;
};
