#pragma once
// ArbGpuProgramGL: an ARB assembly program ("!!ARBvp1.0" or "!!ARBfp1.0", "3.0-" marking shader
// level 3.0 ones) with one variant per fog mode, built the first time the program is used under that
// mode by patching its text: a fragment program gains the fog option, a vertex program writes its
// position's z into the fog coordinate.

#include "Runtime/GfxDevice/GpuProgram.h"

#include <string>

class ArbGpuProgramGL : public GpuProgramWithSource
{
public:
    // type: kGpuProgramVertex or kGpuProgramFragment. Marks itself not supported when the device lacks
    // the kind or the text does not load.
    ArbGpuProgramGL(const std::string& source, GpuProgramType type);
    ~ArbGpuProgramGL() override;

    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}

    // The program name for the fog mode (0 to 3); the unfogged one when the variant cannot be made.
    unsigned GetProgramName(int fogMode);
    unsigned GetTarget() const;

private:
    // Loads text into a new program name; 0 (after logging when asked) when it does not compile.
    unsigned LoadProgram(const std::string& text, bool logErrors) const;

    bool m_Failed[4] = {};
};

// The text patched for the fog mode; false when it cannot be (the program then draws unfogged).
bool PatchARBFragmentProgramFog(std::string& text, int fogMode);
bool PatchARBVertexProgramFog(std::string& text);
