#pragma once
// GpuProgram: the device's object for one GPU program, made from program text compiled offline for one
// graphics API ("!!ARBvp1.0", "vs_2_0", "!!GLSL" ...). The text's prefix decides which device can make
// it; the device-specific program classes derive from GpuProgram.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>

class GpuProgramParameters;
class ShaderErrorList;
class ShaderProgram;

enum GpuProgramType
{
    kGpuProgramNone = -1,
    kGpuProgramVertex = 1,
    kGpuProgramFragment = 2,
    kGpuProgramGeometry = 3,
    kGpuProgramHull = 4,
    kGpuProgramDomain = 5,
    kGpuProgramGLSL = 6 // combined vertex-and-fragment GLSL or GLSL ES program
};

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Binds the program with the values SetShaders prepared for params.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) = 0;

    // False when the program is marked unsupported; always true on OpenGL; else by kind against the
    // device's vertex-program, fragment-program and GLSL capabilities.
    bool IsSupported() const;
    GpuProgramType GetGpuProgramType() const { return m_GpuProgramType; }
    void SetNotSupported(bool notSupported) { m_NotSupported = notSupported; }

protected:
    GpuProgramType m_GpuProgramType = kGpuProgramNone;
    bool m_NotSupported = false;
    bool m_ImplementationFlag = false; // kept for the device classes
    UInt32 m_ImplementationData = 0;
};

// The base of the OpenGL-family programs: keeps the source text and the API's handles.
class GpuProgramWithSource : public GpuProgram
{
public:
    const std::string& GetSource() const { return m_Source; }
    // Whether one of the API's handles of the program is handle (0 never is).
    bool HasHandle(UInt32 handle) const
    {
        for (UInt32 own : m_Handles)
            if (own != 0 && own == handle)
                return true;
        return false;
    }

protected:
    std::string m_Source;
    UInt32 m_Handles[4] = {0, 0, 0, 0};
};

// What a program text is, judged by its prefix (tested in a fixed order, exact bytes).
enum GpuProgramSourceKind
{
    kProgramSourceUnknown = 0,       // no prefix matches
    kProgramSourceARBVertex,         // "!!ARBvp1.0", "3.0-!!ARBvp1.0": OpenGL
    kProgramSourceARBFragment,       // "!!ARBfp1.0", "3.0-!!ARBfp1.0": OpenGL
    kProgramSourceGLSL,              // "!!GLSL": OpenGL
    kProgramSourceGLES,              // "!!GLES": OpenGL ES 2.0 (kinds 8 and 10)
    kProgramSourceATIfs,             // "!!ATIfs1.0": no longer supported anywhere
    kProgramSourceD3D9Vertex,        // "vs_1_1", "vs_2_0", "vs_3_0"
    kProgramSourceD3D9Pixel,         // "ps_2_0", "ps_3_0"
    kProgramSourceD3D11Level9Vertex, // "vs_4_0_level_9": Direct3D 11 at a 9.x feature level
    kProgramSourceD3D11Level9Pixel,  // "ps_4_0_level_9"
    kProgramSourceD3D11Vertex,       // "vs_dx11", "vs_4_0", "vs_5_0": Direct3D 11 at 10.0 or above
    kProgramSourceD3D11Pixel,        // "ps_dx11", "ps_4_0", "ps_5_0"
    kProgramSourceD3D11Geometry,     // "gs_4_0", "gs_5_0"
    kProgramSourceD3D11Hull,         // "hs_5_0"
    kProgramSourceD3D11Domain,       // "ds_5_0"
    kProgramSourceOtherPlatform      // consoles and the web player: never made here
};

// The feature-level index of the current Direct3D 11 device (0 to 2: the 9.x levels, 3 on: 10.0 and
// above, as GraphicsCaps::featureLevelIndex); 0 on any other device.
int GetCurrentD3D11FeatureLevelRank();

// The kind of the text's first matching prefix, and the length of that prefix.
GpuProgramSourceKind GetGpuProgramSourceKind(const std::string& source, size_t* outPrefixLength = nullptr);

// Whether a device of that kind (and, for Direct3D 11, that feature level rank; ranks 0 to 2 are the
// 9.x levels) makes a program from text of that kind. forUsability applies the usability test's
// stricter rule for geometry, hull and domain programs (rank 3 or above).
bool IsGpuProgramSourceForDevice(GpuProgramSourceKind kind, GfxDeviceRenderer renderer, int featureLevelRank,
                                 bool forUsability);

// Whether the current device can run the text: every text on the null device; otherwise true for a
// prefix whose device condition holds and for text that matches no prefix (creation then reports it).
bool IsGpuProgramUsable(const std::string& source);
bool IsGpuProgramUsable(const std::string& source, GfxDeviceRenderer renderer, int featureLevelRank);

// The common body of the device's CreateGpuProgram: null when no program can be made from the text,
// reporting unrecognised and empty texts to errors.
GpuProgram* CreateGpuProgramFromSource(ShaderProgram* owner, const std::string& source,
                                       ShaderErrorList& errors);
GpuProgram* CreateGpuProgramFromSource(ShaderProgram* owner, const std::string& source,
                                       ShaderErrorList& errors, GfxDeviceRenderer renderer,
                                       int featureLevelRank);
