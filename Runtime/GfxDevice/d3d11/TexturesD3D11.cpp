/*
 * Keeps Direct3D 11 textures under engine texture ids, fills them from engine pixel data and binds
 * them with samplers to shader stages. An upload picks a DXGI format, checks the data, then reuses
 * the id's texture if its description still fits or creates texture and view anew. 2D and cube
 * levels are written through cached staging textures, 3D levels and sub-rectangles through
 * UpdateSubresource. SetTextureParams only edits the sampler key stored in an entry;
 * SetTextureStage later turns that key into a cached sampler state and binds it. The uploads share
 * two scratch buffers, whose contents matter for one level at a time. An id needs an entry before
 * parameters, binding or sub-image uploads have any effect on it.
 */
#include "Runtime/GfxDevice/d3d11/TexturesD3D11.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadHelpers.h"
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace
{
// Direct3D 11's values, as the sampler descriptions take them.
const int kFilterPoint = 0;        // D3D11_FILTER_MIN_MAG_MIP_POINT
const int kFilterBilinear = 20;    // D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT
const int kFilterTrilinear = 21;   // D3D11_FILTER_MIN_MAG_MIP_LINEAR
const int kFilterAnisotropic = 85; // D3D11_FILTER_ANISOTROPIC
// The comparison filters are the plain ones plus 128: point is 0 + 128, and linear with point mips
// is 20 + 128 = 148.
const int kFilterComparisonPoint = 128;
const int kFilterComparisonLinear = 148;

// Upload flag bit 1: a texture that can also be drawn into (render target, GDI compatible).
const UInt32 kUploadFlagRenderTarget = 1 << 1;

// Size of the next smaller mip level, rounded down but never below 1: 5 gives 2, then 1, then 1
// again. The floor of 1 lets the longer side go on halving, as 8x2 does through 4x1, 2x1 and 1x1.
int HalveTextureSize(int size)
{
    return size > 1 ? size / 2 : 1;
}

// The engine format whose memory layout a stored 8-bit colour format has (the blit writes it), -1 for
// formats whose data goes up as it is.
int ConvertedLayout(DXGI_FORMAT format)
{
    switch (format)
    {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
        return kTexFormatRGBA32;
    // The drawable (GDI-compatible) form of the same textures.
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
        return kTexFormatBGRA32;
    // Single-channel and block-compressed formats end here. Callers test for a result of 0 or more
    // before converting, so their bytes are copied unchanged.
    default:
        return -1;
    }
}

// Bytes of one pixel (uncompressed) or one 4x4 block (block-compressed) of a stored format, and whether
// it is block-compressed; 0 for formats the uploads never make.
int StoredElementBytes(DXGI_FORMAT format, bool& blocks)
{
    // Set before the switch so that uncompressed and unknown formats leave it false, whatever the
    // caller passed in.
    blocks = false;
    switch (format)
    {
    case DXGI_FORMAT_A8_UNORM:
    case DXGI_FORMAT_R8_UNORM:
        return 1;
    case DXGI_FORMAT_R16_UNORM:
        return 2;
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
        return 4;
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
        blocks = true;
        return 8;
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
        blocks = true;
        return 16;
    // A size of 0 makes UploadTextureSubData2D refuse the sub-image.
    default:
        return 0;
    }
}

// Engine data of a format that is stored as 8-bit colour, converted into destination rows (pitch apart)
// of the layout (ConvertedLayout).
void ConvertToLayout(const UInt8* data, int format, int width, int height, int layout, UInt8* destination,
                     int pitch, int usageMode, int colorSpace, std::vector<UInt8>& temporary)
{
    // Source rows are spaced as the engine format packs them, while the target uses the caller's
    // pitch, which can be wider because a driver may pad the rows of a mapped texture.
    const ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                                const_cast<UInt8*>(data));
    const ImageReference target(width, height, pitch, layout, destination);
    // ConvertUploadLevel gets the first try with the usage mode and colour space. When it returns
    // false, a plain blit between the two formats does the work.
    if (!ConvertUploadLevel(target, source, kBlitModeCopy, usageMode, colorSpace, temporary))
        BlitImage(source, target, kBlitModeCopy);
}

// Bytes of the data of a 3D texture's levels.
SInt64 VolumeDataSize(int width, int height, int depth, int format, int mipCount)
{
    SInt64 needed = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        // Depth halves along with width and height, unlike the layers of an array. For 8x8x4 in a
        // 4-byte format with three levels the sum is 1024 (8x8x4) + 128 (4x4x2) + 16 (2x2x1) =
        // 1168 bytes.
        needed += CalculateImageSize(width, height, format) * depth;
        width = HalveTextureSize(width);
        height = HalveTextureSize(height);
        depth = HalveTextureSize(depth);
    }
    return needed;
}

// The description of a 2D (or cube) or 3D texture; false for none or another kind.
template <typename Texture, typename Desc>
bool GetTextureDesc(ID3D11Resource* resource, D3D11_RESOURCE_DIMENSION wantedKind, Desc& description)
{
    // Stays unknown for a null resource, which then fails the comparison with the wanted kind.
    D3D11_RESOURCE_DIMENSION kind = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    if (resource != nullptr)
        resource->GetType(&kind);
    if (kind != wantedKind)
        return false;
    // The cast is unchecked, so it may only come after the kind has been compared. On a mismatch
    // the caller's description is left as it was.
    static_cast<Texture*>(resource)->GetDesc(&description);
    return true;
}

bool GetTexture2DDesc(ID3D11Resource* resource, D3D11_TEXTURE2D_DESC& description)
{
    return GetTextureDesc<ID3D11Texture2D>(resource, D3D11_RESOURCE_DIMENSION_TEXTURE2D, description);
}

bool GetTexture3DDesc(ID3D11Resource* resource, D3D11_TEXTURE3D_DESC& description)
{
    return GetTextureDesc<ID3D11Texture3D>(resource, D3D11_RESOURCE_DIMENSION_TEXTURE3D, description);
}

D3D11_TEXTURE2D_DESC MakeTexture2DDesc(int width, int height, int mipCount, int arraySize, DXGI_FORMAT format,
                                       UINT bindFlags, UINT miscFlags)
{
    D3D11_TEXTURE2D_DESC description = {};
    description.Width = UINT(width);
    description.Height = UINT(height);
    description.MipLevels = UINT(mipCount);
    description.ArraySize = UINT(arraySize);
    description.Format = format;
    // One sample means no multisampling; the zero left by the initialisation would make texture
    // creation fail.
    description.SampleDesc.Count = 1;
    // The CPU cannot map a texture of default usage, so its contents have to arrive through a
    // staging copy or UpdateSubresource.
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = bindFlags;
    description.MiscFlags = miscFlags;
    return description;
}
} // namespace

// Chooses the format a texture is stored in, not the one its data comes in: several engine formats
// share one stored format, and ConvertedLayout then tells the uploads that the pixels need
// converting. DXGI_FORMAT_UNKNOWN is the answer for formats that cannot be uploaded, and each
// upload has to test for it before creating anything.
DXGI_FORMAT GetTextureFormatD3D11(int format, int colorSpace, D3D_FEATURE_LEVEL level)
{
    // Only the colour formats below have an sRGB variant. Alpha8 and Lum16 ignore the colour
    // space.
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    switch (format)
    {
    case kTexFormatAlpha8:
        // With R8 a shader finds the value in the red channel, with A8 in the alpha channel.
        return level < D3D_FEATURE_LEVEL_10_0 ? DXGI_FORMAT_R8_UNORM : DXGI_FORMAT_A8_UNORM;
    case kTexFormatARGB4444:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRGB24Alt:
    case kTexFormatRGBA4444:
    case kTexFormatBGRA32:
        // The 16-bit and 24-bit formats are widened to 32 bits per pixel here, so a stored level
        // can be larger than its source data: a 4x4 RGB565 image grows from 32 to 64 bytes.
        return sRGB ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : DXGI_FORMAT_R8G8B8A8_UNORM;
    case kTexFormatLum16:
        return DXGI_FORMAT_R16_UNORM;
    case kTexFormatDXT1:
        return sRGB ? DXGI_FORMAT_BC1_UNORM_SRGB : DXGI_FORMAT_BC1_UNORM;
    case kTexFormatDXT3:
        return sRGB ? DXGI_FORMAT_BC2_UNORM_SRGB : DXGI_FORMAT_BC2_UNORM;
    case kTexFormatDXT5:
        return sRGB ? DXGI_FORMAT_BC3_UNORM_SRGB : DXGI_FORMAT_BC3_UNORM;
    default:
        return DXGI_FORMAT_UNKNOWN;
    }
}

// Translates a sampler key into a Direct3D description. A shadow map takes precedence over
// anisotropy. For example, filter 2 with anisotropy 8 on feature level 11.0 gives the anisotropic
// filter, with anisotropy 1 it gives trilinear, and with the shadow map flag it gives linear
// comparison whatever the anisotropy.
D3D11_SAMPLER_DESC BuildSamplerDescD3D11(const SamplerKey& key, D3D_FEATURE_LEVEL level)
{
    static const int kFilters[3] = {kFilterPoint, kFilterBilinear, kFilterTrilinear};
    static const int kComparisonFilters[3] = {kFilterComparisonPoint, kFilterComparisonLinear,
                                              kFilterComparisonLinear};
    // Keeps the index inside the two three-entry tables even if a key was filled without the
    // clamping in SetTextureParams.
    const int filterIndex = std::min<int>(key.filter, 2);
    int filter = kFilters[filterIndex];
    if (key.flags & kSamplerFlagShadowMap)
        filter = kComparisonFilters[filterIndex];
    else if (key.anisoLevel >= 2 && level >= D3D_FEATURE_LEVEL_10_0)
        filter = kFilterAnisotropic;

    D3D11_SAMPLER_DESC description = {};
    description.Filter = D3D11_FILTER(filter);
    const D3D11_TEXTURE_ADDRESS_MODE address =
        key.wrap == 0 ? D3D11_TEXTURE_ADDRESS_WRAP : D3D11_TEXTURE_ADDRESS_CLAMP;
    description.AddressU = description.AddressV = description.AddressW = address;
    description.MipLODBias = key.bias;
    description.MaxAnisotropy = key.anisoLevel;
    // Takes effect only with the comparison filters: the sample is 1 where the shader's reference
    // value is less than the stored depth.
    description.ComparisonFunc = D3D11_COMPARISON_LESS;
    // The widest possible range, so the sampler itself never restricts which mip levels are used.
    description.MinLOD = -FLT_MAX;
    description.MaxLOD = FLT_MAX;
    return description;
}

// ===================================================================================================
// [Table]

TextureTableD3D11::TextureTableD3D11()
{
    // The hash map needs its empty key before the first insertion and its deleted key before the
    // first erase. Both values are thereby unusable as texture ids, which AddTexture and
    // FindTexture enforce.
    m_Textures.set_empty_key(TextureID(-1));
    m_Textures.set_deleted_key(TextureID(-2));
    ClearBoundSamplers();
}

TextureTableD3D11::~TextureTableD3D11()
{
    ClearTextureTable();
}

// Returns the cached state for a key or creates it on first use. The cache owns the state, so
// callers must not release the pointer, and it becomes invalid at ClearTextureTable. A failed
// creation is not remembered: the next request for the key tries again.
ID3D11SamplerState* TextureTableD3D11::GetSamplerState(const SamplerKey& key)
{
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second;
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr)
        return nullptr;

    const D3D11_SAMPLER_DESC description = BuildSamplerDescD3D11(key, device->GetFeatureLevel());
    ID3D11SamplerState* sampler = nullptr;
    HRESULT result = device->CreateSamplerState(&description, &sampler);
    if (FAILED(result))
    {
        ConsolePrintf("d3d11: failed to create sampler state filter=%i wrap=%i [%x]\n",
                      int(description.Filter), int(key.wrap), unsigned(result));
        return nullptr;
    }
    SetDebugObjectName(sampler, Format("SamplerState-%d-%d", int(key.filter), int(key.wrap)).c_str());
    m_Samplers.emplace(key, sampler);
    return sampler;
}

// Maps four kinds to point or bilinear filtering and clamp or repeat: 0 is point clamp, 1 bilinear
// clamp, 2 point repeat and 3 bilinear repeat. Other values fall through both tests and give point
// repeat.
ID3D11SamplerState* TextureTableD3D11::GetBuiltinSampler(int kind)
{
    SamplerKey key;
    key.filter = kind == 1 || kind == 3 ? 1 : 0;
    key.wrap = kind == 0 || kind == 1 ? 1 : 0;
    return GetSamplerState(key);
}

// Stores the pointers without adding references, so the entry takes over the caller's;
// DeleteTexture later releases the texture and shader view. The id should not be in the table yet,
// because insert keeps an existing entry and returns that one instead. The returned pointer is
// good only until a later insertion, which may move the entries.
TextureEntryD3D11* TextureTableD3D11::AddTexture(TextureID id, ID3D11Resource* texture,
                                                 ID3D11ShaderResourceView* shaderView,
                                                 ID3D11UnorderedAccessView* randomWriteView, bool shadowMap)
{
    // The table's two reserved keys are no texture's.
    if (id == TextureID(-1) || id == TextureID(-2))
        return nullptr;
    TextureEntryD3D11 entry;
    entry.textureID = id;
    entry.texture = texture;
    entry.shaderView = shaderView;
    entry.randomWriteView = randomWriteView;
    entry.sampler.flags = shadowMap ? kSamplerFlagShadowMap : 0;
    return &m_Textures.insert(std::make_pair(id, entry)).first->second;
}

TextureEntryD3D11* TextureTableD3D11::FindTexture(TextureID id)
{
    // The hash map must not be searched for its own marker keys, so these ids count as not found.
    if (id == TextureID(-1) || id == TextureID(-2))
        return nullptr;
    auto found = m_Textures.find(id);
    return found != m_Textures.end() ? &found->second : nullptr;
}

// Drops the entry without releasing the texture or its views, for objects whose references are
// held elsewhere. DeleteTexture is the variant that releases.
void TextureTableD3D11::RemoveTexture(TextureID id)
{
    if (FindTexture(id) != nullptr)
        m_Textures.erase(id);
}

void TextureTableD3D11::DeleteTexture(TextureID id)
{
    TextureEntryD3D11* entry = FindTexture(id);
    if (entry == nullptr)
        return;
    // The references go before the erase, since entry points into the table and is invalid
    // afterwards.
    ReleaseAndClear(entry->texture);
    ReleaseAndClear(entry->shaderView);
    m_Textures.erase(id);
}

// Changes only the stored key. A texture that is already bound keeps its old sampler until the
// next SetTextureStage call for it.
void TextureTableD3D11::SetTextureParams(TextureID id, int filter, int wrap, int anisoLevel, bool hasMipMaps)
{
    TextureEntryD3D11* entry = FindTexture(id);
    if (entry == nullptr)
        return;
    SamplerKey& key = entry->sampler;
    // Clamped before narrowing, because a plain cast to 8 bits would wrap: 256 would turn into 0
    // and -1 into 255.
    key.filter = UInt8(std::clamp(filter, 0, 2));
    key.wrap = UInt8(std::clamp(wrap, 0, 1));
    key.anisoLevel = UInt8(std::clamp(anisoLevel, 0, 255));
    // Replaces the mip map bit alone, so the shadow map flag set by AddTexture survives.
    key.flags = UInt8((key.flags & ~kSamplerFlagHasMipMaps) | (hasMipMaps ? kSamplerFlagHasMipMaps : 0));
}

// Binds a texture's view and sampler to one shader stage. False means that the id is unknown or
// that the texture is the current colour target. True does not prove a binding: without a context,
// or with a stage or slot out of range, the call returns true and binds nothing.
bool TextureTableD3D11::SetTextureStage(int stage, int textureUnit, int samplerUnit, TextureID id, float bias)
{
    TextureEntryD3D11* entry = FindTexture(id);
    if (entry == nullptr)
        return false;
    // Direct3D does not allow a resource to be read by a shader while it is bound as a render
    // target, so such a request is turned down. Entries with a random write view are exempt from
    // this test.
    if (m_CurrentColorTarget != nullptr && entry->texture != nullptr &&
        entry->texture == m_CurrentColorTarget() && entry->randomWriteView == nullptr)
        return false;
    // A bias of plus infinity means "keep the stored one". Any other value is written into the
    // entry and so stays in force for later calls.
    if (!(std::isinf(bias) && bias > 0.0f))
        entry->sampler.bias = bias;
    ID3D11SamplerState* sampler = GetSamplerState(entry->sampler);
    ID3D11DeviceContext* context = GetD3D11Context();
    // Has to come before the setter tables are indexed: their first entry is null, and calling
    // through it would crash. The upper limits also keep the index into m_BoundSamplers in range.
    if (context == nullptr || stage < kShaderVertex || stage > kShaderDomain || textureUnit < 0 ||
        textureUnit >= D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT || samplerUnit >= 16)
        return true;
    // One setter of each kind per stage, vertex to domain.
    typedef void (STDMETHODCALLTYPE ID3D11DeviceContext::*SetViews)(UINT, UINT,
                                                                    ID3D11ShaderResourceView* const*);
    typedef void (STDMETHODCALLTYPE ID3D11DeviceContext::*SetSamplers)(UINT, UINT,
                                                                       ID3D11SamplerState* const*);
    static const SetViews kSetViews[kShaderTypeCount] = {nullptr,
                                                         &ID3D11DeviceContext::VSSetShaderResources,
                                                         &ID3D11DeviceContext::PSSetShaderResources,
                                                         &ID3D11DeviceContext::GSSetShaderResources,
                                                         &ID3D11DeviceContext::HSSetShaderResources,
                                                         &ID3D11DeviceContext::DSSetShaderResources};
    static const SetSamplers kSetSamplers[kShaderTypeCount] = {nullptr,
                                                               &ID3D11DeviceContext::VSSetSamplers,
                                                               &ID3D11DeviceContext::PSSetSamplers,
                                                               &ID3D11DeviceContext::GSSetSamplers,
                                                               &ID3D11DeviceContext::HSSetSamplers,
                                                               &ID3D11DeviceContext::DSSetSamplers};
    // The view is set on each call, while the sampler below is set only when it differs from the
    // one recorded for the slot.
    ID3D11ShaderResourceView* view = entry->shaderView;
    (context->*kSetViews[stage])(UINT(textureUnit), 1, &view);
    // A negative sampler unit binds the texture alone and leaves the stage's samplers as they are.
    if (samplerUnit >= 0 && m_BoundSamplers[stage][samplerUnit] != sampler)
    {
        (context->*kSetSamplers[stage])(UINT(samplerUnit), 1, &sampler);
        m_BoundSamplers[stage][samplerUnit] = sampler;
    }
    return true;
}

// Forgets what is bound without touching the context, so the next SetTextureStage sets its sampler
// again. It is needed whenever the context's samplers may have changed by another route, or a
// stale record would suppress a set that is required.
void TextureTableD3D11::ClearBoundSamplers()
{
    for (auto& stage : m_BoundSamplers)
        for (ID3D11SamplerState*& sampler : stage)
            sampler = nullptr;
}

void TextureTableD3D11::ClearTextureTable()
{
    for (auto& sampler : m_Samplers)
        ReleaseAndClear(sampler.second);
    m_Samplers.clear();
    for (auto& staging : m_Staging)
        ReleaseAndClear(staging.second);
    m_Staging.clear();
    m_Textures.clear();
    // The record holds bare pointers to the samplers just released. A new sampler could be created
    // at the same address and then be mistaken for one that is already bound.
    ClearBoundSamplers();
}

// Packs width into bits 0 to 19, height into bits 20 to 39 and the format above them. A 4x2 level
// of format 71 becomes 4 | 2 << 20 | 71 << 40. Sizes have to stay below 1048576, or the fields
// would overlap and different textures would share a key.
UInt64 TextureTableD3D11::MakeStagingKey(int width, int height, DXGI_FORMAT format)
{
    return UInt64(UInt32(width)) | (UInt64(UInt32(height)) << 20) | (UInt64(format) << 40);
}

ID3D11Texture2D* TextureTableD3D11::FindStagingTexture(UInt64 key) const
{
    auto found = m_Staging.find(key);
    return found != m_Staging.end() ? found->second : nullptr;
}

// ===================================================================================================
// [Uploads]

TextureEntryD3D11* TextureTableD3D11::FindMatchingTexture(TextureID id, const D3D11_TEXTURE2D_DESC* wanted2D,
                                                          const D3D11_TEXTURE3D_DESC* wanted3D)
{
    // Callers pass one of the two descriptions and null for the other. An entry whose texture has
    // a different kind, size, level count or format is deleted here, so a null result leaves the
    // id free for AddCreatedTexture. If creation then fails, the id has no texture at all.
    TextureEntryD3D11* entry = FindTexture(id);
    if (entry == nullptr)
        return nullptr;
    D3D11_TEXTURE2D_DESC existing2D = {};
    D3D11_TEXTURE3D_DESC existing3D = {};
    if (wanted2D != nullptr && GetTexture2DDesc(entry->texture, existing2D) &&
        existing2D.Width == wanted2D->Width && existing2D.Height == wanted2D->Height &&
        existing2D.ArraySize == wanted2D->ArraySize && existing2D.MipLevels == wanted2D->MipLevels &&
        existing2D.Format == wanted2D->Format)
        return entry;
    if (wanted3D != nullptr && GetTexture3DDesc(entry->texture, existing3D) &&
        existing3D.Width == wanted3D->Width && existing3D.Height == wanted3D->Height &&
        existing3D.Depth == wanted3D->Depth && existing3D.MipLevels == wanted3D->MipLevels &&
        existing3D.Format == wanted3D->Format)
        return entry;
    // Releases the old texture before its replacement is made, so the table does not hold both at
    // once.
    DeleteTexture(id);
    return nullptr;
}

// Creates the view and enters both objects in the table, taking over the caller's texture
// reference. On null that reference has already been released, so the caller just returns and must
// not release the texture itself.
TextureEntryD3D11*
TextureTableD3D11::AddCreatedTexture(TextureID id, ID3D11Resource* texture,
                                     const D3D11_SHADER_RESOURCE_VIEW_DESC& viewDescription, const char* kind,
                                     const EngineString& textureName, const EngineString& viewName)
{
    SetDebugObjectName(static_cast<ID3D11DeviceChild*>(texture), textureName.c_str());
    ID3D11ShaderResourceView* view = nullptr;
    HRESULT result = GetD3D11Device()->CreateShaderResourceView(texture, &viewDescription, &view);
    if (FAILED(result))
    {
        ConsolePrintf("d3d11: failed to create %s texture view id=%i [%x]\n", kind, int(id),
                      unsigned(result));
        texture->Release();
        return nullptr;
    }
    SetDebugObjectName(view, viewName.c_str());
    TextureEntryD3D11* entry = AddTexture(id, texture, view, nullptr, false);
    // Happens only for the two reserved ids; nothing else would then own the two new objects.
    if (entry == nullptr)
    {
        view->Release();
        texture->Release();
    }
    return entry;
}

// Returns a CPU-writable texture in which the level being uploaded is the last of mipCount levels.
// Levels of the same size and format share it, for instance the six faces of a cube map. The cache
// keeps ownership, so callers must not release it.
ID3D11Texture2D* TextureTableD3D11::GetStagingTexture(int width, int height, DXGI_FORMAT format, int mipCount)
{
    // The key holds the level's own size; the staging texture is the doubled one.
    int levelWidth = width, levelHeight = height;
    // Undoes the caller's doubling: 4x4 with two levels gives a key for 2x2, and 4x4 with three
    // levels one for 1x1. The two cases need different level counts, and a key made from the 4x4
    // size would mix them up.
    for (int level = 1; level < mipCount; ++level)
    {
        levelWidth = HalveTextureSize(levelWidth);
        levelHeight = HalveTextureSize(levelHeight);
    }
    const UInt64 key = MakeStagingKey(levelWidth, levelHeight, format);
    if (ID3D11Texture2D* cached = FindStagingTexture(key))
        return cached;
    D3D11_TEXTURE2D_DESC description = {};
    description.Width = UINT(width);
    description.Height = UINT(height);
    description.MipLevels = UINT(mipCount);
    description.ArraySize = 1;
    description.Format = format;
    description.SampleDesc.Count = 1;
    description.Usage = D3D11_USAGE_STAGING;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ID3D11Texture2D* staging = nullptr;
    HRESULT result = GetD3D11Device()->CreateTexture2D(&description, nullptr, &staging);
    if (FAILED(result))
    {
        ConsolePrintf("d3d11: failed to create staging 2D texture w=%i h=%i d3dfmt=%i [%x]\n", width, height,
                      int(format), unsigned(result));
        return nullptr;
    }
    SetDebugObjectName(staging, Format("Staging-Texture2D-%dx%d-fmt%d", width, height, int(format)).c_str());
    m_Staging.emplace(key, staging);
    return staging;
}

// Writes one level into a staging texture and has the GPU copy it to the destination subresource.
// The data is decoded to RGBA first, converted to the stored layout, or copied row by row,
// depending on decompress and the stored format. Source and destination level must have the same
// size, because the copy takes the whole staging level.
void TextureTableD3D11::UploadMipViaStaging(const UInt8* data, int format, int width, int height,
                                            ID3D11Resource* destination, DXGI_FORMAT d3dFormat,
                                            UINT subresource, bool decompress, int usageMode, int colorSpace)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr || destination == nullptr)
        return;
    // Decoded data is stored as plain pixels, so it follows none of the block rules below.
    const bool blocks = IsCompressedDXTTextureFormat(format) && !decompress;
    int stagingWidth = width, stagingHeight = height, doublings = 0;
    // Direct3D refuses a block-compressed texture whose top level is smaller than a block, though
    // its lower levels may be. The size is therefore doubled until both sides reach 4, and the
    // wanted level sits that many levels down: 2x2 becomes 4x4 with the data in level 1, and 1x1
    // becomes 4x4 with it in level 2.
    if (blocks)
        while (stagingWidth < 4 || stagingHeight < 4)
        {
            stagingWidth *= 2;
            stagingHeight *= 2;
            ++doublings;
        }
    ID3D11Texture2D* staging = GetStagingTexture(stagingWidth, stagingHeight, d3dFormat, doublings + 1);
    if (staging == nullptr)
        return;
    const UINT stagingLevel = UINT(doublings);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Without the do-not-wait flag this blocks until the GPU has finished an earlier copy from the
    // same staging texture, so reusing one for the next face or level cannot overwrite data still
    // being read.
    HRESULT result = context->Map(staging, stagingLevel, D3D11_MAP_WRITE, 0, &mapped);
    if (FAILED(result))
    {
        ConsolePrintf("d3d11: failed to map staging 2D texture w=%i h=%i d3dfmt=%i [%x]\n", stagingWidth,
                      stagingHeight, int(d3dFormat), unsigned(result));
        return;
    }
    UInt8* rows = static_cast<UInt8*>(mapped.pData);
    const int pitch = int(mapped.RowPitch);
    if (decompress)
    {
        int rowBytes = 0;
        if (DecompressUploadLevel(width, height, format, data, m_Scratch, rowBytes, usageMode))
            BlitImage(ImageReference(width, height, rowBytes, kTexFormatRGBA32, m_Scratch.data()),
                      ImageReference(width, height, pitch, std::max(ConvertedLayout(d3dFormat), 0), rows),
                      kBlitModeCopy);
    }
    else if (ConvertedLayout(d3dFormat) >= 0)
        ConvertToLayout(data, format, width, height, ConvertedLayout(d3dFormat), rows, pitch, usageMode,
                        colorSpace, m_ConvertScratch);
    else
    {
        // Compressed data has one row per line of 4x4 blocks, and at least one for levels under 4
        // pixels high. An 8x8 DXT1 image has 32 bytes in 2 rows of 16.
        const int rowCount = blocks ? std::max(height / 4, 1) : height;
        const size_t imageSize = size_t(CalculateImageSize(width, height, format));
        const size_t rowBytes = imageSize / size_t(rowCount);
        // When the rows are packed without padding, one copy does. Otherwise each row goes to its
        // own multiple of the pitch: with a pitch of 256, the two 16-byte rows above land at
        // offsets 0 and 256.
        if (imageSize == size_t(rowCount) * size_t(pitch))
            std::memcpy(rows, data, imageSize);
        else
            for (int row = 0; row < rowCount; ++row)
                std::memcpy(rows + size_t(row) * size_t(pitch), data + size_t(row) * rowBytes, rowBytes);
    }
    // The subresource has to be unmapped before the GPU may copy from it.
    context->Unmap(staging, stagingLevel);
    context->CopySubresourceRegion(destination, subresource, 0, 0, 0, staging, stagingLevel, nullptr);
}

// Creates or refreshes a 2D texture with its mip chain. The format and data checks come before the
// table is touched, so an upload refused by them leaves the id's existing texture in place.
void TextureTableD3D11::UploadTexture2D(TextureID id, int dimension, const UInt8* data, int dataSize,
                                        int width, int height, int format, int mipCount, UInt32 uploadFlags,
                                        int skipMipLevels, int usageMode, int colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    ID3D11Device* device = GetD3D11Device();
    if (width <= 0 || height <= 0 || data == nullptr || device == nullptr)
        return;
    bool compressed = false, decompress = false;
    CheckCompressedTextureUpload(format, usageMode, colorSpace, compressed, decompress);
    if (decompress && !compressed)
    {
        ErrorString(Format("Texture2D: no decoder for texture format %i", format));
        return;
    }
    // From here on the levels count as plain RGBA, so the limit that compressed data puts on
    // skipping levels no longer applies.
    if (decompress)
        compressed = false;
    mipCount = BoundUploadMipCount(mipCount, width, height, 1);
    if (!HasUploadLevelData(dataSize, 0, width, height, format, mipCount, "Texture2D"))
        return;
    // Decompressed data is stored as format 4 is.
    DXGI_FORMAT d3dFormat = GetTextureFormatD3D11(decompress ? int(kTexFormatRGBA32) : format, colorSpace,
                                                  device->GetFeatureLevel());
    // Tested before the render target branch below, which only swaps known colour formats.
    if (d3dFormat == DXGI_FORMAT_UNKNOWN)
    {
        ErrorString(Format("Texture2D: texture format %i cannot be uploaded", format));
        return;
    }

    // The levels to skip (at most to the last one, compressed data never below a block) and the size
    // the texture must shrink to for the maximum texture size.
    const UInt8* levelData = data;
    int firstLevel = 0, lastLevel = 0, textureWidth = 0, textureHeight = 0, neededKB = 0;
    const int uploadFormat = decompress ? int(kTexFormatRGBA32) : format;
    // The upload loop starts from levelData, width and height as this call leaves them, while
    // textureWidth and textureHeight give the size of the texture's level 0.
    ComputeUploadMipRange(skipMipLevels, format, uploadFormat, mipCount, compressed, 0, levelData, width,
                          height, firstLevel, lastLevel, textureWidth, textureHeight, neededKB);
    // Both ends are included: first level 2 and last level 9 make 8 levels.
    const int levels = lastLevel - firstLevel + 1;

    UINT bindFlags = D3D11_BIND_SHADER_RESOURCE;
    UINT miscFlags = 0;
    if (uploadFlags & kUploadFlagRenderTarget)
    {
        bindFlags |= D3D11_BIND_RENDER_TARGET;
        // GDI-compatible textures must be BGRA, hence the change of format below. ConvertedLayout
        // then returns the BGRA layout for the new format, so the pixel conversion follows without
        // further handling.
        miscFlags |= D3D11_RESOURCE_MISC_GDI_COMPATIBLE;
        if (d3dFormat == DXGI_FORMAT_R8G8B8A8_UNORM)
            d3dFormat = DXGI_FORMAT_B8G8R8A8_UNORM;
        else if (d3dFormat == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB)
            d3dFormat = DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    }

    // Levels of another size, format or count would not fit the texture: it is made anew.
    const D3D11_TEXTURE2D_DESC wanted =
        MakeTexture2DDesc(textureWidth, textureHeight, levels, 1, d3dFormat, bindFlags, miscFlags);
    TextureEntryD3D11* entry = FindMatchingTexture(id, &wanted, nullptr);
    if (entry == nullptr)
    {
        ID3D11Texture2D* texture = nullptr;
        HRESULT result = device->CreateTexture2D(&wanted, nullptr, &texture);
        if (FAILED(result))
        {
            ConsolePrintf("d3d11: failed to create 2D texture id=%i w=%i h=%i mips=%i d3dfmt=%i [%x]\n",
                          int(id), textureWidth, textureHeight, levels, int(d3dFormat), unsigned(result));
            return;
        }
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDescription = {};
        // The view uses the final format, after any change to BGRA, since a typed texture's view
        // has to be of a compatible format.
        viewDescription.Format = d3dFormat;
        viewDescription.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        viewDescription.Texture2D.MipLevels = UINT(levels);
        entry = AddCreatedTexture(id, texture, viewDescription, "2D",
                                  Format("Texture2D-%d-%dx%d", int(id), textureWidth, textureHeight),
                                  Format("Texture2D-SRV-%d-%dx%d", int(id), textureWidth, textureHeight));
        if (entry == nullptr)
            return;
    }

    // A level the data has at another size than the texture's (no level was left to skip for the
    // maximum size) does not fit the texture's level: it stays unwritten.
    ID3D11Resource* destination = entry->texture;
    // With a single array layer the subresource index is simply the level. Both sizes and the data
    // pointer advance even when a level is not written, which keeps them in step with the index.
    for (int level = 0; level < levels; ++level)
    {
        if (width == textureWidth && height == textureHeight)
            UploadMipViaStaging(levelData, format, width, height, destination, d3dFormat, UINT(level),
                                decompress, usageMode, colorSpace);
        AdvanceUploadMipLevel(format, levelData, width, height, textureWidth, textureHeight);
    }
}

// Uploads six square faces. The data holds a face's whole mip chain before the next face begins,
// and faces start faceDataSize bytes apart, whatever the levels themselves add up to.
void TextureTableD3D11::UploadTextureCube(TextureID id, const UInt8* data, int dataSize, int faceDataSize,
                                          int size, int format, int mipCount, UInt32 /*uploadFlags*/,
                                          int colorSpace)
{
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || data == nullptr || size <= 0)
        return;
    const DXGI_FORMAT d3dFormat = GetTextureFormatD3D11(format, colorSpace, device->GetFeatureLevel());
    if (d3dFormat == DXGI_FORMAT_UNKNOWN)
    {
        ErrorString(Format("Cubemap: texture format %i cannot be uploaded", format));
        return;
    }
    mipCount = BoundUploadMipCount(mipCount, size, size, 1);
    // Multiplied in 64 bits, because six faces can exceed an int: 400000000 bytes each make
    // 2400000000.
    if (faceDataSize < 0 || dataSize < 0 || SInt64(faceDataSize) * 6 > SInt64(dataSize))
    {
        ErrorString(
            Format("Cubemap: texture data too short (%i bytes for six faces of %i)", dataSize, faceDataSize));
        return;
    }
    if (!HasUploadLevelData(faceDataSize, 0, size, size, format, mipCount, "Cubemap"))
        return;

    // Six array layers and the cube flag belong together: Direct3D requires both before a cube
    // view can be made.
    const D3D11_TEXTURE2D_DESC wanted = MakeTexture2DDesc(
        size, size, mipCount, 6, d3dFormat, D3D11_BIND_SHADER_RESOURCE, D3D11_RESOURCE_MISC_TEXTURECUBE);
    TextureEntryD3D11* entry = FindMatchingTexture(id, &wanted, nullptr);
    if (entry == nullptr)
    {
        ID3D11Texture2D* texture = nullptr;
        HRESULT result = device->CreateTexture2D(&wanted, nullptr, &texture);
        if (FAILED(result))
        {
            ConsolePrintf("d3d11: failed to create Cube texture id=%i s=%i mips=%i d3dfmt=%i [%x]\n", int(id),
                          size, mipCount, int(d3dFormat), unsigned(result));
            return;
        }
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDescription = {};
        viewDescription.Format = d3dFormat;
        viewDescription.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
        viewDescription.TextureCube.MipLevels = UINT(mipCount);
        entry = AddCreatedTexture(id, texture, viewDescription, "Cube",
                                  Format("TextureCube-%d-%dx%d", int(id), size, size),
                                  Format("TextureCube-SRV-%d-%d", int(id), size));
        if (entry == nullptr)
            return;
    }

    ID3D11Resource* destination = entry->texture;
    for (int face = 0; face < 6; ++face)
    {
        const UInt8* levelData = data + size_t(face) * size_t(faceDataSize);
        int levelSize = size;
        for (int level = 0; level < mipCount; ++level)
        {
            // Subresources are numbered through all levels of one face before the next: with 3
            // levels, level 1 of face 2 is 2 * 3 + 1 = 7. The texture's level count has to equal
            // mipCount for this to hold, which FindMatchingTexture ensures for a reused texture.
            UploadMipViaStaging(levelData, format, levelSize, levelSize, destination, d3dFormat,
                                UINT(face * mipCount + level), false, 0, colorSpace);
            levelData += size_t(CalculateImageSize(levelSize, levelSize, format));
            levelSize = HalveTextureSize(levelSize);
        }
    }
}

// Uploads a volume with its mip levels, largest first and each with its slices in sequence. It
// writes through UpdateSubresource, which takes a whole level at once, because the staging cache
// holds 2D textures only.
void TextureTableD3D11::UploadTexture3D(TextureID id, const UInt8* data, int dataSize, int width, int height,
                                        int depth, int format, int mipCount, UInt32 /*uploadFlags*/)
{
    ID3D11Device* device = GetD3D11Device();
    ID3D11DeviceContext* context = GetD3D11Context();
    if (device == nullptr || context == nullptr || data == nullptr || width <= 0 || height <= 0 || depth <= 0)
        return;
    // Colour space 0 selects the variants without sRGB, matching the 0 passed to the conversion
    // below.
    const DXGI_FORMAT d3dFormat = GetTextureFormatD3D11(format, 0, device->GetFeatureLevel());
    if (d3dFormat == DXGI_FORMAT_UNKNOWN)
    {
        ErrorString(Format("Texture3D: texture format %i cannot be uploaded", format));
        return;
    }
    mipCount = BoundUploadMipCount(mipCount, width, height, depth);
    const SInt64 needed = VolumeDataSize(width, height, depth, format, mipCount);
    // Comes before the texture is matched or created, so data that is too short leaves the
    // existing texture alone.
    if (dataSize < 0 || needed > SInt64(dataSize))
    {
        ErrorString(Format("Texture3D: texture data too short (%i bytes, %lld needed)", dataSize,
                           static_cast<long long>(needed)));
        return;
    }

    D3D11_TEXTURE3D_DESC wanted = {};
    wanted.Width = UINT(width);
    wanted.Height = UINT(height);
    wanted.Depth = UINT(depth);
    wanted.MipLevels = UINT(mipCount);
    wanted.Format = d3dFormat;
    wanted.Usage = D3D11_USAGE_DEFAULT;
    wanted.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    TextureEntryD3D11* entry = FindMatchingTexture(id, nullptr, &wanted);
    if (entry == nullptr)
    {
        ID3D11Texture3D* texture = nullptr;
        HRESULT result = device->CreateTexture3D(&wanted, nullptr, &texture);
        if (FAILED(result))
        {
            ConsolePrintf("d3d11: failed to create 3D texture id=%i s=%ix%ix%i mips=%i d3dfmt=%i [%x]\n",
                          int(id), width, height, depth, mipCount, int(d3dFormat), unsigned(result));
            return;
        }
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDescription = {};
        viewDescription.Format = d3dFormat;
        viewDescription.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
        viewDescription.Texture3D.MipLevels = UINT(mipCount);
        entry = AddCreatedTexture(id, texture, viewDescription, "3D",
                                  Format("Texture3D-%d-%dx%dx%d", int(id), width, height, depth),
                                  Format("Texture3D-SRV-%d-%dx%dx%d", int(id), width, height, depth));
        if (entry == nullptr)
            return;
    }

    ID3D11Resource* destination = entry->texture;
    const UInt8* levelData = data;
    for (int level = 0; level < mipCount; ++level)
    {
        const size_t sliceBytes = size_t(CalculateImageSize(width, height, format));
        const UInt8* source = levelData;
        UINT rowPitch = UINT(GetRowBytesFromWidthAndFormat(width, format));
        // A row of compressed data is a line of blocks, so its length is that of an image 4 pixels
        // high: at width 16 DXT1 has 4 blocks of 8 bytes, 32 in all.
        if (IsCompressedDXTTextureFormat(format))
            rowPitch = UINT(CalculateImageSize(width, 4, format));
        else if (ConvertedLayout(d3dFormat) >= 0)
        {
            // Converted slice by slice into 8-bit RGBA.
            rowPitch = UINT(width) * 4;
            // Holds all slices of the level, since the update reads them in one go. The conversion
            // gets m_ConvertScratch as its temporary because its destination lies in m_Scratch,
            // and resizing that buffer midway would move it.
            m_Scratch.resize(size_t(rowPitch) * size_t(height) * size_t(depth));
            for (int slice = 0; slice < depth; ++slice)
                ConvertToLayout(levelData + size_t(slice) * sliceBytes, format, width, height,
                                ConvertedLayout(d3dFormat),
                                m_Scratch.data() + size_t(slice) * size_t(rowPitch) * size_t(height),
                                int(rowPitch), 0, 0, m_ConvertScratch);
            source = m_Scratch.data();
        }
        // Distance between slices as the update reads them. For converted data it follows the new
        // row length, not sliceBytes, which still measures the source.
        const UINT slicePitch =
            IsCompressedDXTTextureFormat(format) ? UINT(sliceBytes) : rowPitch * UINT(height);
        context->UpdateSubresource(destination, UINT(level), nullptr, source, rowPitch, slicePitch);
        // Advances by the source size even when the level was converted, and before the sizes are
        // halved, because sliceBytes and depth belong to the level just written.
        levelData += sliceBytes * size_t(depth);
        width = HalveTextureSize(width);
        height = HalveTextureSize(height);
        depth = HalveTextureSize(depth);
    }
}

// Overwrites a rectangle in one level of an existing 2D texture and never creates one. The data
// may come in another engine format or colour order than the texture, as long as both are stored
// with the same element size and both or neither are block-compressed.
void TextureTableD3D11::UploadTextureSubData2D(TextureID id, const UInt8* data, int dataSize, int mipLevel,
                                               int x, int y, int width, int height, int format,
                                               int colorSpace)
{
    TextureEntryD3D11* entry = FindTexture(id);
    ID3D11Device* device = GetD3D11Device();
    ID3D11DeviceContext* context = GetD3D11Context();
    if (entry == nullptr || entry->texture == nullptr || device == nullptr || context == nullptr ||
        data == nullptr || width <= 0 || height <= 0 || mipLevel < 0)
        return;
    if (!HasUploadLevelData(dataSize, 0, width, height, format, 1, "Texture2D"))
        return;
    D3D11_TEXTURE2D_DESC description = {};
    const bool is2D = GetTexture2DDesc(entry->texture, description);
    // The rectangle must lie inside the level, in data of the texture's layout: nothing is written past.
    const int levelWidth = std::max(int(description.Width) >> std::min(mipLevel, 31), 1);
    const int levelHeight = std::max(int(description.Height) >> std::min(mipLevel, 31), 1);
    // Comparing x with levelWidth - width avoids the sum x + width, which could overflow. Level 1
    // of a 256 wide texture is 128 wide, so a 64 wide rectangle may start at 64 at most; one wider
    // than the level makes the limit negative and fails for every x.
    if (!is2D || UINT(mipLevel) >= description.MipLevels || x < 0 || y < 0 || x > levelWidth - width ||
        y > levelHeight - height)
    {
        ErrorString(Format("Texture2D: sub-image %ix%i at %i,%i lies outside mip level %i of texture %i",
                           width, height, x, y, mipLevel, int(id)));
        return;
    }
    const DXGI_FORMAT dataFormat = GetTextureFormatD3D11(format, colorSpace, device->GetFeatureLevel());
    bool dataBlocks = false, textureBlocks = false;
    const int dataBytes = StoredElementBytes(dataFormat, dataBlocks);
    const int textureBytes = StoredElementBytes(description.Format, textureBlocks);
    // A block is the smallest unit that can be replaced, so a compressed rectangle has to start on
    // a multiple of 4. For uncompressed data the element sizes must agree, or the rows would be
    // read with the wrong width.
    if (dataBytes == 0 || dataBytes != textureBytes || dataBlocks != textureBlocks ||
        (dataBlocks && (x % 4 != 0 || y % 4 != 0)))
    {
        ErrorString(Format("Texture2D: sub-image of format %i does not match the format of texture %i",
                           format, int(id)));
        return;
    }
    const UInt8* source = data;
    UINT rowPitch = UINT(dataBlocks ? CalculateImageSize(width, 4, format)
                                    : GetRowBytesFromWidthAndFormat(width, format));
    if (ConvertedLayout(dataFormat) >= 0)
    {
        // Written in the texture's own layout (the drawable form is BGRA).
        rowPitch = UINT(width) * 4;
        m_Scratch.resize(size_t(rowPitch) * size_t(height));
        // The target is the layout of the texture, not of dataFormat: RGBA data for a drawable
        // texture has to be written as BGRA, or red and blue would be swapped.
        ConvertToLayout(data, format, width, height, std::max(ConvertedLayout(description.Format), 0),
                        m_Scratch.data(), int(rowPitch), 0, colorSpace, m_ConvertScratch);
        source = m_Scratch.data();
    }
    // Right, bottom and back are exclusive, so a 2D region needs depth 0 to 1; an empty range
    // would make the update do nothing.
    const D3D11_BOX box = {UINT(x), UINT(y), 0, UINT(x + width), UINT(y + height), 1};
    // The slice pitch is 0 because it is only used for 3D textures.
    context->UpdateSubresource(entry->texture, UINT(mipLevel), &box, source, rowPitch, 0);
}
