/*
 * Keeps a terrain's patch tree in one flat array and turns it, camera by camera, into drawn
 * meshes. Step 1 walks down from the root setting patch states, and stores the camera values that
 * step 2 needs when it makes further leaves. Step 2 can change states in neighbouring terrains, so
 * these must have finished step 1 for the same camera, and step 3 must wait until step 2 is over
 * for them too. Step 3 compares state with previousState, the record of what the last step 3 left,
 * to decide which meshes to build, keep or free.
 */
#include "Runtime/Terrain/TerrainRenderer.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float kPi = 3.14159265358979f;
// The same-level neighbour of each direction: x - 1, x + 1, y + 1, y - 1.
const int kNeighborSteps[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
} // namespace

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> data, const Vector3f& position, int lightmapIndex)
    : m_Position(position), m_TerrainData(data), m_SplatMaterials(std::make_unique<SplatMaterials>(data)),
      m_LightmapIndex(lightmapIndex)
{
    // Runs in the body because it reads both m_TerrainData and m_Position, which the initialiser
    // list has set by then.
    BuildPatches();
}

TerrainRenderer::~TerrainRenderer()
{
    for (TerrainPatch& patch : m_Patches)
        DestroyPatchMesh(patch);
}

TerrainData* TerrainRenderer::GetTerrainData() const
{
    return m_TerrainData;
}

// Sets this side of the links only: each neighbour needs its own call to point back. The pointers
// are not owned, and null marks an open border. Steps 2 and 3 follow them, so they must be valid
// whenever those run.
void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                   TerrainRenderer* bottom)
{
    m_Neighbors[kLeft] = left;
    m_Neighbors[kTop] = top;
    m_Neighbors[kRight] = right;
    m_Neighbors[kBottom] = bottom;
}

// Sums the sizes of the finer levels, then adds the row-by-row place within the level. With
// m_Levels = 2 the levels hold 16, 4 and 1 patches, so (1, 0, 1) is 16 + 0 * 2 + 1 = 17 and the
// root is 20.
int TerrainRenderer::PatchIndex(int x, int y, int level) const
{
    int index = 0;
    for (int l = 0; l < level; ++l)
        index += PatchesPerSide(l) * PatchesPerSide(l);
    return index + y * PatchesPerSide(level) + x;
}

// Bit 0 of child picks the x half and bit 1 the y half: child 3 of (1, 0) at level 1 is (3, 1) at
// level 0. The patch must be above level 0, which has no children.
TerrainPatch& TerrainRenderer::Child(const TerrainPatch& patch, int child)
{
    return Patch(2 * patch.x + (child & 1), 2 * patch.y + (child >> 1), patch.level - 1);
}

// Without a usable heightmap the tree is a single root at level 0. Shrinking the array drops
// records without destroying their meshes, so ReloadAll releases meshes before it comes here.
void TerrainRenderer::BuildPatches()
{
    const TerrainData* data = m_TerrainData;
    const Heightmap* heightmap = data != nullptr ? &data->GetHeightmap() : nullptr;
    m_Levels = heightmap != nullptr && heightmap->HasGrid() ? heightmap->GetLevels() : 0;
    // The root is the last element, so its index plus one is the patch count: 20 + 1 = 21 for two
    // levels.
    m_Patches.resize(size_t(PatchIndex(0, 0, m_Levels) + 1));
    for (int level = 0; level <= m_Levels; ++level)
        for (int y = 0; y < PatchesPerSide(level); ++y)
            for (int x = 0; x < PatchesPerSide(level); ++x)
            {
                TerrainPatch& patch = Patch(x, y, level);
                patch.x = x;
                patch.y = y;
                patch.level = level;
            }
    // Both reloads look values up by each patch's coordinates, so they have to follow the loop
    // that assigns them.
    ReloadPrecomputedError();
    ReloadBounds();
}

const Heightmap* TerrainRenderer::GetMatchingHeightmap() const
{
    const TerrainData* data = m_TerrainData;
    if (data == nullptr || !data->GetHeightmap().HasGrid() || data->GetHeightmap().GetLevels() != m_Levels)
        return nullptr;
    return &data->GetHeightmap();
}

void TerrainRenderer::ReloadPrecomputedError()
{
    if (const Heightmap* heightmap = GetMatchingHeightmap())
        for (TerrainPatch& patch : m_Patches)
            patch.error = heightmap->GetPrecomputedError(patch.x, patch.y, patch.level);
}

void TerrainRenderer::ReloadBounds()
{
    if (const Heightmap* heightmap = GetMatchingHeightmap())
        for (TerrainPatch& patch : m_Patches)
        {
            patch.bounds = heightmap->GetPatchBounds(patch.x, patch.y, patch.level);
            // The heightmap's box is relative to the terrain. It is fetched afresh just before the
            // shift, so repeated reloads do not add the position twice.
            patch.bounds.m_Center += m_Position;
        }
}

void TerrainRenderer::ReloadAll()
{
    ReleasePatchMeshes();
    m_SplatMaterials = std::make_unique<SplatMaterials>(m_TerrainData);
    m_SplatPasses = nullptr;
    m_SplatPassCount = 0;
    m_BaseMapMaterial = nullptr;
    BuildPatches();
}

void TerrainRenderer::ReleasePatchMeshes()
{
    for (TerrainPatch& patch : m_Patches)
    {
        if (patch.state == kPatchLeaf)
            DestroyPatchMesh(patch);
        // Clearing previousState as well makes the next step 3 build a new mesh for a leaf instead
        // of updating one that is gone. Until step 1 runs again the root is undrawn and step 3
        // draws nothing.
        patch.state = patch.previousState = kPatchNotDrawn;
    }
}

void TerrainRenderer::Cleanup()
{
    ReleasePatchMeshes();
    m_SplatMaterials->Cleanup();
    // These cached pointers came from the splat materials just cleaned up; the next step 3 fetches
    // them again.
    m_SplatPasses = nullptr;
    m_SplatPassCount = 0;
    m_BaseMapMaterial = nullptr;
}

// ---- step 1: the leaves of each terrain by their projected error ----------------------------------------
void TerrainRenderer::RenderStep1(const Camera& camera, int maxLodLevel, float tau, float splitDistance)
{
    const float nearClip = camera.GetNear();
    const float pixelHeight = camera.GetPixelRect(true).height;
    // Reduces to pixelHeight / (2 * tau * tan(fov / 2)), the distance at which an error of one
    // unit covers tau pixels. With a 90 degree field of view, 1000 pixels and tau = 5 it is 1000 /
    // 10 = 100, so a patch with error 2 is split up to a distance of 200.
    const float errorScale =
        (nearClip / std::fabs(nearClip * std::tan(camera.GetFov() * 0.5f / 360.0f * 2.0f * kPi))) /
        (2.0f * tau / pixelHeight);
    SelectPatches(camera.GetGameObject().GetComponent<Transform>().GetPosition(), errorScale, maxLodLevel,
                  splitDistance);
}

void TerrainRenderer::SelectPatches(const Vector3f& cameraPosition, float errorScale, int maxLodLevel,
                                    float splitDistance)
{
    // The clamp guarantees that the walk down from the root meets this level and stops there.
    // Level 0 is the finest, so a larger value gives a coarser terrain.
    m_MaxLodLevel = std::clamp(maxLodLevel, 0, m_Levels);
    m_ErrorScale = errorScale;
    m_CameraPosition = cameraPosition;
    m_SqrSplitDistance = splitDistance * splitDistance;
    SelectLOD(Root());
}

// Also called by step 2, where it relies on the camera position and split distance that step 1
// stored in this same renderer. Clearing the descendants keeps the rule that nothing below a leaf
// is drawn.
void TerrainRenderer::MakeLeaf(TerrainPatch& patch)
{
    patch.state = kPatchLeaf;
    patch.near = SqrDistancePointAABB(m_CameraPosition, patch.bounds) < m_SqrSplitDistance;
    SetDescendantsState(patch, kPatchNotDrawn);
}

void TerrainRenderer::SelectLOD(TerrainPatch& patch)
{
    const float sqrDistance = SqrDistancePointAABB(m_CameraPosition, patch.bounds);
    const float projected = m_ErrorScale * patch.error;
    // A patch exactly at the distance of its scaled error is split: the leaf test is strict.
    if (projected * projected < sqrDistance || patch.level == m_MaxLodLevel)
    {
        MakeLeaf(patch);
        return;
    }
    patch.state = kPatchSplit;
    for (int child = 0; child < 4; ++child)
        SelectLOD(Child(patch, child));
}

// A child already in the wanted state is skipped with its whole subtree. That works for
// kPatchNotDrawn, the state passed here, because everything below an undrawn patch is undrawn too;
// it would not hold for the split state.
void TerrainRenderer::SetDescendantsState(TerrainPatch& patch, int state)
{
    if (patch.level == 0)
        return;
    for (int child = 0; child < 4; ++child)
    {
        TerrainPatch& c = Child(patch, child);
        if (c.state == state)
            continue;
        c.state = state;
        SetDescendantsState(c, state);
    }
}

// ---- neighbours across terrain borders ------------------------------------------------------------------
TerrainRenderer* TerrainRenderer::StepAcrossBorder(int& x, int& y, int n) const
{
    // Moves the coordinate to the facing edge of the neighbour: with n = 4, x = -1 becomes 3 in
    // the left terrain. One call moves one axis, x first, and a missing link falls through to the
    // next test.
    if (x == -1 && m_Neighbors[kLeft] != nullptr)
        return x = n - 1, m_Neighbors[kLeft];
    if (x == n && m_Neighbors[kRight] != nullptr)
        return x = 0, m_Neighbors[kRight];
    if (y == n && m_Neighbors[kTop] != nullptr)
        return y = 0, m_Neighbors[kTop];
    if (y == -1 && m_Neighbors[kBottom] != nullptr)
        return y = n - 1, m_Neighbors[kBottom];
    return nullptr;
}

const TerrainPatch* TerrainRenderer::GetPatch(int x, int y, int level) const
{
    if (level < 0)
        return nullptr;
    const TerrainRenderer* renderer = this;
    // Neighbouring terrains are expected to have as many levels as this one.
    while (renderer != nullptr && renderer->m_Levels >= level)
    {
        const int n = renderer->PatchesPerSide(level);
        if (x >= 0 && x < n && y >= 0 && y < n)
            return &renderer->m_Patches[size_t(renderer->PatchIndex(x, y, level))];
        renderer = renderer->StepAcrossBorder(x, y, n);
    }
    return nullptr;
}

// owner is set even when the result is null. x and y are copies, so stepping across a border does
// not affect the caller.
TerrainPatch* TerrainRenderer::GetPatchAndOwner(int x, int y, int level, TerrainRenderer*& owner)
{
    owner = this;
    if (level < 0 || level > m_Levels)
        return nullptr;
    if (TerrainRenderer* neighbor = StepAcrossBorder(x, y, PatchesPerSide(level)))
        owner = neighbor;
    // The neighbour may have a different number of levels, so the level and the range are checked
    // again against its own grid.
    if (level > owner->m_Levels)
        return nullptr;
    const int n = owner->PatchesPerSide(level);
    if (x < 0 || x >= n || y < 0 || y >= n)
        return nullptr;
    return &owner->Patch(x, y, level);
}

TerrainPatch* TerrainRenderer::GetNeighborPatch(const TerrainPatch& patch, int direction, TerrainRenderer*& owner)
{
    return GetPatchAndOwner(patch.x + kNeighborSteps[direction][0], patch.y + kNeighborSteps[direction][1],
                            patch.level, owner);
}

// ---- step 2: no leaf next to one two levels coarser -------------------------------------------------------
void TerrainRenderer::RenderStep2()
{
    EnforceNeighborLevels(Root());
}

// Only leaves are checked, each against coarser neighbours; a finer neighbour does its own check
// when its turn comes. Leaves made by ForceSplit are checked there, so it does not matter whether
// this walk has already passed them.
void TerrainRenderer::EnforceNeighborLevels(TerrainPatch& patch)
{
    if (patch.state == kPatchSplit)
    {
        for (int child = 0; child < 4; ++child)
            EnforceNeighborLevels(Child(patch, child));
        return;
    }
    if (patch.state != kPatchLeaf)
        return;
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* owner = nullptr;
        TerrainPatch* neighbor = GetNeighborPatch(patch, direction, owner);
        // A split or leaf neighbour means the other side is at least as fine. An undrawn one is
        // covered by some coarser leaf, unless it is an undrawn root, which has no parent to look
        // at.
        if (neighbor == nullptr || neighbor->state != kPatchNotDrawn || neighbor->level == owner->m_Levels)
            continue;
        TerrainPatch& parent = owner->Patch(neighbor->x / 2, neighbor->y / 2, neighbor->level + 1);
        // If the parent is the leaf, the difference is one level, which the edge mask handles. If
        // it is undrawn too, the covering leaf is at least two levels coarser and has to be broken
        // up.
        if (parent.state == kPatchNotDrawn)
            owner->ForceSplit(parent);
    }
}

// Turns the given patch into a leaf by splitting its parent, first recursing upwards until a leaf
// is found. For an undrawn level 1 patch under a level 3 leaf, the level 3 leaf is split into
// level 2 leaves, then the level 2 parent into level 1 leaves.
void TerrainRenderer::ForceSplit(TerrainPatch& patch)
{
    // A root left undrawn (a neighbour no step 1 visited) has no parent to split.
    if (patch.level >= m_Levels)
        return;
    TerrainPatch& parent = Patch(patch.x / 2, patch.y / 2, patch.level + 1);
    if (parent.state == kPatchNotDrawn)
        ForceSplit(parent);
    // Still undrawn here means the recursion ended at an undrawn root; already split means there
    // is nothing left to do.
    if (parent.state != kPatchLeaf)
        return;
    for (int child = 0; child < 4; ++child)
        MakeLeaf(Child(parent, child));
    // The new, finer leaves may now be two levels away from another coarse leaf, so the split can
    // spread further. This waits until all four are leaves so that siblings see each other's new
    // state.
    for (int child = 0; child < 4; ++child)
        EnforceNeighborLevels(Child(parent, child));
    parent.state = kPatchSplit;
}

// A coarser leaf on the x + 1 side alone clears bit 1 and gives 1 + 4 + 8 = 13; with no coarser
// neighbour the mask is 15. States must be final, so this belongs after step 2.
int TerrainRenderer::GetEdgeMask(const TerrainPatch& patch) const
{
    int mask = 0;
    for (int direction = 0; direction < 4; ++direction)
    {
        const TerrainPatch* neighbor =
            GetPatch(patch.x + kNeighborSteps[direction][0], patch.y + kNeighborSteps[direction][1], patch.level);
        if (neighbor == nullptr || neighbor->state != kPatchNotDrawn)
            mask |= 1 << direction;
    }
    return mask;
}

// ---- step 3: the leaves' meshes made, kept or freed, and drawn -------------------------------------------
void TerrainRenderer::RenderStep3(Camera* camera, int layer, bool castShadows, Material* templateMaterial)
{
    m_Camera = camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    // Only the address of the array is kept, so ReloadAll and Cleanup reset it along with the
    // materials it belongs to.
    m_SplatPasses = &m_SplatMaterials->GetMaterials(templateMaterial, m_SplatPassCount);
    m_BaseMapMaterial = m_SplatMaterials->GetSplatBaseMaterial(templateMaterial);
    if (const Heightmap* heightmap = GetMatchingHeightmap())
        UpdatePatches(Root(), *heightmap);
}

// Works on the change from previousState to state. A leaf that becomes split loses its mesh before
// its children build theirs; a split patch that becomes a leaf builds its own and then releases
// the old subtree.
void TerrainRenderer::UpdatePatches(TerrainPatch& patch, const Heightmap& heightmap)
{
    if (patch.state == kPatchLeaf)
    {
        const int edgeMask = GetEdgeMask(patch);
        if (patch.previousState != kPatchLeaf)
            CreatePatchMesh(patch, edgeMask, heightmap);
        else
        {
            // Heights changed with the error postponed: the kept mesh follows them every frame.
            if (patch.error == std::numeric_limits<float>::infinity())
                heightmap.UpdatePatchMesh(*patch.mesh, patch.x, patch.y, patch.level, this);
            // A changed neighbour level alters only the triangles along the edges, so the indices
            // are rewritten and the vertices stay.
            if (edgeMask != patch.edgeMask)
            {
                Heightmap::UpdatePatchIndices(*patch.mesh, edgeMask);
                patch.edgeMask = edgeMask;
            }
        }
        DrawPatch(patch);
        if (patch.previousState == kPatchSplit)
            for (int child = 0; child < 4; ++child)
                ReleasePatch(Child(patch, child));
    }
    else if (patch.state == kPatchSplit)
    {
        if (patch.previousState == kPatchLeaf)
            DestroyPatchMesh(patch);
        for (int child = 0; child < 4; ++child)
            UpdatePatches(Child(patch, child), heightmap);
    }
    else if (patch.previousState == kPatchSplit)
    {
        for (int child = 0; child < 4; ++child)
            ReleasePatch(Child(patch, child));
    }
    else if (patch.previousState == kPatchLeaf)
        DestroyPatchMesh(patch);
    // Must come last: the branches above still need to know what the previous step 3 left.
    patch.previousState = patch.state;
}

void TerrainRenderer::CreatePatchMesh(TerrainPatch& patch, int edgeMask, const Heightmap& heightmap)
{
    DestroyPatchMesh(patch);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(Object::kDontSave);
    heightmap.UpdatePatchMesh(*mesh, patch.x, patch.y, patch.level, this);
    Heightmap::UpdatePatchIndices(*mesh, edgeMask);
    // These bounds stay relative to the terrain, unlike patch.bounds, because DrawPatch supplies
    // the position through its matrix.
    mesh->SetBounds(heightmap.GetPatchBounds(patch.x, patch.y, patch.level));
    patch.mesh = mesh;
    patch.edgeMask = edgeMask;
}

void TerrainRenderer::DestroyPatchMesh(TerrainPatch& patch)
{
    if (patch.mesh != nullptr)
        DestroyObjectHighLevel(patch.mesh);
    patch.mesh = nullptr;
}

// Goes by previousState, since state already describes the new selection, in which these patches
// are undrawn. It follows old splits down to the old leaves that hold the meshes.
void TerrainRenderer::ReleasePatch(TerrainPatch& patch)
{
    if (patch.previousState == kPatchLeaf)
        DestroyPatchMesh(patch);
    else if (patch.previousState == kPatchSplit)
        for (int child = 0; child < 4; ++child)
            ReleasePatch(Child(patch, child));
    patch.previousState = kPatchNotDrawn;
}

void TerrainRenderer::DrawPatch(const TerrainPatch& patch)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    auto queue = [&](Material* material)
    {
        auto* renderer =
            new MeshIntermediateRenderer(matrix, patch.mesh, material, m_Layer, m_CastShadows, true, 0);
        if (renderer == nullptr)
            return;
        renderer->SetLightmapIndex(m_LightmapIndex);
        AddIntermediateRenderer(renderer, m_Camera);
    };
    // A far leaf costs one renderer whatever the number of splat passes; a near one costs one per
    // pass, all sharing the same mesh and matrix.
    if (!patch.near)
        queue(m_BaseMapMaterial);
    else if (m_SplatPasses != nullptr)
        for (int pass = 0; pass < m_SplatPassCount; ++pass)
            queue((*m_SplatPasses)[size_t(pass)]);
}
