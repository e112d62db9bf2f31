#pragma once
// GlslGpuProgramGL: a GLSL program whose one text holds both stages (compiled once with VERTEX and
// once with FRAGMENT defined), with one variant per fog mode built on first use from the fog-patched
// text, the uniforms it declares as its parameters and the vertex attributes it reads as its channels.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <string>

class ChannelAssigns;
struct GfxFogParams;

// Sets the vector uniform at location of a GLSL value parameter with that many columns (1 to 4) from
// four floats, on the program in use.
void SetGLSLVectorUniform(int location, int columns, const float values[4]);

class GlslGpuProgramGL : public GpuProgramWithSource
{
public:
    // Compile and link errors go to errors; the program is then not supported. The attributes the
    // program reads are bound in channels (when given).
    GlslGpuProgramGL(const std::string& text, ShaderErrorList& errors, ChannelAssigns* channels = nullptr);
    ~GlslGpuProgramGL() override;

    // Uploads the values of params (laid out as the value buffer of GpuProgramParameters) to the bound
    // program: vectors and matrices to their uniforms, each texture to the next unit from 0.
    void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) override;

    // The program object for the fog mode; the unfogged one when the variant cannot be made.
    unsigned GetProgramName(int fogMode);
    // Sets the fog uniforms of the bound variant of the mode (nothing for mode 0 or a failed variant).
    void ApplyFog(int fogMode, const GfxFogParams& fog) const;
    const GpuProgramParameters& GetParams(int fogMode) const { return m_Params[fogMode]; }
    // The set of the program object GetProgramName binds for the mode (mode 0's when the variant is
    // missing), made ready: the order its value buffer is laid out in.
    GpuProgramParameters& GetReadyParams(int fogMode);

private:
    // Compiles and links text into the mode's objects; false (objects deleted) on failure.
    bool Build(const std::string& text, int fogMode, ShaderErrorList& errors);
    void DeleteObjects(int fogMode);
    void DiscoverUniforms(int fogMode);
    void DiscoverAttributes(ChannelAssigns& channels) const;

    unsigned m_VertexShaders[4] = {};
    unsigned m_FragmentShaders[4] = {};
    int m_FogColorLocation[4] = {-1, -1, -1, -1};
    int m_FogParamsLocation[4] = {-1, -1, -1, -1};
    bool m_Failed[4] = {};
    GpuProgramParameters m_Params[4];
};
