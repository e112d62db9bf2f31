#pragma once
// ShaderProgram: a GPU program as the device makes, binds and feeds it: the device's program object,
// its parameter sets and the channel assignments it draws with. The passes above hold them in their
// keyword variants.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <string>
#include <vector>

class GpuProgram;
class ShaderErrorList;

// One GPU program with its parameter sets (one for all fog modes, or one per fog mode). The device may
// make no GPU program for a text (the null device never does): then the program is kept but nothing of
// it is ever run.
class ShaderProgram
{
public:
    ShaderProgram(const std::string& source, ShaderErrorList& errors);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // The set of fog mode 0.
    GpuProgramParameters& GetParams() { return m_Params[0]; }
    // The set a fog mode uses (a negative mode uses the first).
    GpuProgramParameters& GetParams(int fogMode);
    // false: one set serves all four fog modes; true: four sets, fog mode i using set i.
    void SetFogVariants(bool perFogMode);
    // Binds the GPU program with the values prepared for the set of that fog mode.
    void ApplyGpuProgram(int fogMode, const UInt8* buffer);
    ChannelAssigns& GetChannels() { return m_Channels; }
    // Whether a GPU program exists and runs on the device.
    bool IsSupported() const;

private:
    GpuProgram* m_GpuProgram = nullptr;
    std::vector<GpuProgramParameters> m_Params;
    int m_FogParams[kFogModeCount] = {0, 0, 0, 0}; // index into m_Params of each fog mode
    ChannelAssigns m_Channels;
};
