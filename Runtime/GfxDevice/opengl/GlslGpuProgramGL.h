#pragma once
// GlslGpuProgramGL: a GLSL program whose one text holds both stages (compiled once with VERTEX and
// once with FRAGMENT defined), with one variant per fog mode built on first use from the fog-patched
// text, and the uniforms it declares as its parameters.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <string>

struct GfxFogParams;

class GlslGpuProgramGL : public GpuProgramWithSource
{
public:
    // Compile and link errors go to errors; the program is then not supported.
    GlslGpuProgramGL(const std::string& text, ShaderErrorList& errors);
    ~GlslGpuProgramGL() override;

    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}

    // The program object for the fog mode; the unfogged one when the variant cannot be made.
    unsigned GetProgramName(int fogMode);
    // Sets the fog uniforms of the bound variant of the mode (nothing for mode 0 or a failed variant).
    void ApplyFog(int fogMode, const GfxFogParams& fog) const;
    const GpuProgramParameters& GetParams(int fogMode) const { return m_Params[fogMode]; }

private:
    // Compiles and links text into the mode's objects; false (objects deleted) on failure.
    bool Build(const std::string& text, int fogMode, ShaderErrorList& errors);
    void DeleteObjects(int fogMode);
    void DiscoverUniforms(int fogMode);

    unsigned m_VertexShaders[4] = {};
    unsigned m_FragmentShaders[4] = {};
    int m_FogColorLocation[4] = {-1, -1, -1, -1};
    int m_FogParamsLocation[4] = {-1, -1, -1, -1};
    bool m_Failed[4] = {};
    GpuProgramParameters m_Params[4];
};
