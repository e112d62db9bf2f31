/*
 * Classifies program text by its leading bytes, then decides from that kind, the renderer and the
 * Direct3D 11 feature level rank whether the text suits a device. The short overloads fill in the
 * current device's renderer and rank and hand over to the explicit ones, which can therefore
 * answer for a device that is not running. The usability test and creation share the prefix table
 * and the device rule, but differ over geometry, hull and domain programs and over unknown text:
 * the first accepts it, the second reports it.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
struct ProgramPrefix
{
    const char* prefix;
    GpuProgramSourceKind kind;
};

// Tested in this order; the first prefix the text begins with decides ("vs_4_0_level_9" before "vs_4_0").
const ProgramPrefix kProgramPrefixes[] = {
    {"!!ARBvp1.0", kProgramSourceARBVertex},
    {"3.0-!!ARBvp1.0", kProgramSourceARBVertex},
    {"!!ARBfp1.0", kProgramSourceARBFragment},
    {"3.0-!!ARBfp1.0", kProgramSourceARBFragment},
    {"!!GLSL", kProgramSourceGLSL},
    {"!!GLES", kProgramSourceGLES},
    {"!!ATIfs1.0", kProgramSourceATIfs},
    {"vs_1_1", kProgramSourceD3D9Vertex},
    {"vs_2_0", kProgramSourceD3D9Vertex},
    {"vs_3_0", kProgramSourceD3D9Vertex},
    {"ps_2_0", kProgramSourceD3D9Pixel},
    {"ps_3_0", kProgramSourceD3D9Pixel},
    {"vs_4_0_level_9", kProgramSourceD3D11Level9Vertex},
    {"ps_4_0_level_9", kProgramSourceD3D11Level9Pixel},
    {"vs_dx11", kProgramSourceD3D11Vertex},
    {"vs_4_0", kProgramSourceD3D11Vertex},
    {"vs_5_0", kProgramSourceD3D11Vertex},
    {"ps_dx11", kProgramSourceD3D11Pixel},
    {"ps_4_0", kProgramSourceD3D11Pixel},
    {"ps_5_0", kProgramSourceD3D11Pixel},
    {"gs_4_0", kProgramSourceD3D11Geometry},
    {"gs_5_0", kProgramSourceD3D11Geometry},
    {"hs_5_0", kProgramSourceD3D11Hull},
    {"ds_5_0", kProgramSourceD3D11Domain},
    {"vs_360", kProgramSourceOtherPlatform},
    {"ps_360", kProgramSourceOtherPlatform},
    {"sce_vp_rsx", kProgramSourceOtherPlatform},
    {"sce_fp_rsx", kProgramSourceOtherPlatform},
    {"agal_vs", kProgramSourceOtherPlatform},
    {"agal_ps", kProgramSourceOtherPlatform},
};

// Kind 10 names no device of this program, but its "!!GLES" programs are accepted as on kind 8.
const int kGfxRendererOpenGLES30 = 10;
// Direct3D 11 feature levels from this rank on are 10.0 or above.
const int kFirstD3D11FullFeatureLevelRank = 3;

} // namespace

namespace
{
GfxDeviceRenderer GetCurrentRenderer()
{
    // With no device the renderer counts as null, so IsGpuProgramUsable then accepts every text.
    return IsGfxDevice() ? GetRealGfxDevice().GetRenderer() : kGfxRendererNull;
}
} // namespace

// The level the Direct3D 11 device was created at (its capability record holds it); 0 on any other
// device. Shader parsing and program selection take the full-level programs from 10.0 on.
int GetCurrentD3D11FeatureLevelRank()
{
    // Rank 0 is also the lowest 9.x level, so the rank means something only together with the
    // renderer.
    return GetCurrentRenderer() == kGfxRendererD3D11 ? GetGraphicsCaps().featureLevelIndex : 0;
}

namespace
{

void LogATIfsUnsupported()
{
    LogString("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
}
} // namespace

bool GpuProgram::IsSupported() const
{
    // The mark is tested before the renderer, so SetNotSupported(true) wins even on OpenGL.
    if (m_NotSupported)
        return false;
    if (GetCurrentRenderer() == kGfxRendererOpenGL)
        return true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    switch (m_GpuProgramType)
    {
    case kGpuProgramVertex:
        return caps.hasVertexPrograms;
    case kGpuProgramFragment:
        return caps.hasFragmentPrograms;
    case kGpuProgramGLSL:
        return caps.hasGLSL;
    // Geometry, hull and domain programs have no capability test here and pass, as does a program
    // whose type was never set.
    default:
        return true;
    }
}

GpuProgramSourceKind GetGpuProgramSourceKind(const std::string& source, size_t* outPrefixLength)
{
    for (const ProgramPrefix& entry : kProgramPrefixes)
    {
        size_t length = std::strlen(entry.prefix);
        // compare clamps the length to the text's own, so text shorter than the prefix never
        // matches: "vs_4" is not "vs_4_0". Case and leading blanks count.
        if (source.compare(0, length, entry.prefix) == 0)
        {
            if (outPrefixLength != nullptr)
                *outPrefixLength = length;
            return entry.kind;
        }
    }
    // Unknown text gives length 0, so the output is set on both outcomes whenever the caller asks
    // for it.
    if (outPrefixLength != nullptr)
        *outPrefixLength = 0;
    return kProgramSourceUnknown;
}

bool IsGpuProgramSourceForDevice(GpuProgramSourceKind kind, GfxDeviceRenderer renderer, int featureLevelRank,
                                 bool forUsability)
{
    const bool d3d11 = renderer == kGfxRendererD3D11;
    const bool fullLevel = featureLevelRank >= kFirstD3D11FullFeatureLevelRank;
    switch (kind)
    {
    case kProgramSourceARBVertex:
    case kProgramSourceARBFragment:
    case kProgramSourceGLSL:
        return renderer == kGfxRendererOpenGL;
    case kProgramSourceGLES:
        return renderer == kGfxRendererOpenGLES20 || int(renderer) == kGfxRendererOpenGLES30;
    case kProgramSourceD3D9Vertex:
    case kProgramSourceD3D9Pixel:
        return renderer == kGfxRendererD3D9;
    case kProgramSourceD3D11Level9Vertex:
    case kProgramSourceD3D11Level9Pixel:
        // Vertex and pixel texts split by rank without overlap: at rank 2 only the "level_9" kinds
        // match, at rank 3 only the full ones.
        return d3d11 && !fullLevel;
    case kProgramSourceD3D11Vertex:
    case kProgramSourceD3D11Pixel:
        return d3d11 && fullLevel;
    case kProgramSourceD3D11Geometry:
    case kProgramSourceD3D11Hull:
    case kProgramSourceD3D11Domain:
        // "gs_4_0" at rank 2 fails the usability test but passes the device check made by
        // creation, which sends forUsability as false.
        return d3d11 && (!forUsability || fullLevel);
    default:
        return false;
    }
}

bool IsGpuProgramUsable(const std::string& source, GfxDeviceRenderer renderer, int featureLevelRank)
{
    // This comes before the prefix is looked at, so on the null device even ATIfs text is accepted
    // and nothing is logged.
    if (renderer == kGfxRendererNull)
        return true;
    GpuProgramSourceKind kind = GetGpuProgramSourceKind(source);
    if (kind == kProgramSourceUnknown)
        return true; // creation reports it
    // The device rule would refuse this kind as well; it is caught here so that the refusal is
    // logged.
    if (kind == kProgramSourceATIfs)
    {
        LogATIfsUnsupported();
        return false;
    }
    return IsGpuProgramSourceForDevice(kind, renderer, featureLevelRank, true);
}

bool IsGpuProgramUsable(const std::string& source)
{
    return IsGpuProgramUsable(source, GetCurrentRenderer(), GetCurrentD3D11FeatureLevelRank());
}

GpuProgram* CreateGpuProgramFromSource(ShaderProgram* /*owner*/, const std::string& source,
                                       ShaderErrorList& errors, GfxDeviceRenderer renderer,
                                       int featureLevelRank)
{
    GpuProgramSourceKind kind = GetGpuProgramSourceKind(source);
    switch (kind)
    {
    case kProgramSourceUnknown:
        // The exact text "!!error" only goes to the log and adds nothing to errors. Other unknown
        // text is reported with at most its first ten bytes, so "hello world" is quoted as "hello
        // worl ...".
        if (source == "!!error")
            LogString("Shader had programs with errors, disabling subshader\n");
        else if (!source.empty())
            errors.Add("Unrecognized program string: " + source.substr(0, 10) + " ...", -1, false);
        else
            errors.Add("Empty program string", -1, false);
        return nullptr;
    case kProgramSourceATIfs:
        LogATIfsUnsupported();
        return nullptr;
    default:
        break;
    }
    // Text for another device is refused without an entry in errors, so a null result alone does
    // not mean that the text was malformed.
    if (!IsGpuProgramSourceForDevice(kind, renderer, featureLevelRank, false))
        return nullptr;
    // The program classes of the OpenGL-family and Direct3D devices belong to those devices, none of
    // which is part of this program: a text for them makes no program here.
    return nullptr;
}

GpuProgram* CreateGpuProgramFromSource(ShaderProgram* owner, const std::string& source,
                                       ShaderErrorList& errors)
{
    return CreateGpuProgramFromSource(owner, source, errors, GetCurrentRenderer(),
                                      GetCurrentD3D11FeatureLevelRank());
}

GpuProgram* GfxDevice::CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                        ShaderErrorList& errors)
{
    // The renderer and rank come from the current device through GetCurrentRenderer, not from this
    // object.
    return CreateGpuProgramFromSource(owner, source, errors);
}
