/*
 * Draws a terrain's detail patches around a camera, keeping one cached mesh per patch and render
 * mode. Render finds the patches in range, has DetailDatabase build the missing meshes, culls them
 * by distance and frustum, and queues the visible ones with per-mode shader values. The render
 * counter ties these steps together: visited entries are stamped with it, and entries with an
 * older stamp are destroyed at the end. Meshes are relative to the terrain's corner, so the
 * terrain's position is added for drawing and frustum tests.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kDetailMaterialHideFlags = 13;
// Each mode's shader, and what goes undrawn without it.
const char* const kDetailShaders[kDetailRenderModeCount][2] = {
    {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "terrains draw no grass billboards"},
    {"Hidden/TerrainEngine/Details/Vertexlit", "terrains draw no detail meshes"},
    {"Hidden/TerrainEngine/Details/WavingDoublePass", "terrains draw no waving grass meshes"},
};

// A patch coordinate kept well inside the int range: a camera far away, a huge view distance or a terrain
// without size would overflow the conversion (not a number counts as 0).
float InPatchRange(float value)
{
    // A NaN is the one value unequal to itself, and clamp would let it through. A terrain of size
    // 0 gives infinity or NaN here. With the limit at a million, adding or subtracting two results
    // still fits an int.
    return value == value ? std::clamp(value, -1.0e6f, 1.0e6f) : 0.0f;
}

int FloorToInt(float value)
{
    // Plain conversion cuts towards zero, which would put -0.5 in patch 0; here it becomes
    // int(-1.49999994) = -1.
    return value >= 0.0f ? int(value) : int(value - 0.99999994f);
}
} // namespace

DetailRenderer::DetailRenderer(PPtr<TerrainData> terrain, const Vector3f& position, int lightmapIndex)
    : m_Database(terrain), m_LightmapIndex(UInt8(lightmapIndex)), m_Position(position)
{
    static const FastPropertyName kCutoff = MakeFastPropertyName("_Cutoff");
    // A shader the player does not have leaves its mode undrawn.
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        if (Shader* shader = FindBuiltinShader(kDetailShaders[mode][0], kDetailShaders[mode][1]))
        {
            // Owned by this renderer and destroyed in Dispose. A mode without a shader keeps a
            // null material, which Render checks for.
            m_Materials[mode] = Material::CreateMaterial(shader, kDetailMaterialHideFlags);
            m_Materials[mode]->SetFloat(kCutoff, 0.375f);
        }
}

DetailRenderer::~DetailRenderer()
{
    Dispose();
}

// Can be run again without harm: the material pointers are nulled and the caches end up empty, so
// the destructor may follow an explicit call.
void DetailRenderer::Dispose()
{
    for (Material*& material : m_Materials)
    {
        if (material != nullptr)
            DestroyObjectHighLevel(material);
        material = nullptr;
    }
    ReloadAllDetails();
}

// The cache holds plain pointers, so the mesh has to be destroyed before its entry goes. The
// iterator is invalid afterwards; loops must step past it first.
void DetailRenderer::Erase(DetailPatchCache& cache, DetailPatchCache::iterator at)
{
    if (at->second.mesh != nullptr)
        DestroyObjectHighLevel(at->second.mesh);
    cache.erase(at);
}

void DetailRenderer::ReloadAllDetails()
{
    for (auto& cache : m_PatchCaches)
        while (!cache.empty())
            Erase(cache, cache.begin());
}

// Drops the cached meshes of changed patches and builds nothing itself; the next Render that
// reaches such a patch makes a new one through GetOrCreatePatch.
void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* terrain = m_Database.Get();
    if (terrain == nullptr)
        return;
    const DetailDatabase& details = terrain->GetDetailDatabase();
    const int patches = details.GetPatchCount();
    for (auto& cache : m_PatchCaches)
        for (auto entry = cache.begin(); entry != cache.end();)
        {
            const int x = entry->second.x;
            // The order of these tests matters: IsPatchDirty is asked only once the grid is known
            // to be valid and the coordinates lie inside it.
            const int y = entry->second.y;
            // Entries of a grid since resized or broken name no patch: they go too.
            const bool gone = !details.HasValidGrid() || x >= patches || y >= patches || details.IsPatchDirty(x, y);
            // The postfix increment moves the loop's iterator on before Erase removes the entry it
            // pointed to.
            if (gone)
                Erase(cache, entry++);
            else
                ++entry;
        }
}

// Finds or builds the entry and stamps it as used in this frame. Density and terrain size count
// only at the moment of building; a cached mesh keeps the values it was made with until it is
// dropped.
DetailPatchCacheEntry& DetailRenderer::GetOrCreatePatch(DetailDatabase& details, int x, int y, int renderMode,
                                                        float density)
{
    DetailPatchCacheEntry& entry = m_PatchCaches[renderMode][details.GetPatchCount() * y + x];
    if (!entry.initialized)
    {
        entry.mesh = details.BuildMesh(x, y, m_TerrainSize, renderMode, density);
        // A patch with nothing in this mode is remembered as empty, so BuildMesh is not tried
        // again on every frame while it stays in range.
        entry.empty = entry.mesh == nullptr;
        entry.x = x;
        entry.y = y;
        entry.initialized = true;
    }
    entry.lastUsed = m_RenderCounter;
    return entry;
}

// Prepares the shader values one mode's patches share in this frame. The camera position is
// relative to the terrain, like the mesh vertices it is compared with.
void DetailRenderer::FillPropertyBlock(int renderMode, const DetailDatabase& details, const Vector3f& localCamera,
                                       float viewDistance, const Vector3f& right, const Vector3f& up)
{
    static const FastPropertyName kMaxDistanceSqr = MakeFastPropertyName("_maxDistanceSqr");
    static const FastPropertyName kCameraPosition = MakeFastPropertyName("_CameraPosition");
    static const FastPropertyName kWaveAndDistance = MakeFastPropertyName("_WaveAndDistance");
    static const FastPropertyName kWavingTint = MakeFastPropertyName("_WavingTint");
    static const FastPropertyName kCameraRight = MakeFastPropertyName("_CameraRight");
    static const FastPropertyName kCameraUp = MakeFastPropertyName("_CameraUp");
    const float distanceSqr = viewDistance * viewDistance;
    const ColorRGBAf& tint = details.GetWavingGrassTint();
    // Meshes lit with their own normals do not wave.
    const float amount = renderMode == kDetailVertexLit ? 0.0f : details.GetWavingGrassAmount() * 6.0f;
    // The fourth component carries the inverse squared distance: a view distance of 80 gives
    // 1/6400, or 0.00015625.
    const float cameraPosition[4] = {localCamera.x, localCamera.y, localCamera.z, 1.0f / distanceSqr};
    const float wave[4] = {m_WavingTime, details.GetWavingGrassSpeed() * 0.4f, amount, distanceSqr};
    const float tintValues[4] = {tint.r, tint.g, tint.b, tint.a};
    const float rightValues[4] = {right.x, right.y, right.z, 0.0f};
    const float upValues[4] = {up.x, up.y, up.z, 0.0f};
    MaterialPropertyBlock& block = m_PropertyBlocks[renderMode];
    // The block is kept between frames, so last frame's values are cleared before the new ones are
    // added.
    block.Clear();
    block.AddFloat(kMaxDistanceSqr, distanceSqr);
    block.AddVector(kCameraPosition, cameraPosition);
    block.AddVector(kWaveAndDistance, wave);
    block.AddVector(kWavingTint, tintValues);
    block.AddVector(kCameraRight, rightValues);
    block.AddVector(kCameraUp, upValues);
}

void DetailRenderer::Render(Camera& camera, float viewDistance, int layer, float detailDensity)
{
    TerrainData* terrain = m_Database.Get();
    if (terrain == nullptr)
        return;
    const float density = std::clamp(detailDensity, 0.0f, 1.0f);
    DetailDatabase& details = terrain->GetDetailDatabase();
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play the step is 0, so the grass holds still.
    const float frameTime = IsWorldPlaying() && time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Summed step by step, so a change of strength alters the pace from now on without making the
    // grass jump.
    m_WavingTime += frameTime * details.GetWavingGrassStrength() * 0.05f;
    // Must advance before any patch is visited, since the stamps, the draw loop and the purge
    // compare against it.
    ++m_RenderCounter;
    // GetOrCreatePatch passes this size to BuildMesh, so it is set before the patch loop.
    m_TerrainSize = terrain->GetHeightmap().GetSize();
    const int patches = details.GetPatchCount();
    // A loaded grid that disagrees with its sizes has nothing to draw.
    if (patches == 0 || !details.HasValidGrid())
        return;

    // Has to come before meshes are built, as they copy the prototypes' atlas coordinates, and
    // before the atlas is read below.
    details.RefreshPrototypesIfDirty();
    static const FastPropertyName kMainTex = MakeFastPropertyName("_MainTex");
    const TextureRef atlas = TextureRef::FromInstanceID(
        details.GetAtlasTexture() != nullptr ? details.GetAtlasTexture()->GetInstanceID() : 0);
    for (Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(kMainTex))
            material->SetTexture(kMainTex, atlas);

    const Transform& view = camera.GetGameObject().GetComponent<Transform>();
    const Vector3f local = view.GetPosition() - m_Position;
    // Rounds to the nearest patch border. With 10 patches over 1000 units, a camera at 250 gives
    // int(2.5 + 0.5) = 3. A view distance of 80 gives a half range of ceil(0.8) + 1 = 2, so
    // columns 1 to 5 are visited; the extra 1 makes up for the rounding.
    const int centreX = FloorToInt(InPatchRange(local.x * float(patches) / m_TerrainSize.x + 0.5f));
    const int centreZ = FloorToInt(InPatchRange(local.z * float(patches) / m_TerrainSize.z + 0.5f));
    const int halfX = int(InPatchRange(std::ceil(viewDistance * float(patches) / m_TerrainSize.x) + 1.0f));
    const int halfZ = int(InPatchRange(std::ceil(viewDistance * float(patches) / m_TerrainSize.z) + 1.0f));
    const int last = patches - 1;
    // A camera far off the terrain still gets the nearest edge column, whose patches then fail the
    // distance test. The bounds need last to be at least 0, which the early return for an empty
    // grid ensures.
    const int firstColumn = std::clamp(centreX - halfX, 0, last);
    const int lastColumn = std::clamp(centreX + halfX, 0, last);
    const int firstRow = std::clamp(centreZ - halfZ, 0, last);
    const int lastRow = std::clamp(centreZ + halfZ, 0, last);

    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    const bool billboards = m_Materials[kDetailBillboardWaving] != nullptr &&
                            m_Materials[kDetailBillboardWaving]->GetShader() != nullptr &&
                            m_Materials[kDetailBillboardWaving]->GetShader()->IsSupported();
    const float distanceSqr = viewDistance * viewDistance;
    for (int z = firstRow; z <= lastRow; ++z)
        for (int x = firstColumn; x <= lastColumn; ++x)
        {
            // Skipped patches are not stamped, so meshes cached for a patch that has since become
            // empty go in the purge.
            if (details.IsPatchEmpty(x, z))
                continue;
            // Starting at 1 leaves out billboards when their shader is missing or unsupported,
            // which relies on their mode being number 0.
            for (int mode = billboards ? 0 : 1; mode < kDetailRenderModeCount; ++mode)
            {
                DetailPatchCacheEntry& entry = GetOrCreatePatch(details, x, z, mode, density);
                // Cleared first because the entry may still hold last frame's answer and both
                // tests below can leave early.
                entry.visible = false;
                if (entry.empty)
                    continue;
                const AABB& bounds = entry.mesh->GetBounds();
                // Camera and bounds are both relative to the terrain here, so nothing needs
                // moving; the frustum planes are in world space, hence the shifted box below.
                if (SqrDistancePointAABB(local, bounds) > distanceSqr)
                    continue;
                entry.visible = IntersectAABBFrustumFull(AABB(bounds.GetCenter() + m_Position, bounds.GetExtent()), planes);
            }
        }

    // Billboards turn about the camera's own up, flattened so they stand upright on screen.
    Vector3f upInView = view.InverseTransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
    // Removes the part of world up that points along the view. For a camera tilted 45 degrees, (0,
    // 0.707, z) becomes (0, 0.707, 0) and normalizes to the camera's up. Looking straight down
    // leaves almost no length, which is why SafeNormalize is used.
    upInView.z = 0.0f;
    const Vector3f up = SafeNormalize(view.TransformDirection(upInView));
    const Vector3f back = view.TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    // For an unrotated camera, back (0, 0, -1) crossed with up (0, 1, 0) gives (1, 0, 0); swapping
    // the operands would mirror the quads.
    const Vector3f right = SafeNormalize(Cross(back, up));

    Matrix4x4f matrix;
    // Translation alone, as scale and rotation are already baked into the vertices.
    matrix.SetTranslate(m_Position);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        FillPropertyBlock(mode, details, local, viewDistance, right, up);
        for (const auto& [key, entry] : m_PatchCaches[mode])
        {
            // An entry this frame did not visit left the range: its mesh goes in the purge below.
            if (!entry.visible || entry.lastUsed != m_RenderCounter || m_Materials[mode] == nullptr)
                continue;
            auto* renderer =
                new MeshIntermediateRenderer(matrix, entry.mesh, m_Materials[mode], layer, false, true, 0);
            if (renderer == nullptr)
                continue;
            renderer->SetPropertyBlock(m_PropertyBlocks[mode]);
            renderer->SetLightmapIndex(m_LightmapIndex);
            AddIntermediateRenderer(renderer, &camera);
        }
    }

    // Patches this frame did not visit left the range.
    for (auto& cache : m_PatchCaches)
        for (auto entry = cache.begin(); entry != cache.end();)
        {
            // Runs after queuing and spares entries with the current stamp, so no mesh handed to a
            // renderer above is destroyed here. A patch that comes back into range is rebuilt with
            // the same plants, thanks to the seeding per cell.
            if (entry->second.lastUsed < m_RenderCounter)
                Erase(cache, entry++);
            else
                ++entry;
        }
}
