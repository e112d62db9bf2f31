/*
 * Turns what one Direct3D 9 adapter reports into the engine's GraphicsCaps record. FillD3D9Caps
 * takes the raw caps, identifier and video memory from the adapter or from test records, derives
 * limits and flags, and probes formats one by one through CheckFormat. ApplyD3D9Workarounds then
 * overrides results for particular vendors and small memories, and the size clamps and shader
 * level come last so that they see the corrected values. The raw caps stay in s_Caps, which the
 * workarounds may edit and InitializeD3D9 reads when it picks vertex processing. The Direct3D
 * object must therefore be loaded before the fill, and the fill must precede device creation.
 */
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"

#include "PlatformDependent/Linux/VideoMemory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// All zero until FillD3D9Caps has run. A device created from the zeros would get software vertex
// processing, because the hardware transform bit reads as missing.
D3DCAPS9 s_Caps = {};
const D3D9AdapterRecords* s_AdapterRecords = nullptr;

// These formats are not in the D3DFORMAT enumeration. Drivers expose them as four-character codes,
// so they can be probed with CheckDeviceFormat like ordinary formats.
const D3DFORMAT kFourCCNull = D3DFORMAT(MAKEFOURCC('N', 'U', 'L', 'L'));
const D3DFORMAT kFourCCDF16 = D3DFORMAT(MAKEFOURCC('D', 'F', '1', '6'));
const D3DFORMAT kFourCCDF24 = D3DFORMAT(MAKEFOURCC('D', 'F', '2', '4'));
const D3DFORMAT kFourCCINTZ = D3DFORMAT(MAKEFOURCC('I', 'N', 'T', 'Z'));
const D3DFORMAT kFourCCRAWZ = D3DFORMAT(MAKEFOURCC('R', 'A', 'W', 'Z'));
const D3DFORMAT kFourCCRESZ = D3DFORMAT(MAKEFOURCC('R', 'E', 'S', 'Z'));

const int kVendorNVIDIA = 0x10DE;
const int kVendorATI = 0x1002;
const int kVendorSiS = 0x1039;
const int kVendorIntel = 0x8086;
const int kVendorS3 = 0x5333;

// Packs four 16-bit parts, most significant first, so that a plain integer comparison orders
// versions part by part: 6.14.10.3751 is below 6.14.10.9147 because just the lowest 16 bits
// differ. A part above 65535 would spill into its neighbour.
constexpr UInt64 DriverVersion(UInt64 a, UInt64 b, UInt64 c, UInt64 d)
{
    return (a << 48) | (b << 32) | (c << 16) | d;
}

// CheckDeviceFormat on the adapter and device type against the default display format.
bool CheckFormat(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)
{
    // The format tables use D3DFMT_UNKNOWN for engine formats without a Direct3D counterpart, so
    // those come out unsupported without a question to the adapter.
    if (format == D3DFMT_UNKNOWN)
        return false;
    // The refused format is refused for whatever usage and resource type is asked, before the
    // adapter gets a say.
    if (s_AdapterRecords != nullptr && s_AdapterRecords->refusedTextureFormat == format)
        return false;
    IDirect3D9* d3d = GetD3DObject();
    return d3d != nullptr && SUCCEEDED(d3d->CheckDeviceFormat(GetD3D9Adapter(), GetD3D9DeviceType(),
                                                              GetDefaultDisplayFormat(), usage, type, format));
}

// Collects the adapter's data from the test records or from the driver, then judges both results
// in one place, so that a failure set up in a record takes the same path as a real one. On false
// the outputs may be partly written and must not be used.
bool ReadAdapterRecords(D3DCAPS9& caps, D3DADAPTER_IDENTIFIER9& identifier, float& videoMemoryMB,
                        std::string& videoMemorySource, D3DDEVTYPE& deviceType)
{
    // The context's device type stands unless records replace it.
    deviceType = GetD3D9DeviceType();
    HRESULT capsResult, identifierResult;
    if (s_AdapterRecords != nullptr)
    {
        caps = s_AdapterRecords->caps;
        capsResult = s_AdapterRecords->capsResult;
        identifier = s_AdapterRecords->identifier;
        identifierResult = s_AdapterRecords->identifierResult;
        videoMemoryMB = s_AdapterRecords->videoMemoryMB;
        videoMemorySource = "test";
        deviceType = s_AdapterRecords->deviceType;
    }
    else
    {
        // Without records the Direct3D object is used straight away, so LoadDirect3D9 must have
        // succeeded before.
        IDirect3D9* d3d = GetD3DObject();
        capsResult = d3d->GetDeviceCaps(GetD3D9Adapter(), GetD3D9DeviceType(), &caps);
        identifierResult = d3d->GetAdapterIdentifier(GetD3D9Adapter(), 0, &identifier);
        const char* source = nullptr;
        videoMemoryMB = float(GetVideoMemorySizeMB(nullptr, "/sys/class/drm", &source));
        // A std::string cannot be built from a null pointer, so an unset source becomes an empty
        // text.
        videoMemorySource = source != nullptr ? source : "";
    }
    // The caps are judged first: when both reads fail, the log shows the caps error alone.
    if (FAILED(capsResult))
    {
        ConsolePrintf("d3d: failed to get device caps [%s]\n", GetD3D9Error(capsResult).c_str());
        return false;
    }
    if (FAILED(identifierResult))
    {
        ConsolePrintf("d3d: failed to get adapter identifier [%s]\n", GetD3D9Error(identifierResult).c_str());
        return false;
    }
    return true;
}

// Climbs from the weakest requirement to the strongest and stops at the first one missing, so the
// order of the tests is the ranking. A card with pixel shader 2.0 that passes the earlier tests
// gets 20. If a workaround has cleared its hasFragmentPrograms, the same card gets 10.
int ComputeShaderLevel(const GraphicsCaps& caps, const D3DCAPS9& d3dCaps)
{
    if (!caps.hasMultitexture || caps.maxTextureUnits <= 1)
        return 5;
    if (!caps.hasCubeMaps || !(d3dCaps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3))
        return 6;
    if (!caps.hasVertexPrograms || caps.maxTextureUnits < 4 || !caps.has3DTextures || !caps.hasProjectedTextures ||
        !caps.hasPixelShaders11)
        return 7;
    if (!caps.hasFragmentPrograms)
        return 10;
    // D3DPS_VERSION places the major number above the minor one, so versions compare as plain
    // integers. This reads the raw caps, since GraphicsCaps has flags for 1.1 and 2.0 here but
    // none for 3.0.
    if (d3dCaps.PixelShaderVersion < D3DPS_VERSION(3, 0))
        return 20;
    return 30;
}
} // namespace

// The engine's format number is the index, so the order of the table must not change. Several
// numbers share one Direct3D format (4 and 5 are both A8R8G8B8, 2 and 13 both A4R4G4B4), and the
// mapping therefore cannot be run backwards.
D3DFORMAT GetD3D9TextureFormat(int engineFormat)
{
    static const D3DFORMAT kFormats[GraphicsCaps::kTextureFormatCount] = {
        D3DFMT_UNKNOWN,  D3DFMT_A8,       D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
        D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN,  D3DFMT_R5G6B5,   D3DFMT_X8R8G8B8, D3DFMT_L16,
        D3DFMT_DXT1,     D3DFMT_DXT3,     D3DFMT_DXT5,     D3DFMT_A4R4G4B4};
    // Numbers outside the table give the same answer as the gaps in it, which CheckFormat treats
    // as unsupported.
    if (engineFormat < 0 || engineFormat >= GraphicsCaps::kTextureFormatCount)
        return D3DFMT_UNKNOWN;
    return kFormats[engineFormat];
}

// Indexed by the engine's render-texture number. Entry 3 is D16, a depth format, which is why the
// render-target probe in FillD3D9Caps leaves it out; entries 1 and 14 share R32F.
D3DFORMAT GetD3D9RenderTextureFormat(int renderTextureFormat)
{
    static const D3DFORMAT kFormats[GraphicsCaps::kRenderTextureFormatCount] = {
        D3DFMT_A8R8G8B8,      D3DFMT_R32F,          D3DFMT_A16B16G16R16F, D3DFMT_D16,          D3DFMT_R5G6B5,
        D3DFMT_A4R4G4B4,      D3DFMT_A1R5G5B5,      D3DFMT_UNKNOWN,       D3DFMT_A2R10G10B10,  D3DFMT_UNKNOWN,
        D3DFMT_A16B16G16R16,  D3DFMT_A32B32G32R32F, D3DFMT_G32R32F,       D3DFMT_G16R16F,      D3DFMT_R32F,
        D3DFMT_R16F,          D3DFMT_L8,            D3DFMT_UNKNOWN,       D3DFMT_UNKNOWN,      D3DFMT_UNKNOWN};
    if (renderTextureFormat < 0 || renderTextureFormat >= GraphicsCaps::kRenderTextureFormatCount)
        return D3DFMT_UNKNOWN;
    return kFormats[renderTextureFormat];
}

// Hands out the live record and not a copy: a later FillD3D9Caps or workaround changes what a held
// reference shows.
const D3DCAPS9& GetD3D9Caps()
{
    return s_Caps;
}

// The pointer is kept, not the contents, so the records must stay alive until another call
// replaces them. CheckFormat consults them too, so they matter after the fill as well.
void SetD3D9AdapterRecordsForTests(const D3D9AdapterRecords* records)
{
    s_AdapterRecords = records;
}

// The order of the steps matters: raw data, derived flags, format probes, workarounds, final
// clamps, shader level. When the adapter cannot be read, GraphicsCaps is left untouched, although
// s_Caps may already have been overwritten.
bool FillD3D9Caps()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    D3DADAPTER_IDENTIFIER9 identifier;
    float videoMemoryMB = 0.0f;
    std::string videoMemorySource;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    if (!ReadAdapterRecords(s_Caps, identifier, videoMemoryMB, videoMemorySource, deviceType))
        return false;
    const D3DCAPS9& d3dCaps = s_Caps;
    const bool reference = deviceType == D3DDEVTYPE_REF;

    // Identity.
    caps.rendererString = reference ? std::string("REF on ") + identifier.Description : identifier.Description;
    caps.vendorID = int(identifier.VendorId);
    caps.rendererID = int(identifier.DeviceId);
    caps.vendorString = GetPCIVendorString(caps.vendorID);
    // Each half holds two 16-bit parts. The halves are signed in the Windows structure, and the
    // unsigned casts keep a set top bit from spreading when they are joined into 64 bits for the
    // workarounds.
    const UInt32 high = UInt32(identifier.DriverVersion.HighPart);
    const UInt32 low = UInt32(identifier.DriverVersion.LowPart);
    char driverVersion[600];
    std::snprintf(driverVersion, sizeof(driverVersion), "%s %i.%i.%i.%i", identifier.Driver, int(HIWORD(high)),
                  int(LOWORD(high)), int(HIWORD(low)), int(LOWORD(low)));
    caps.driverVersionString = driverVersion;
    caps.fixedVersionString = "Direct3D 9.0c [" + caps.driverVersionString + "]";
    caps.driverLibraryString = caps.driverVersionString;
    // The reference type gets a fixed amount in place of the card's own memory. At 128 MB it stays
    // clear of the small-memory rules, which end at 32 MB.
    caps.videoMemoryMB = reference ? 128.0f : videoMemoryMB;

    ConsolePrintf("Direct3D:\n");
    ConsolePrintf("    Version:  %s\n", caps.fixedVersionString.c_str());
    ConsolePrintf("    Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("    Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("    VRAM:     %i MB (via %s)\n", int(caps.videoMemoryMB), videoMemorySource.c_str());

    // Limits.
    const bool hardwareTnL = (d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    // An interval of two is counted just when one is offered as well, so the value can be read as
    // a maximum with no gap below it.
    caps.maxPresentInterval = 0;
    if (d3dCaps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE)
    {
        caps.maxPresentInterval = 1;
        if (d3dCaps.PresentationIntervals & D3DPRESENT_INTERVAL_TWO)
            caps.maxPresentInterval = 2;
    }
    // Without hardware transform the card's own light count is set aside and 8 is used. With it, a
    // card reporting 4 gives 4 and one reporting 16 gives 8.
    caps.maxLights = hardwareTnL ? std::min(int(d3dCaps.MaxActiveLights), 8) : 8;
    caps.hasAnisoFilter = (d3dCaps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) != 0;
    caps.maxAnisoLevel = caps.hasAnisoFilter ? int(d3dCaps.MaxAnisotropy) : 1;
    caps.hasMipLevelBias = (d3dCaps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) != 0;

    // Programs and fixed function.
    caps.hasVertexPrograms = true;
    caps.hasFragmentPrograms = d3dCaps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
    caps.hasPixelShaders11 = d3dCaps.PixelShaderVersion >= D3DPS_VERSION(1, 1);
    // Just a card with hardware transform and vertex shaders below 2.0 keeps the real fixed
    // function. Without hardware transform, InitializeD3D9 chooses software vertex processing.
    caps.fixedFunctionViaShaders = !hardwareTnL || d3dCaps.VertexShaderVersion >= D3DVS_VERSION(2, 0);
    // The shader version alone is not enough, since a driver can offer 3.0 without a format that
    // vertex shaders may sample. R16F serves as the probe.
    caps.hasVertexTextures = d3dCaps.VertexShaderVersion >= D3DVS_VERSION(3, 0) &&
                             CheckFormat(D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_R16F);

    caps.hasMultitexture = d3dCaps.MaxSimultaneousTextures > 1;
    if (caps.hasMultitexture)
    {
        caps.maxTextureUnits = int(d3dCaps.MaxSimultaneousTextures);
        // MaxSimultaneousTextures counts fixed-function stages. Pixel shader 2.0 has 16 samplers
        // whatever that number says.
        caps.maxTextureImageUnits = caps.hasFragmentPrograms ? 16 : int(d3dCaps.MaxSimultaneousTextures);
        caps.maxTextureCoords = std::min(int(d3dCaps.MaxSimultaneousTextures), 8);
    }
    else
    {
        caps.maxTextureUnits = caps.maxTextureImageUnits = caps.maxTextureCoords = 1;
    }
    // One number has to hold for both sides of a texture, so the smaller limit wins.
    caps.maxTextureSize = std::min(int(d3dCaps.MaxTextureWidth), int(d3dCaps.MaxTextureHeight));
    caps.maxCubeMapSize = caps.maxRenderTextureSize = caps.maxTextureSize;
    caps.maxRenderTargets = std::clamp(int(d3dCaps.NumSimultaneousRTs), 1, 4);
    // Several targets are useful here just when blending still works on them. Without that, the
    // count from the line above is dropped to one.
    if (!(d3dCaps.PrimitiveMiscCaps & D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING))
        caps.maxRenderTargets = 1;
    // The POW2 bit is a restriction, not a feature. Clear means any size works (2), set together
    // with the conditional bit means odd sizes work under limits (1), and set alone means powers
    // of two alone (0).
    if (!(d3dCaps.TextureCaps & D3DPTEXTURECAPS_POW2))
        caps.npotSupport = 2;
    else if (d3dCaps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL)
        caps.npotSupport = 1;
    else
        caps.npotSupport = 0;
    caps.npotRenderTextures = caps.npotSupport;

    // Textures.
    caps.hasCubeMaps = (d3dCaps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0;
    caps.has3DTextures = (d3dCaps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP) != 0;
    caps.hasProjectedTextures = (d3dCaps.TextureCaps & D3DPTEXTURECAPS_PROJECTED) != 0;
    caps.hasDXTCompression = CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_DXT1) &&
                             CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_DXT3) &&
                             CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_DXT5);
    for (int format = 0; format < GraphicsCaps::kTextureFormatCount; ++format)
        caps.supportsTextureFormat[format] = CheckFormat(0, D3DRTYPE_TEXTURE, GetD3D9TextureFormat(format));
    // Prefers format 5, then 2, and ends at 7 without asking whether that one is supported. An
    // adapter that refuses A8R8G8B8 but takes A4R4G4B4 ends up with 2.
    caps.fallbackTextureFormat = caps.supportsTextureFormat[5] ? 5 : caps.supportsTextureFormat[2] ? 2 : 7;
    caps.hasA8 = CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_A8);
    caps.hasL8 = CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_L8);
    caps.hasA8L8 = CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_A8L8);
    caps.hasL16 = CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_L16);
    // The 16-bit format is stored as L16, else L8, else grey A8R8G8B8 (the 16-bit rule): it is there
    // whenever that stored form is, and each form holds the value in red, where the programs read the
    // light attenuation lookup. Reported by L16 alone, an adapter without it would give the lookup
    // Alpha8, whose red reads 0, and every point and spot light would draw black.
    caps.supportsTextureFormat[kTexFormatLum16] =
        caps.hasL16 || caps.hasL8 || CheckFormat(0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
    // Starts true and a single miss clears it: an adapter that cannot read DXT3 as sRGB loses the
    // feature for the other formats too. Writing is asked for A8R8G8B8 alone.
    caps.hasSRGBReadWrite = true;
    for (int format : {3, 4, 5, 8, 10, 11, 12})
    {
        if (!CheckFormat(D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, GetD3D9TextureFormat(format)))
            caps.hasSRGBReadWrite = false;
    }
    caps.hasSRGBReadWrite =
        caps.hasSRGBReadWrite && CheckFormat(D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
    caps.hasAutoMipGeneration = (d3dCaps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) != 0;
    caps.hasClampTextureAddress = (d3dCaps.TextureAddressCaps & D3DPTADDRESSCAPS_CLAMP) != 0;
    caps.hasHalfVertexFormats =
        (d3dCaps.DeclTypes & D3DDTCAPS_FLOAT16_2) != 0 && (d3dCaps.DeclTypes & D3DDTCAPS_FLOAT16_4) != 0;

    // Blending and stencil.
    caps.hasBlendColorFactors =
        (d3dCaps.SrcBlendCaps & D3DPBLENDCAPS_SRCCOLOR) != 0 && (d3dCaps.DestBlendCaps & D3DPBLENDCAPS_DESTCOLOR) != 0;
    caps.hasSeparateAlphaBlend = (d3dCaps.PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND) != 0;
    // One capability bit covers subtract, minimum and maximum, so these flags rise and fall
    // together.
    caps.hasBlendSub = caps.hasBlendMinMax = (d3dCaps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP) != 0;
    caps.hasTwoSidedStencil = (d3dCaps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) != 0;

    // Render textures.
    for (int format = 0; format < GraphicsCaps::kRenderTextureFormatCount; ++format)
    {
        // Formats 3 and 7 are settled below by other means, and the default HDR entry keeps the
        // value it had.
        if (format == 3 || format == 7 || format == GraphicsCaps::kRenderTextureFormatDefaultHDR)
            continue;
        caps.supportsRenderTextureFormat[format] =
            CheckFormat(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, GetD3D9RenderTextureFormat(format));
    }
    caps.supportsRenderTextureFormat[7] = caps.supportsRenderTextureFormat[0];
    caps.hasRenderToTexture = caps.supportsRenderTextureFormat[0];
    caps.hasRenderToCubemap = caps.hasRenderToTexture && caps.hasCubeMaps;
    // The vendor depth formats are asked for as textures with depth-stencil usage, because the
    // point is to render depth into them and sample it afterwards.
    caps.hasDF16 = CheckFormat(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, kFourCCDF16);
    caps.hasDF24 = CheckFormat(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, kFourCCDF24);
    caps.hasINTZ = CheckFormat(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, kFourCCINTZ);
    caps.hasRAWZ = CheckFormat(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, kFourCCRAWZ);
    caps.hasNULLTarget = CheckFormat(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, kFourCCNull);
    caps.hasRESZ = CheckFormat(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, kFourCCRESZ);
    // This can raise the flag but does not clear one that the probe loop has set.
    if (caps.hasDF16 || caps.hasINTZ)
        caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth] = true;
    caps.hasNativeDepthTexture = caps.hasDF16 || caps.hasINTZ;
    caps.nativeDepthIsINTZ = caps.hasINTZ;
    caps.hasNativeShadowMap = CheckFormat(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D16);
    // A shadow map needs a depth texture and a colour target beside it, hence both conditions.
    caps.supportsRenderTextureFormat[3] = caps.hasRenderToTexture && caps.hasNativeShadowMap;
    caps.hasMultiSample = true;
    caps.hasStencilInRenderTextures = true;
    // Vertex colours are D3DCOLOR (blue, green, red, alpha), for the writers of either flag.
    caps.usesBGRAVertexColors = true;
    caps.vertexColorsSwizzled = true;

    // Joined in the layout DriverVersion builds, so the two compare directly. It has to run after
    // the probes, which would otherwise overwrite its corrections.
    ApplyD3D9Workarounds(caps.vendorID, (UInt64(high) << 32) | low);

    // A workaround may have lowered the texture limit alone. If it fell from 4096 to 1024, the
    // cube limit is still 4096 here and follows it down.
    caps.maxRenderTextureSize = std::min(caps.maxRenderTextureSize, caps.maxTextureSize);
    caps.maxCubeMapSize = std::min(caps.maxCubeMapSize, caps.maxTextureSize);
    caps.shaderLevel = ComputeShaderLevel(caps, d3dCaps);

    ConsolePrintf("    Caps:     Shader=%i DepthRT=%i NativeDepth=%i NativeShadow=%i DF16=%i DF24=%i INTZ=%i RAWZ=%i "
                  "NULL=%i RESZ=%i SlowINTZ=%i\n",
                  caps.shaderLevel, int(caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth]),
                  int(caps.hasNativeDepthTexture), int(caps.hasNativeShadowMap), int(caps.hasDF16), int(caps.hasDF24),
                  int(caps.hasINTZ), int(caps.hasRAWZ), int(caps.hasNULLTarget), int(caps.hasRESZ),
                  int(caps.slowINTZ));
    return true;
}

// Clears its own five flags first, so nothing lingers from an earlier adapter. Its other changes
// overwrite values from FillD3D9Caps and are not undone by a second call. It also reads s_Caps, so
// the raw caps must already be in place.
void ApplyD3D9Workarounds(int vendorID, UInt64 driverVersion)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.oldRadeonTransformFlags = false;
    caps.slowINTZ = false;
    caps.oldGeForceTransformFlags = false;
    caps.buggyRenderToCubemap = false;
    caps.buggyFullscreenAA = false;
    const bool hardwareTnL = (s_Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;

    if (vendorID == kVendorNVIDIA)
    {
        // Zero makes InitializeD3D9 see vertex shaders below 1.1 and choose mixed vertex
        // processing when the card has hardware transform.
        if (!caps.hasPixelShaders11)
            s_Caps.VertexShaderVersion = 0;
        if (s_Caps.MaxSimultaneousTextures == 2 && hardwareTnL)
            caps.oldGeForceTransformFlags = true;
        if (s_Caps.PixelShaderVersion < D3DPS_VERSION(3, 0))
        {
            ConsolePrintf("D3D: disabling render to cubemap on pre-GeForce6\n");
            caps.buggyRenderToCubemap = true;
            ConsolePrintf("D3D: disabling shadows on pre-GeForce6\n");
            caps.hasNativeShadowMap = false;
            caps.hasNativeDepthTexture = false;
            caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth] = false;
            // Driver 9147 itself is included. The flag makes InitializeD3D9 ask for one sample in
            // full screen; windowed mode keeps the requested count.
            if (driverVersion <= DriverVersion(6, 14, 10, 9147))
            {
                ConsolePrintf("D3D: disabling fullscreen AA (buggy pre-GeForce6 driver)\n");
                caps.buggyFullscreenAA = true;
            }
        }
    }
    else if (vendorID == kVendorATI)
    {
        if (s_Caps.MaxSimultaneousTextures <= 3 && hardwareTnL)
            caps.oldRadeonTransformFlags = true;
        if (caps.hasRESZ)
            caps.slowINTZ = true;
    }
    else if (vendorID == kVendorSiS)
    {
        if (caps.hasFragmentPrograms)
        {
            ConsolePrintf("D3D: disabling ps2.0 due to SiS bugs\n");
            // This reaches further than the shader level: the memory rules at the end now treat
            // the card as one without pixel shader 2.0.
            caps.hasFragmentPrograms = false;
        }
    }
    else if (vendorID == kVendorIntel)
    {
        if (!caps.hasFragmentPrograms && caps.maxTextureSize > 1024)
        {
            ConsolePrintf("D3D: forcing max. texture size of 1024 on old Intel cards\n");
            caps.maxTextureSize = 1024;
            caps.maxRenderTextureSize = 1024;
            // Here the named driver is excluded, so 3751 keeps the 1024 render-texture limit set
            // just above and 3750 gets 512.
            if (driverVersion < DriverVersion(6, 14, 10, 3751))
            {
                ConsolePrintf("D3D: forcing max. render texture size of 512 on buggy Intel driver\n");
                caps.maxRenderTextureSize = 512;
            }
        }
    }
    else if (vendorID == kVendorS3)
    {
        if (caps.maxTextureUnits <= 2)
        {
            ConsolePrintf("D3D: disable render textures on old S3 card\n");
            caps.supportsRenderTextureFormat[0] = false;
            caps.hasRenderToTexture = false;
            caps.maxRenderTargets = 1;
        }
    }

    // The lower bounds on memory come before the size classes that depend on them. Without pixel
    // shader 2.0, a report of 4 MB becomes 8 and then falls into the 16 MB class, while 24 MB
    // lands in the next class and keeps render textures up to 512. Cards with pixel shader 2.0 get
    // a floor of 32 MB and no size class.
    if (caps.hasFragmentPrograms)
    {
        if (caps.videoMemoryMB < 32.0f)
        {
            ConsolePrintf("D3D: VRAM amount suspiciously low (less than 32MB for PS2.0 card)\n");
            caps.videoMemoryMB = 32.0f;
        }
    }
    else
    {
        if (caps.videoMemoryMB < 8.0f)
        {
            ConsolePrintf("D3D: VRAM amount suspiciously low (less than 8MB)\n");
            caps.videoMemoryMB = 8.0f;
        }
        if (caps.videoMemoryMB <= 16.0f)
        {
            ConsolePrintf("D3D: forcing max. texture size of 1024, turning off render textures (16MB card)\n");
            caps.maxTextureSize = 1024;
            caps.supportsRenderTextureFormat[0] = false;
            caps.hasRenderToTexture = false;
            caps.hasMultiSample = false;
            caps.maxRenderTargets = 1;
        }
        else if (caps.videoMemoryMB <= 32.0f)
        {
            ConsolePrintf("D3D: forcing max. texture size of 1024 and RT size of 512 (32MB card)\n");
            caps.maxRenderTextureSize = 512;
            caps.maxTextureSize = 1024;
        }
    }
}
