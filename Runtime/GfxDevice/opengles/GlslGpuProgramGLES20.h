#pragma once
// GlslGpuProgramGLES20: a GLSL ES program from a shader's "!!GLES" text, one text holding both stages. The
// base program (variant 0) is built at construction; one further variant per fog mode (1 linear, 2
// exponential, 3 exponential squared) is built from the fog-patched texts on first use and never retried
// once it failed. Each variant has its own uniforms as its own parameter set.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <string>

class ChannelAssigns;
struct GfxFogParams;

// Registers the program's active uniforms as parameters: engine names for the GLSL built-ins the
// programs declare themselves, arrays as one parameter per element (at most 99), and, when asked, each
// sampler on the next texture unit (programs whose samplers have fixed units leave them out).
void FillGlslParameters(unsigned program, GpuProgramParameters& params, bool registerSamplers = true);

// Sends the prepared values of the value parameters (laid out as GpuProgramParameters' value buffer) to the
// program in use; returns where the texture records begin.
const UInt8* UploadGLES20Values(const GpuProgramParameters& params, const UInt8* buffer);

// Sends a vector parameter of 1 to 4 columns to the program in use.
void SetGLES20VectorUniform(int location, int columns, const float* values);

class GlslGpuProgramGLES20 : public GpuProgramWithSource
{
public:
    // The attributes the base program reads are bound in channels. The program is not supported when the
    // base cannot be built or has more samplers than the device has texture units.
    GlslGpuProgramGLES20(const std::string& text, ChannelAssigns& channels);
    ~GlslGpuProgramGLES20() override;

    // The variant to draw with for the fog mode, built on first use: 0 for no fog, a mode whose variant
    // failed, or a program without a base.
    int GetFogVariant(int fogMode);
    unsigned GetProgramName(int variant) const { return m_Handles[variant]; }
    // The variant's parameter set, made ready: the layout of the values SetShaders prepares for it.
    GpuProgramParameters& GetReadyParams(int variant);

    // Uploads the values prepared for params (the bound variant's set) to the program in use: vectors and
    // matrices to their uniforms, each texture to the next unit from 0.
    void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) override;
    // The fog colour and parameters of a fog variant in use (nothing for variant 0).
    void ApplyFog(int variant, const GfxFogParams& fog) const;

private:
    void DeleteVariant(int variant);

    unsigned m_VertexShaders[4] = {};
    unsigned m_FragmentShaders[4] = {};
    int m_FogColorLocation[4] = {-1, -1, -1, -1};
    int m_FogParamsLocation[4] = {-1, -1, -1, -1};
    bool m_Failed[4] = {};
    GpuProgramParameters m_Params[4];
};
