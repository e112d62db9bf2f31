/*
 * Draws a terrain's trees for a camera: near ones as meshes bent by the wind, far ones as
 * billboards textured from an imposter, with a cross-fade between. Render works out the distances,
 * culls the spatial tree, copies the chosen trees out of it and queues a renderer for each batch
 * and sub-mesh. RenderShadowCasters then adds casters from outside the view; it reads the
 * distances that Render stored, so Render must come first. Both passes fill m_MeshTrees for
 * DrawTrees and share one property block, which is cleared and refilled before use.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Camera/RenderLoops/ShadowCasterCulling.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/WindZone.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
const char* const kBillboardShaderName = "Hidden/TerrainEngine/BillboardTree";

// Imposters are drawn into a render texture and the quads are spread in a vertex program, so
// billboards need both.
bool BillboardsAvailable()
{
    return RenderTexture::IsEnabled() && GetGraphicsCaps().hasVertexPrograms;
}

// Compares squared distances, which order the same way as plain ones. Being strict, it lets
// stable_sort keep equally distant trees in their order.
bool FartherFirst(const TreeInstance& a, const TreeInstance& b)
{
    return a.temporaryDistance > b.temporaryDistance;
}

// Culling returns pointers into the leaves' vectors, which an injection or rebuild invalidates.
// Copies can be kept, sorted and cut without touching the leaves.
std::vector<TreeInstance> CopyTrees(const std::vector<TreeInstance*>& trees)
{
    std::vector<TreeInstance> copies;
    copies.reserve(trees.size());
    for (const TreeInstance* tree : trees)
        copies.push_back(*tree);
    return copies;
}

// The gusts' noise brought to about 0..1.
float NormalizedNoise(float u, float v)
{
    // Maps -0.69 to 0 and 0.793 to 1; values outside that range are not clamped.
    return (PerlinNoise(u, v) + 0.69f) / 1.483f;
}

// The tree's colour lit by its lightmap colour, byte by byte, as 0..1.
ColorRGBAf TreeTint(const TreeInstance& tree)
{
    const UInt8* colour = &tree.color.r;
    const UInt8* light = &tree.lightmapColor.r;
    float tint[4];
    // Adding 1 to the light makes 255 leave the colour unchanged, since c * 256 >> 8 is c, while 0
    // gives black. A colour of 200 under a light of 127 gives 25600 >> 8 = 100.
    for (int i = 0; i < 4; ++i)
        tint[i] = float((int(colour[i]) * (int(light[i]) + 1)) >> 8) / 255.0f;
    return ColorRGBAf(tint[0], tint[1], tint[2], tint[3]);
}

void AddVector(MaterialPropertyBlock& block, const char* name, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    block.AddVector(MakeFastPropertyName(name), values);
}
} // namespace

TreeRenderDistances ComputeTreeRenderDistances(float billboardDistance, float treeDistance,
                                               float crossFadeLength, bool billboards)
{
    // With no billboards to take over, trees end where billboards would have begun. The mesh end
    // then equals the tree distance, so culling yields no billboards.
    if (!billboards)
    {
        treeDistance = billboardDistance;
        crossFadeLength = 0.0f;
    }
    const float start = std::min(billboardDistance, treeDistance);
    // The fade may not run past the tree distance. Billboards from 50 with a fade of 10 put the
    // mesh end at 60, but a tree distance of 55 cuts the fade to 5 and the mesh end to 55.
    const float fade = std::clamp(crossFadeLength, 0.0f, std::max(treeDistance - start, 0.0f));
    TreeRenderDistances distances;
    distances.sqrTreeDistance = treeDistance * treeDistance;
    distances.sqrBillboardStart = start * start;
    distances.crossFadeLength = fade;
    distances.meshEnd = double(start) + double(fade);
    distances.sqrMeshEnd = float(distances.meshEnd * distances.meshEnd);
    return distances;
}

// Caps the number of meshes by turning the farthest ones into billboards. With 12 trees and a
// limit of 10, the two farthest move; a negative limit counts as 0.
void LimitMeshTrees(std::vector<TreeInstance>& meshTrees, std::vector<TreeInstance>& billboardTrees,
                    int maxMeshTrees)
{
    std::stable_sort(meshTrees.begin(), meshTrees.end(), FartherFirst);
    const size_t limit = size_t(std::max(maxMeshTrees, 0));
    if (meshTrees.size() > limit)
    {
        const size_t excess = meshTrees.size() - limit;
        // Sorted far first, the excess is the head of the list. It is copied before the erase
        // destroys it.
        billboardTrees.insert(billboardTrees.end(), meshTrees.begin(), meshTrees.begin() + long(excess));
        meshTrees.erase(meshTrees.begin(), meshTrees.begin() + long(excess));
    }
    // The moved trees were appended at the end, so the list is sorted again to be drawn back to
    // front.
    std::stable_sort(billboardTrees.begin(), billboardTrees.end(), FartherFirst);
}

void SetTreeLightProperties(const std::vector<Light*>& lights)
{
    ShaderPropertySheet& globals = GetGlobalProperties();
    const int count = std::min(int(lights.size()), kMaxTreeLights);
    for (int i = 0; i < kMaxTreeLights; ++i)
    {
        const std::string digit(1, char('0' + i));
        const Light* light = i < count ? lights[size_t(i)] : nullptr;
        // A slot without a light gets black, or a light from an earlier call would stay in the
        // global properties. Its direction can stay, as black adds nothing.
        if (light == nullptr)
        {
            globals.SetVector(MakeFastPropertyName(("_TerrainTreeLightColors" + digit).c_str()), 0, 0, 0, 0);
            continue;
        }
        const Vector3f d = light->GetGameObject().GetComponent<Transform>().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        // Negated, the light's forward axis points from the tree toward the light.
        globals.SetVector(MakeFastPropertyName(("_TerrainTreeLightDirections" + digit).c_str()), -d.x, -d.y,
                          -d.z, 0.0f);
        const ColorRGBAf& c = light->GetColor();
        const float intensity = light->GetIntensity();
        globals.SetVector(MakeFastPropertyName(("_TerrainTreeLightColors" + digit).c_str()), c.r * intensity,
                          c.g * intensity, c.b * intensity, c.a * intensity);
    }
}

// Builds the rotation that tilts a tree in the wind at its box: a steady lean away from the wind
// plus a flutter from moving noise. The wind is returned too, because the tree shader takes it as
// a property.
Vector4f ComputeTreeBend(const AABB& box, float bendFactor, float time, Matrix4x4f& outBend)
{
    const Vector4f wind = WindManager::Get().ComputeWindForce(box);
    // This is up cross wind, the level axis about which a positive turn leans the tree downwind.
    // Wind along +x gives the axis -z, which tips the top toward +x.
    Vector3f axis(wind.z, 0.0f, -wind.x);
    float length = Magnitude(axis);
    if (length > 0.00001f)
        axis /= length;
    else
    {
        // In still air the axis cannot be normalized. A zero length makes the angle below 0, so
        // the lean becomes the identity.
        length = 0.0f;
        axis.z = 1.0f;
    }
    const Vector3f& c = box.GetCenter();
    // The tree's position picks the place in the noise and time scrolls through it, so trees
    // standing apart do not sway in step.
    const float gust1 = NormalizedNoise(c.z * 0.22f - time * 4.3f, c.z * 9.005f);
    const float gust2 = NormalizedNoise(c.x * 0.22f - time * 4.7f, c.x * 9.005f);
    const float sway = bendFactor * (kPI / 180.0f) * wind.w;
    const Quaternionf flutter = EulerToQuaternion(Vector3f(sway * gust2 * 0.7f, 0.0f, sway * gust1 * 0.5f));
    // A bend factor of 1 in wind of strength 1 leans the tree by 7 degrees.
    const float angle = bendFactor * 7.0f * (kPI / 180.0f) * length;
    const float s = std::sin(angle * 0.5f);
    const Quaternionf lean(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    // The flutter is applied first and the lean after it. The matrix holds rotation alone;
    // position and scale reach the shader separately.
    outBend.SetTRS(Vector3f(0.0f, 0.0f, 0.0f), lean * flutter, Vector3f(1.0f, 1.0f, 1.0f));
    return wind;
}

float TreeCrossFade(double distance, double meshEnd, float crossFadeLength)
{
    // Without a fade length trees stay full meshes up to the mesh end, and the division below is
    // avoided.
    if (std::fabs(crossFadeLength) < 0.000001f)
        return 1.0f;
    // Falls from 1 where the fade starts to 0 at the mesh end, eased at both ends. With a mesh end
    // of 60 and a length of 10, a distance of 52.5 gives s = 0.75 and a result of about 0.84.
    const float s = std::clamp(float((meshEnd - distance) / double(crossFadeLength)), 0.0f, 1.0f);
    return 3.0f * s * s - 2.0f * s * s * s;
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex)
    : m_LightmapIndex(lightmapIndex)
{
    const std::vector<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    // If no prototype has materials there is nothing to draw, so the imposter, material and
    // spatial tree are not created.
    if (std::none_of(prototypes.begin(), prototypes.end(),
                     [](const TreeDatabase::Prototype& p) { return !p.materials.empty(); }))
        return;
    // The database, size and position must be set before Placement() reads them for the build
    // below.
    m_Database = &database;
    m_TerrainSize = database.GetOwner().GetHeightmap().GetSize();
    m_TerrainPosition = position;
    m_Imposter = std::make_unique<TreeImposter>(database);
    // Said by each tree renderer in its own words, as a log entry, unless the missing built-in resources
    // file, said once for every shader it holds, is why.
    Shader* shader = FindBuiltinShader(kBillboardShaderName, nullptr);
    if (shader == nullptr && !IsMissingWithBuiltinResources(kBillboardShaderName))
        LogString("Unable to find Hidden/TerrainEngine/BillboardTree shader");
    m_BillboardMaterial = Material::CreateMaterial(shader, Object::kHideAndDontSave);
    const FastPropertyName mainTex = MakeFastPropertyName("_MainTex");
    if (m_BillboardMaterial->HasProperty(mainTex))
        m_BillboardMaterial->SetTexture(mainTex, TextureRef::FromInstanceID(
                                                     m_Imposter->GetTexture() != nullptr
                                                         ? m_Imposter->GetTexture()->GetInstanceID()
                                                         : 0));
    // With no trees m_Root stays null, which Render takes as nothing to draw; InjectTree builds it
    // when a first tree arrives.
    if (!database.GetInstances().empty() && !prototypes.empty())
        m_Root = BuildTreeNodes(database.GetInstances(), Placement(), kTreeLeafLimit);
}

TreeRenderer::~TreeRenderer()
{
    Cleanup();
}

// The result refers to the database's prototype list instead of copying it, so it should not be
// kept beyond the call, and m_Database must not be null.
TreePlacement TreeRenderer::Placement() const
{
    return TreePlacement{m_Database->GetPrototypes(), m_TerrainPosition, m_TerrainSize};
}

void TreeRenderer::ReloadTrees(int leafLimit)
{
    if (m_Database == nullptr)
        return;
    if (m_Database->GetInstances().empty())
        m_Root.reset();
    else
        m_Root = BuildTreeNodes(m_Database->GetInstances(), Placement(), leafLimit);
    // The old nodes took their batch meshes with them.
    m_Batches.clear();
}

// The tree must already be in the database's list at this index. That is why a full rebuild can
// stand in for the injection when there is no root or the leaf is too full: it reads the same
// list, new tree included.
void TreeRenderer::InjectTree(int index)
{
    if (m_Database == nullptr || index < 0 || size_t(index) >= m_Database->GetInstances().size())
        return;
    const TreeInstance& tree = m_Database->GetInstances()[size_t(index)];
    if (m_Root == nullptr || !InjectTreeIntoNode(*m_Root, tree, Placement(), kTreeLeafLimit))
        ReloadTrees(kTreeLeafLimit);
}

void TreeRenderer::InvalidateImposters()
{
    if (m_Imposter != nullptr)
        m_Imposter->Invalidate();
}

void TreeRenderer::RecreateImposter()
{
    m_Imposter = std::make_unique<TreeImposter>(*m_Database);
    RenderTexture* texture = m_Imposter->GetTexture();
    // The material still refers to the old imposter's texture, which went with it.
    m_BillboardMaterial->SetTexture(MakeFastPropertyName("_MainTex"),
                                    TextureRef::FromInstanceID(texture != nullptr ? texture->GetInstanceID() : 0));
}

// Flag 0 makes AddBillboardBatch build a mesh when a leaf is next listed. The nodes in m_Batches
// must still be alive here.
void TreeRenderer::ClearBillboardBatches()
{
    for (TreeNode* node : m_Batches)
    {
        if (node->batchMesh != nullptr)
            DestroyObjectHighLevel(node->batchMesh);
        node->batchMesh = nullptr;
        node->batchFlag = 0;
    }
    m_Batches.clear();
    if (m_NearBillboardMesh != nullptr)
        DestroyObjectHighLevel(m_NearBillboardMesh);
    m_NearBillboardMesh = nullptr;
}

void TreeRenderer::Cleanup()
{
    // Has to run before m_Root is reset, because m_Batches points into its nodes. Pointers are
    // nulled as they are released, so the destructor can run this again after an explicit call.
    ClearBillboardBatches();
    if (m_BillboardMaterial != nullptr)
        DestroyObjectHighLevel(m_BillboardMaterial);
    m_BillboardMaterial = nullptr;
    m_Imposter.reset();
    m_MeshTrees.clear();
    m_MeshTrees.shrink_to_fit();
    m_Root.reset();
    m_PropertyBlock.Clear();
    m_Database = nullptr;
}

void TreeRenderer::SetupBillboardProperties(const Vector3f& cameraPosition)
{
    float heightFactor, fade;
    m_Imposter->GetBillboardParams(heightFactor, fade);
    // The first three columns are the camera's right, up and front axes. The spare fourth
    // components of two vectors carry the fade and the height factor.
    const Matrix4x4f& m = m_Imposter->GetCameraToWorldMatrix();
    m_PropertyBlock.Clear();
    AddVector(m_PropertyBlock, "_TreeBillboardCameraRight", m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0.0f);
    AddVector(m_PropertyBlock, "_TreeBillboardCameraUp", m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), fade);
    AddVector(m_PropertyBlock, "_TreeBillboardCameraFront", m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0.0f);
    AddVector(m_PropertyBlock, "_TreeBillboardCameraPos", cameraPosition.x, cameraPosition.y, cameraPosition.z,
              heightFactor);
    AddVector(m_PropertyBlock, "_TreeBillboardDistances", m_Distances.sqrTreeDistance, 0.0f, 0.0f, 0.0f);
}

void TreeRenderer::QueueBillboards(Mesh& mesh, Camera& camera, int layer)
{
    // Billboard vertices are already in world space, so the matrix is the identity.
    // m_PropertyBlock must hold the billboard values by now.
    Matrix4x4f identity;
    identity.SetIdentity();
    auto* renderer = new MeshIntermediateRenderer(identity, &mesh, m_BillboardMaterial, layer, true, true, 0);
    if (renderer == nullptr)
        return;
    renderer->SetPropertyBlock(m_PropertyBlock);
    AddIntermediateRenderer(renderer, &camera);
}

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance,
                          float treeDistance, float crossFadeLength, int maxMeshTrees, int layer)
{
    if (m_Root == nullptr || m_Database == nullptr)
        return;
    // Support for render textures can differ from when the imposter was made, in which case it is
    // made again before its support is read below.
    if (BillboardsAvailable() != m_Imposter->IsSupported())
        RecreateImposter();
    const bool billboards = m_Imposter->IsSupported();
    // Kept in a member because DrawTrees and RenderShadowCasters read it after the culling here.
    m_Distances = ComputeTreeRenderDistances(billboardDistance, treeDistance, crossFadeLength, billboards);

    const Transform& cameraTransform = camera.GetGameObject().GetComponent<Transform>();
    const Vector3f cameraPosition = cameraTransform.GetPosition();
    Plane viewPlanes[kPlaneFrustumNum];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), viewPlanes);

    // Leaves listed last frame keep their batch mesh only if listed again.
    for (TreeNode* node : m_Batches)
        if (node->batchFlag == 1)
            node->batchFlag = -1;
    // The old list is set aside while culling makes the new one. A leaf listed again goes from -1
    // back to 1 and keeps its mesh; one still at -1 afterwards has left the view or the batch
    // range and gives its mesh up below.
    std::vector<TreeNode*> previous;
    previous.swap(m_Batches);
    const TreePlacement placement = Placement();
    const std::vector<Rectf> noCells;
    TreeCullResults culled;
    // The shadow distance is 0 because CullTrees does not read it.
    CullTrees(*m_Root, viewPlanes, cameraPosition,
              TreeCullDistances{m_Distances.sqrMeshEnd, m_Distances.sqrTreeDistance, 0.0f}, placement,
              billboards ? m_Imposter->GetCells() : noCells, culled);
    m_Batches = std::move(culled.batches);
    for (TreeNode* node : previous)
    {
        if (node->batchFlag != -1)
            continue;
        if (node->batchMesh != nullptr)
            DestroyObjectHighLevel(node->batchMesh);
        node->batchMesh = nullptr;
        node->batchFlag = 0;
    }
    m_MeshTrees = CopyTrees(culled.meshTrees);
    std::vector<TreeInstance> billboardTrees = CopyTrees(culled.billboardTrees);
    LimitMeshTrees(m_MeshTrees, billboardTrees, maxMeshTrees);

    SetTreeLightProperties(lights);
    GetRenderSettings().ApplyAmbient();
    if (billboards)
    {
        // The imposter is updated before its camera matrix and billboard parameters are read.
        m_Imposter->UpdateImposters(camera);
        SetupBillboardProperties(cameraPosition);
        for (TreeNode* node : m_Batches)
            if (node->batchMesh != nullptr)
                QueueBillboards(*node->batchMesh, camera, layer);
        if (!billboardTrees.empty())
        {
            // The mesh object is created when first needed and kept, while its contents are
            // rebuilt at each use.
            if (m_NearBillboardMesh == nullptr)
            {
                m_NearBillboardMesh = Object::Produce<Mesh>();
                m_NearBillboardMesh->Reset();
                m_NearBillboardMesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
                m_NearBillboardMesh->SetHideFlags(Object::kDontSave);
            }
            // LimitMeshTrees left the list farthest first, so indices in list order already draw
            // back to front.
            BuildBillboardMesh(*m_NearBillboardMesh, billboardTrees, placement, m_Imposter->GetCells(), true);
            QueueBillboards(*m_NearBillboardMesh, camera, layer);
        }
    }
    // Seen from above, mesh trees squash toward the billboard's plane as the billboards fade out.
    float heightFactor = 0.0f, squashWidth = 1.0f;
    if (billboards)
        m_Imposter->GetBillboardParams(heightFactor, squashWidth);
    DrawTrees(camera, layer, false, squashWidth);
}

// Queues the trees in m_MeshTrees, one renderer per sub-mesh. The shadow pass skips fading, tint
// and squashing and uses its own alpha cutoff.
void TreeRenderer::DrawTrees(Camera& camera, int layer, bool shadowCasters, float squashWidth)
{
    const float time = float(GetTimeManager().GetTimeSinceLevelLoad());
    const TreePlacement placement = Placement();
    const Vector3f forward =
        camera.GetGameObject().GetComponent<Transform>().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    for (const TreeInstance& tree : m_MeshTrees)
    {
        if (tree.index < 0 || size_t(tree.index) >= m_Database->GetPrototypes().size())
            continue;
        const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[size_t(tree.index)];
        Mesh* mesh = prototype.mesh;
        if (mesh == nullptr)
            continue;
        // The stored distance is squared, while the fade works on plain distances.
        const float fade =
            shadowCasters ? 1.0f
                          : TreeCrossFade(std::sqrt(double(tree.temporaryDistance)), m_Distances.meshEnd,
                                          m_Distances.crossFadeLength);
        // Even at the end of the fade a tree keeps 0.04 of its depth; halfway, 0.5 + 0.5 * 0.04
        // gives 0.52.
        const float squash = fade + (1.0f - fade) * 0.04f;
        // In the visible pass a tree inside the cross-fade has shadows off.
        const bool shadows = shadowCasters || fade >= 1.0f;
        Matrix4x4f bend;
        // The bend dies away with the fade, so a tree stands upright by the time its billboard,
        // which is not bent, replaces it.
        const Vector4f wind = ComputeTreeBend(placement.TreeBox(tree), prototype.bendFactor * fade, time, bend);
        const float halfWidth = prototype.treeWidth * tree.widthScale * 0.5f;
        Matrix4x4f matrix;
        matrix.SetTranslate(placement.WorldPosition(tree));
        const ColorRGBAf tint = TreeTint(tree);
        // A mesh may have more sub-meshes than there are materials, or fewer; the surplus is not
        // drawn.
        const int subMeshes = std::min(int(prototype.materials.size()), int(mesh->GetSubMeshCount()));
        for (int i = 0; i < subMeshes; ++i)
        {
            m_PropertyBlock.Clear();
            m_PropertyBlock.AddMatrix(MakeFastPropertyName("_TerrainEngineBendTree"), bend.GetPtr());
            if (!shadowCasters)
            {
                const ColorRGBAf& c = prototype.originalMaterialColors[size_t(i)];
                AddVector(m_PropertyBlock, "_Color", c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
            }
            // The prototype's cutoff and colour lists are indexed by material, so they need an
            // entry for each one, and the inverse cutoff must not be 0.
            m_PropertyBlock.AddFloat(MakeFastPropertyName("_Cutoff"),
                                     shadowCasters ? 0.525f : 0.5f / prototype.inverseAlphaCutoff[size_t(i)]);
            AddVector(m_PropertyBlock, "_Scale", tree.widthScale, tree.heightScale, tree.widthScale, 1.0f);
            if (shadowCasters)
                AddVector(m_PropertyBlock, "_SquashPlaneNormal", 0.0f, 0.0f, 0.0f, 0.0f);
            else
                AddVector(m_PropertyBlock, "_SquashPlaneNormal", forward.x, forward.y, forward.z,
                          halfWidth * squashWidth);
            m_PropertyBlock.AddFloat(MakeFastPropertyName("_SquashAmount"), shadowCasters ? 1.0f : squash);
            // Passes the vector's four components as consecutive floats.
            m_PropertyBlock.AddVector(MakeFastPropertyName("_Wind"), &wind.x);
            DrawMeshTree(*mesh, matrix, prototype.materials[size_t(i)], layer, camera, i, shadows,
                         tree.widthScale, tree.heightScale);
        }
    }
}

void TreeRenderer::DrawMeshTree(Mesh& mesh, const Matrix4x4f& matrix, Material* material, int layer,
                                Camera& camera, int subMesh, bool shadows, float widthScale, float heightScale)
{
    const AABB& meshBounds = mesh.GetBounds();
    const Vector3f& c = meshBounds.GetCenter();
    const Vector3f& e = meshBounds.GetExtent();
    // Scaled in the shader: the bounds grow upward from the foot with the height scale.
    const AABB bounds(Vector3f(c.x, c.y + e.y * (heightScale - 1.0f), c.z),
                      Vector3f(e.x * widthScale, e.y * heightScale, e.z * widthScale));
    auto* renderer =
        new MeshIntermediateRenderer(matrix, bounds, &mesh, material, layer, shadows, shadows, subMesh);
    if (renderer == nullptr)
        return;
    renderer->SetPropertyBlock(m_PropertyBlock);
    // The terrain's own lightmap index is not passed on; the visible pass brings each tree's
    // lightmap colour in through TreeTint.
    renderer->SetLightmapIndex(m_LightmapIndex == -1 ? -1 : 254);
    AddIntermediateRenderer(renderer, &camera);
}

void TreeRenderer::RenderShadowCasters(const Light& light, Camera& camera, float distance, int maxTrees,
                                       int layer)
{
    if (m_Root == nullptr || m_Database == nullptr)
        return;
    // Borrows this field for the squared shadow distance; the next Render computes it afresh. The
    // mesh end and tree distance are still those of the last Render.
    m_Distances.sqrBillboardStart = distance * distance;
    const Transform& cameraTransform = camera.GetGameObject().GetComponent<Transform>();
    const Vector3f cameraPosition = cameraTransform.GetPosition();
    ShadowCullData data;
    SetupShadowCullData(camera, cameraPosition, data);
    const Transform& lightTransform = light.GetGameObject().GetComponent<Transform>();
    const bool directional = light.GetType() == kLightDirectional;
    // A directional light is described by its direction, other types by their position.
    const Vector3f lightVector =
        directional ? lightTransform.TransformDirection(Vector3f(0, 0, 1)) : lightTransform.GetPosition();
    const bool noSkip[kPlaneFrustumNum] = {};
    Plane casterPlanes[kMaxShadowCasterPlanes];
    const int casterPlaneCount =
        CalculateShadowCasterPlanes(data.shadowCullPlanes, data.clipToWorld, data.viewPosition, 1.0f,
                                    data.shadowDistanceOverFar, directional, lightVector, casterPlanes, noSkip);

    std::vector<TreeInstance*> casters;
    CullShadowCasters(*m_Root, casterPlanes, casterPlaneCount, data.shadowCullPlanes, cameraPosition,
                      TreeCullDistances{m_Distances.sqrMeshEnd, m_Distances.sqrTreeDistance,
                                        m_Distances.sqrBillboardStart},
                      Placement(), casters);
    // Replaces the visible trees, which Render has already queued.
    m_MeshTrees = CopyTrees(casters);
    if (int(m_MeshTrees.size()) > std::max(maxTrees, 0))
    {
        std::stable_sort(m_MeshTrees.begin(), m_MeshTrees.end(), FartherFirst);
        // Far first, the nearest casters are at the end: of 30 with a limit of 20 the first ten
        // go. Unlike in LimitMeshTrees, the excess is dropped and not turned into billboards.
        m_MeshTrees.erase(m_MeshTrees.begin(), m_MeshTrees.end() - std::max(maxTrees, 0));
    }
    // The squash width is not read in the shadow pass.
    DrawTrees(camera, layer, true, 0.0f);
}
