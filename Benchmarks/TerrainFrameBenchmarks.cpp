// Frames of a terrain of 1,025 x 1,025 heights seen by a camera flying over it, on the OpenGL device
// (llvmpipe, headless 64x64): the terrain renderer's three steps (patch selection by projected error,
// neighbour levels, patch meshes queued with their splat or base-map materials) then the camera's cull
// and render, against frames of the same heights drawn at full resolution in "Diffuse". Meshes hold
// 16-bit indices, so the full-resolution terrain is 8 x 8 meshes of 129 x 129 vertices (2,097,152
// triangles in all). One run: processor seconds per frame (every thread, the driver's included; each
// frame waits for the device) and the device's triangles per frame, averaged over the same camera path.

#include "BenchmarkSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
const int kTerrainSide = 1025;
const float kTerrainHeight = 200.0f;
const int kTilesPerSide = 8; // of the full-resolution meshes
const int kTerrainFrames = 30;
// The camera sees this layer only: renderers other benchmarks of the run leave behind stay out.
const int kTerrainLayer = 12;
const float kPixelError = 5.0f;
const float kBaseMapDistance = 1000.0f;

// Rolling hills with ridges, between 0 and 1.
float HillHeight(int x, int z)
{
    const float u = float(x), v = float(z);
    const float hills = 0.5f + 0.3f * std::sin(u * 0.011f) * std::cos(v * 0.013f);
    const float ridges = 0.15f * std::sin(u * 0.07f + v * 0.05f) * std::sin(v * 0.031f);
    return std::fmin(std::fmax(hills + ridges, 0.0f), 1.0f);
}

// A 4 x 4 splat texture of one colour.
Texture2D* MakeSplatTexture(ColorRGBA32 color)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
    std::vector<ColorRGBA32> pixels(16, color);
    texture->SetPixels32(0, pixels.data(), 16);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture;
}

struct TerrainScene
{
    TerrainScene()
    {
        if (GetBenchmarkGLDevice() == nullptr)
            return;
        managers = new BenchmarkFrameManagers();
        managers->Level().shadows = 0;
        LoadBuiltinBenchmarkShader(*managers->environment, "Normal-VertexLit.shader", "VertexLit");
        Shader* diffuse =
            LoadBuiltinBenchmarkShader(*managers->environment, "Normal-Diffuse.shader", "Diffuse");
        // The add pass first: the first pass names it as a dependency.
        if (diffuse == nullptr ||
            !LoadBuiltinBenchmarkShader(*managers->environment, "TerrainShaders/Splats/AddPass.shader",
                                        "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass") ||
            !LoadBuiltinBenchmarkShader(*managers->environment, "TerrainShaders/Splats/FirstPass.shader",
                                        "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"))
            return;

        data = Object::Produce<TerrainData>();
        Heightmap& heightmap = data->GetHeightmap();
        heightmap.SetResolution(kTerrainSide);
        std::vector<float> heights(size_t(kTerrainSide) * kTerrainSide);
        for (int z = 0; z < kTerrainSide; ++z)
            for (int x = 0; x < kTerrainSide; ++x)
                heights[size_t(z) * kTerrainSide + size_t(x)] = HillHeight(x, z);
        heightmap.SetHeights(0, 0, kTerrainSide, kTerrainSide, heights.data(), false);
        heightmap.SetSize(Vector3f(kTerrainSide - 1, kTerrainHeight, kTerrainSide - 1));
        SplatDatabase& splats = data->GetSplatDatabase();
        splats.SetAlphamapResolution(64);
        splats.SetBaseMapResolution(64);
        SplatPrototype grass, rock;
        grass.texture = MakeSplatTexture(ColorRGBA32(60, 140, 40, 255));
        rock.texture = MakeSplatTexture(ColorRGBA32(120, 110, 100, 255));
        splats.SetSplatPrototypes({grass, rock});
        terrain = new TerrainRenderer(data, Vector3f(0, 0, 0), -1);
        BuildFullResolutionTiles(heights, Material::CreateMaterial(diffuse, 0));

        Transform& eye = objects.Make("Camera");
        camera = static_cast<Camera*>(AddComponent(eye.GetGameObject(), ClassID(Camera)));
        camera->SetNear(1.0f);
        camera->SetFar(2000.0f);
        camera->SetCullingMask(1u << kTerrainLayer);
    }

    // The same heights as the terrain's samples, one vertex each, in tiles that share their edges.
    void BuildFullResolutionTiles(const std::vector<float>& heights, Material* material)
    {
        const int quads = (kTerrainSide - 1) / kTilesPerSide, side = quads + 1;
        std::vector<UInt32> indices;
        for (int z = 0; z < quads; ++z)
            for (int x = 0; x < quads; ++x)
            {
                const UInt32 corner = UInt32(z * side + x);
                indices.insert(indices.end(), {corner, corner + UInt32(side), corner + 1, corner + 1,
                                               corner + UInt32(side), corner + UInt32(side) + 1});
            }
        for (int tile = 0; tile < kTilesPerSide * kTilesPerSide; ++tile)
        {
            const int x0 = (tile % kTilesPerSide) * quads, z0 = (tile / kTilesPerSide) * quads;
            std::vector<Vector3f> positions, normals(size_t(side) * side, Vector3f(0, 1, 0));
            std::vector<Vector2f> uvs;
            for (int z = 0; z < side; ++z)
                for (int x = 0; x < side; ++x)
                {
                    const float height =
                        heights[size_t(z0 + z) * kTerrainSide + size_t(x0 + x)] * kTerrainHeight;
                    positions.push_back(Vector3f(float(x0 + x), height, float(z0 + z)));
                    uvs.push_back(Vector2f(float(x0 + x), float(z0 + z)) / float(kTerrainSide - 1));
                }
            Mesh* mesh = Object::Produce<Mesh>();
            mesh->SetVertices(positions.data(), UInt32(positions.size()));
            mesh->SetNormals(normals.data(), UInt32(normals.size()));
            mesh->SetUv(0, uvs.data(), UInt32(uvs.size()));
            mesh->SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles);
            MeshRenderer& renderer = MakeMeshRenderer(objects, mesh, material, Vector3f(0, 0, 0));
            renderer.GetGameObject().SetLayer(kTerrainLayer);
            fullResolution.push_back(&renderer);
        }
    }

    // Frame f of the path: a circle at 300 units around the middle, 60 units above the highest hills,
    // looking ahead along it and down.
    void MoveCamera(int frame)
    {
        const float angle = float(frame) * 0.05f;
        const float middle = float(kTerrainSide - 1) * 0.5f;
        Transform& eye = camera->GetGameObject().GetComponent<Transform>();
        eye.SetPosition(Vector3f(middle + 300.0f * std::cos(angle), kTerrainHeight + 60.0f,
                                 middle + 300.0f * std::sin(angle)));
        eye.SetLocalEulerAngles(Vector3f(25.0f, -angle * 180.0f / 3.14159265f, 0.0f));
    }

    void SetFullResolutionShown(bool shown)
    {
        for (MeshRenderer* renderer : fullResolution)
            renderer->SetEnabled(shown);
    }

    ScopedGameObjects objects;
    BenchmarkFrameManagers* managers = nullptr;
    Camera* camera = nullptr;
    TerrainData* data = nullptr;
    TerrainRenderer* terrain = nullptr;
    std::vector<MeshRenderer*> fullResolution;
};

// Built once and kept to the end of the process: the object model is gone by the time static
// destructors would run.
TerrainScene& GetTerrainScene()
{
    static TerrainScene* s_Scene = new TerrainScene();
    return *s_Scene;
}

// Processor seconds and device triangles per frame over the camera path.
struct TerrainFrameCost
{
    double seconds = 0.0;
    double triangles = 0.0;
};

TerrainFrameCost TimeTerrainFrames(TerrainScene& scene, bool patches)
{
    GfxDevice& device = GetGfxDevice();
    auto frame = [&](int f)
    {
        scene.MoveCamera(f);
        if (patches)
        {
            scene.terrain->RenderStep1(*scene.camera, 0, kPixelError, kBaseMapDistance);
            scene.terrain->RenderStep2();
            scene.terrain->RenderStep3(scene.camera, kTerrainLayer, false, nullptr);
        }
        scene.camera->Cull();
        scene.camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        device.FinishRendering();
    };
    scene.SetFullResolutionShown(!patches);
    UpdateAllRenderers();
    frame(0); // untimed: programs, buffers and the first patch meshes are made
    TerrainFrameCost cost;
    const double start = ProcessSeconds();
    for (int f = 1; f <= kTerrainFrames; ++f)
    {
        device.GetFrameStats().ResetFrame();
        device.GetFrameStats().active = true;
        frame(f);
        device.GetFrameStats().active = false;
        cost.triangles += device.GetFrameStats().triangleCount;
    }
    cost.seconds = (ProcessSeconds() - start) / kTerrainFrames;
    cost.triangles /= kTerrainFrames;
    return cost;
}

void BM_TerrainPatchesAgainstFullResolutionMesh(benchmark::State& state)
{
    TerrainScene& scene = GetTerrainScene();
    if (scene.terrain == nullptr)
    {
        state.SkipWithError("the OpenGL device or the built-in shaders are missing");
        return;
    }
    scene.managers->Use();
    TerrainFrameCost patches, mesh;
    for (auto _ : state)
    {
        patches = TimeTerrainFrames(scene, true);
        scene.terrain->ReleasePatchMeshes();
        mesh = TimeTerrainFrames(scene, false);
    }
    state.counters["patches_ms_per_frame"] = patches.seconds * 1e3;
    state.counters["patches_triangles_per_frame"] = patches.triangles;
    state.counters["mesh_ms_per_frame"] = mesh.seconds * 1e3;
    state.counters["mesh_triangles_per_frame"] = mesh.triangles;
}
BENCHMARK(BM_TerrainPatchesAgainstFullResolutionMesh)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
