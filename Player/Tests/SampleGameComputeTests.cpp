// The sample game's "Doubler" compute shader as its build writes it, loaded on a device of the Direct3D 11
// kind, the one that runs kernels: its kernel (the container the build writes) is created; cut short, it
// is refused with an error naming the shader and the kernel, and no program is made of it.

#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
int CreatedPrograms(const RecordingGfxDevice& device)
{
    const std::vector<std::string> log = device.GetLog();
    return int(std::count_if(log.begin(), log.end(),
                             [](const std::string& line)
                             { return line.rfind("CreateComputeProgram", 0) == 0; }));
}
} // namespace

SAMPLE_GAME_TEST(SampleGameCompute, TheDoublersKernelIsCreatedOnDirect3D11AndRefusedByNameWhenCut)
{
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(ClassID(ComputeShader), &shaders);
    ASSERT_EQ(1u, shaders.size());
    ComputeShader& doubler = *static_cast<ComputeShader*>(shaders[0]);
    ASSERT_STREQ("Doubler", doubler.GetName());
    ASSERT_EQ(1u, doubler.GetKernels().size());

    GfxDevice& player = GetGfxDevice();
    RecordingGfxDevice d3d11(kGfxRendererD3D11);
    SetGfxDevice(&d3d11);
    {
        LogCatcher log;
        doubler.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(std::vector<std::string>(), log.All());
        EXPECT_EQ(1, CreatedPrograms(d3d11));

        doubler.GetKernels()[0].code.resize(100);
        doubler.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(
            std::vector<std::string>(
                {"Compute shader 'Doubler': kernel 'CSMain' is no valid compiled kernel; it is not created"}),
            log.All());
        EXPECT_EQ(1, CreatedPrograms(d3d11));
    }
    // The refused kernel left the shader nothing of the recording device's to give back at shutdown.
    SetGfxDevice(&player);
}
