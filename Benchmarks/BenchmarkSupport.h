#pragma once
// Shared by the frame benchmarks: the process's processor time (every thread, the OpenGL driver's
// included), the managers a camera frame needs and the player's built-in shaders loaded from the
// Resources folder into a test environment's shader table.
#include "BenchmarkGLDevice.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

inline double ProcessSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The shader of Resources/<file>, known to the environment as `name`; null when the file is missing.
inline Shader* LoadBuiltinBenchmarkShader(ShaderTestEnvironment& environment, const char* file,
                                          const char* name)
{
    std::ifstream stream(std::string(ENGINE_RESOURCES_FOLDER) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    if (text.str().empty())
        return nullptr;
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    shader->SetScript(text.str());
    shader->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    environment.GetMapper().AddShader(shader, EngineString(name));
    return shader;
}

// Made once a scene, after the OpenGL device: shaders found by name, the render manager on the benchmark
// window, quality settings whose current level the scene sets, the render texture pool.
struct BenchmarkFrameManagers
{
    BenchmarkFrameManagers()
    {
        environment = new ShaderTestEnvironment();
        renderManager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
        quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        quality->Reset();
        Use();
        renderManager->SetWindowRect(Rectf(0, 0, kBenchmarkWindowWidth, kBenchmarkWindowHeight));
        if (GetRenderTexturePoolPtr() == nullptr)
            InitializeRenderTexturePool();
        SetTextureRefResolver(ResolveTextureInstanceID);
    }

    QualitySetting& Level() { return quality->GetLevels()[size_t(quality->GetCurrentIndex())]; }

    // Other benchmarks of the run put managers of their own in the context and make devices of their
    // own current (or none).
    void Use()
    {
        SetGfxDevice(GetBenchmarkGLDevice());
        SetManagerPtrInContext(ManagerContext::kRenderManager, renderManager);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, &environment->GetMapper());
    }

    ShaderTestEnvironment* environment = nullptr;
    RenderManager* renderManager = nullptr;
    QualitySettings* quality = nullptr;
};
