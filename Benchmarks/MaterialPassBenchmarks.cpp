// Cost of Material::SetPass for a programmed pass (a dozen properties, two material textures and a global
// one) through the threaded device client: the pass applied in full every time (values prepared on the
// main thread and sent to the worker) against the replay of its recording (a display-list call with its
// patched global values and global texture).
// Each iteration applies a batch of passes and waits for the worker (FinishRendering); items per second
// are pass applications.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <benchmark/benchmark.h>

namespace
{
const int kPassesPerBatch = 1000;

const char* const kBenchmarkShader = R"(Shader "Benchmark/Programmed" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
        _SpecColor ("Specular", Color) = (0.5, 0.5, 0.5, 1)
        _Emission ("Emission", Color) = (0, 0, 0, 0)
        _Shininess ("Shininess", Range (0.01, 1)) = 0.5
        _Cutoff ("Cutoff", Range (0, 1)) = 0.5
        _Parallax ("Parallax", Float) = 0.02
        _MainTex ("Base", 2D) = "white" {}
        _BumpMap ("Normals", 2D) = "bump" {}
    }
    SubShader { Pass {
        Program "vp" { SubProgram "opengl " {
            Vector 0 [_Color]
            Vector 1 [_SpecColor]
            Vector 2 [_Emission]
            Vector 3 [_MainTex_ST]
            Vector 4 [_BumpMap_ST]
            Vector 5 [_WorldSpaceCameraPos]
            Vector 6 [_WorldSpaceLightPos0]
            Float 7 [_Shininess]
            Float 8 [_Cutoff]
            Float 9 [_Parallax]
            Vector 10 [_GlobalWind]
            Matrix 11 [_Object2Light] 4
            SetTexture 0 [_MainTex] 2D
            SetTexture 1 [_BumpMap] 2D
            SetTexture 2 [_GlobalNoise] 2D
            "!!ARBvp1.0 benchmark"
        } }
        Program "fp" { SubProgram "opengl " { "!!ARBfp1.0 benchmark" } }
    } }
})";

class NoOpGpuProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}
};

// The null device standing in for an OpenGL device: it makes programs (that do nothing) from OpenGL texts.
class ProgrammableNullDevice : public NullGfxDevice
{
public:
    ProgrammableNullDevice() { m_Renderer = kGfxRendererOpenGL; }
    GpuProgram* CreateGpuProgram(ShaderProgram*, const std::string&, ShaderErrorList&) override
    {
        return new NoOpGpuProgram();
    }
    void DestroySubProgram(GpuProgram* program) override { delete program; }
    // The error shader's fixed-function stage is taken too.
    bool IsCombineModeSupported(unsigned int) override { return true; }
};

void RunPasses(benchmark::State& state, bool mayCache)
{
    InitializeEngineForTests();
    ProgrammableNullDevice* device = ENGINE_NEW(ProgrammableNullDevice, kMemGfxThread)();
    GfxDeviceClient* client = CreateClientGfxDeviceForRealDevice(device, kGfxRendererOpenGL, true);
    SetGfxDevice(client);
    {
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript(kBenchmarkShader);
        Material* material = Material::CreateMaterial(shader, 0);
        ShaderPropertySheet& sheet = const_cast<ShaderPropertySheet&>(material->GetProperties());
        sheet.GetTexEnv(MakeFastPropertyName("_MainTex"))->SetTexture(11, kTexDim2D, nullptr, nullptr);
        sheet.GetTexEnv(MakeFastPropertyName("_BumpMap"))->SetTexture(12, kTexDim2D, nullptr, nullptr);
        GetGlobalProperties().GetOrCreateTexEnv(MakeFastPropertyName("_GlobalNoise")).texEnv->SetTexture(
            13, kTexDim2D, nullptr, nullptr);
        float wind[4] = {1, 0, 0, 0};
        for (auto _ : state)
        {
            for (int i = 0; i < kPassesPerBatch; ++i)
            {
                wind[3] = float(i);
                GetGlobalProperties().SetVector(MakeFastPropertyName("_GlobalWind"), wind);
                material->SetPass(0, 0, mayCache);
            }
            client->FinishRendering();
        }
        state.SetItemsProcessed(state.iterations() * kPassesPerBatch);
        DestroyObjectHighLevel(material);
        DestroyObjectHighLevel(shader);
        if (Shader* defaultShader = GetDefaultShader())
            DestroyObjectHighLevel(defaultShader);
        CleanupShaders();
    }
    SetGfxDevice(nullptr);
    DeleteWithLabel(client, kMemGfxDevice);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

void BM_MaterialSetPassThreadedFull(benchmark::State& state)
{
    RunPasses(state, false);
}
BENCHMARK(BM_MaterialSetPassThreadedFull)->UseRealTime();

void BM_MaterialSetPassThreadedReplay(benchmark::State& state)
{
    RunPasses(state, true);
}
BENCHMARK(BM_MaterialSetPassThreadedReplay)->UseRealTime();
} // namespace
