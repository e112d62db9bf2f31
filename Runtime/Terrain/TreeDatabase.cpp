/*
 * Keeps a terrain's placed trees consistent with its tree prototypes and derives from each prefab
 * the mesh, material copies and sizes that drawing needs. Changes made here to the instance list
 * end with ValidateTrees followed by UpdateUsers, so that users are told only once positions and
 * indices are in range. Changes to the prototype list also go through RefreshPrototypes, which
 * rebuilds the run-time prototypes before it sends its own notice. Trees passed in by callers are
 * checked first and refused on bad values, while stored ones are clamped.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
// Slots can be null, since Prototype::Set creates them empty before filling them. Clearing the
// list afterwards leaves no dangling pointers behind.
void DestroyMaterialCopies(std::vector<Material*>& materials)
{
    for (Material* material : materials)
        if (material != nullptr)
            DestroyObjectHighLevel(material);
    materials.clear();
}

// The prefab is the warning's context object.
void WarnAboutPrefab(const std::string& message, const GameObject& prefab)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kWarning, prefab.GetInstanceID());
}

// The slot must own what it points to, because the old copy is destroyed before the new one takes
// its place. A null slot is simply filled.
void ReplaceMaterialCopy(Material*& slot, const Material& source)
{
    if (slot != nullptr)
        DestroyObjectHighLevel(slot);
    slot = Material::CreateMaterialCopy(source, Object::kHideAndDontSave);
}
} // namespace

// Move construction empties the source's vectors, so a prototype relocated by its container leaves
// no copies for the old object to destroy.
TreeDatabase::Prototype::~Prototype()
{
    DestroyMaterialCopies(materials);
    DestroyMaterialCopies(imposterMaterials);
}

// Expects a freshly constructed prototype: the early returns leave the remaining fields as they
// were, so an undrawable prefab keeps the default sizes, a null mesh and empty lists.
void TreeDatabase::Prototype::Set(const TreePrototype& source, const TerrainData& owner)
{
    prefab = source.prefab;
    GameObject* prefabObject = prefab;
    if (prefabObject == nullptr)
    {
        ErrorStringObject(
            std::string("A tree couldn't be loaded because the prefab is missing.\nPlease select any "
                        "instance of the ") +
                owner.GetName() + " asset in a scene and make it reference only tree prefabs that exist.",
            owner.GetInstanceID());
        return;
    }
    const std::string treeName = std::string("The tree ") + prefabObject->GetName();
    MeshFilter* filter = prefabObject->QueryComponent<MeshFilter>();
    Renderer* renderer = prefabObject->QueryComponent<Renderer>();
    Mesh* prefabMesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
    if (prefabMesh == nullptr || renderer == nullptr)
    {
        WarnAboutPrefab(treeName +
                            " couldn't be instanced because the prefab contains no valid mesh renderer",
                        *prefabObject);
        return;
    }
    mesh = prefabMesh;

    const int materialCount = renderer->GetMaterialCount();
    std::vector<Material*> sources(static_cast<size_t>(materialCount));
    for (int i = 0; i < materialCount; ++i)
        sources[static_cast<size_t>(i)] = renderer->GetMaterial(i);
    // Materials are all or nothing: one null entry leaves all four lists empty. The mesh and the
    // sizes below are filled in even so, and TreeImposter::RenderPrototype skips the prototype
    // because it has no imposter materials.
    if (std::find(sources.begin(), sources.end(), nullptr) != sources.end())
        WarnAboutPrefab(treeName + " couldn't be instanced because one of the materials is missing",
                        *prefabObject);
    else
    {
        // The four lists get the same length so that one index finds the copy, colour and cutoff
        // of the same material. The null fill tells ReplaceMaterialCopy that there is nothing to
        // destroy yet.
        inverseAlphaCutoff.resize(sources.size());
        materials.resize(sources.size(), nullptr);
        originalMaterialColors.resize(sources.size());
        imposterMaterials.resize(sources.size(), nullptr);
        // A false result only warns: the slot is filled all the same, with an imposter copy that
        // keeps the prefab's shader.
        for (int i = 0; i < materialCount; ++i)
            if (!SetMaterial(i, *sources[static_cast<size_t>(i)]))
                WarnAboutPrefab(treeName + " must use the Nature/Soft Occlusion shader. Otherwise "
                                           "billboarding/lighting will not work correctly.",
                                *prefabObject);
    }

    bounds = prefabMesh->GetBounds();
    const Vector3f low = bounds.GetMin();
    const Vector3f high = bounds.GetMax();
    treeHeight = 2.0f * bounds.GetExtent().y;
    // This is the top of the box measured from the pivot, so whatever lies below the pivot does
    // not count. A box from y = -1 to 9 has a height of 10 but a visible height of 9.
    treeVisibleHeight = bounds.GetCenter().y + bounds.GetExtent().y;
    // 1.9 rather than 2: the crown rarely fills the corners of its box.
    treeWidth = 1.9f * std::max(std::max(std::fabs(low.x), std::fabs(high.x)),
                                std::max(std::fabs(low.z), std::fabs(high.z)));
    // The width is measured from the pivot's axis, not across the box: a box reaching 2 at its
    // farthest side gives 3.8, and with a height of 10 the ratio is 0.38.
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = source.bendFactor;
}

bool TreeDatabase::Prototype::SetMaterial(int i, Material& material)
{
    if (i < 0 || i >= int(materials.size()))
        return true;
    const size_t slot = static_cast<size_t>(i);
    static const FastPropertyName kColor = MakeFastPropertyName("_Color");
    static const FastPropertyName kCutoff = MakeFastPropertyName("_Cutoff");
    // The colour is read from the source, not from a copy, because the imposter writes this value
    // back into its copy's "_Color" before each drawing. White stands in when the shader has no
    // such property.
    originalMaterialColors[slot] =
        material.HasProperty(kColor) ? material.GetColor(kColor) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Multiplying alpha by this factor moves the cutoff to one half: a cutoff of 0.25 gives 2, and
    // 0.25 * 2 = 0.5. The imposter passes it on as "_HalfOverCutoff".
    inverseAlphaCutoff[slot] = material.HasProperty(kCutoff) ? 0.5f / material.GetFloat(kCutoff) : 1.0f;
    ReplaceMaterialCopy(materials[slot], material);
    ReplaceMaterialCopy(imposterMaterials[slot], material);
    Shader* shader = imposterMaterials[slot]->GetShader();
    Shader* billboard = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboard == nullptr)
        return false;
    // Only the imposter's copy changes shader; the mesh copy and the prefab's material keep
    // theirs.
    imposterMaterials[slot]->SetShader(billboard);
    return true;
}

void TreeDatabase::RefreshPrototypes()
{
    // Clearing before resizing destroys the old material copies and yields default prototypes,
    // which Set relies on. References to elements obtained through GetPrototypes end here.
    m_Prototypes.clear();
    m_Prototypes.resize(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        m_Prototypes[i].Set(m_TreePrototypes[i], m_Owner);
    m_Owner.UpdateUsers(kDataReloaded);
}

void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
    m_TreePrototypes = prototypes;
    // The new list may be shorter: with three prototypes left, a tree of index 4 drops to index 2
    // before users hear of the change.
    ValidateTrees();
    RefreshPrototypes();
}

void TreeDatabase::UpdateTreeInstances()
{
    ValidateTrees();
    m_Owner.UpdateUsers(kTreesChanged);
}

// Tree heights are stored as a fraction of the terrain's full height: ground at 30 under a
// vertical scale of 120 gives 0.25. A vertical scale of zero gives 0 instead of a division by
// zero.
float TreeDatabase::GroundHeight(const TreeInstance& tree) const
{
    const Heightmap& heightmap = m_Owner.GetHeightmap();
    const float fullHeight = heightmap.GetScale().y;
    return fullHeight != 0.0f ? heightmap.GetInterpolatedHeight(tree.position.x, tree.position.z) / fullHeight
                              : 0.0f;
}

void TreeDatabase::RecalculateTreePositions()
{
    if (m_Instances.empty())
        return;
    for (TreeInstance& tree : m_Instances)
        tree.position.y = GroundHeight(tree);
    ValidateTrees();
    m_Owner.UpdateUsers(kTreesChanged);
}

bool TreeDatabase::HasPrototypeOf(const TreeInstance& tree) const
{
    if (tree.index >= 0 && size_t(tree.index) < m_TreePrototypes.size())
        return true;
    ErrorString(Format("Tree prototype index %d is out of range: the terrain data has %d tree prototypes.",
                       tree.index, int(m_TreePrototypes.size())));
    return false;
}

namespace
{
// A position beyond the terrain is clamped onto it (ValidateTrees) and a negative scale mirrors the
// tree, but NaN cannot be clamped, and NaN or an infinite scale would reach the tree renderer's bounds
// and the terrain collider's capsules. kMaximumTreeScale is far past any tree and keeps every size
// made from a scale, and its square, finite.
const float kMaximumTreeScale = 1e6f;

bool HasUsableTreeValues(const TreeInstance& tree)
{
    const Vector3f& p = tree.position;
    // A NaN scale fails the <= comparison, so this one test refuses both NaN and scales that are
    // too large.
    if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z) &&
        std::fabs(tree.widthScale) <= kMaximumTreeScale && std::fabs(tree.heightScale) <= kMaximumTreeScale)
        return true;
    ErrorString(
        Format("A tree needs a position of numbers and scales from -1e6 to 1e6, not position (%g, %g, %g), "
               "width scale %g, height scale %g; the trees are kept as they were.",
               double(p.x), double(p.y), double(p.z), double(tree.widthScale), double(tree.heightScale)));
    return false;
}
} // namespace

// Trees a script hands over are refused rather than clamped: a tree drawn as another prototype than
// the one asked for would pass unnoticed. Stored trees are still clamped (ValidateTrees).
void TreeDatabase::SetTreeInstances(const TreeInstance* first, size_t count)
{
    // The whole batch is checked before the list is touched, so one bad tree leaves the old trees
    // in place, and the check stops at the first error. A count of zero passes and empties the
    // list. The range must not point into m_Instances, which assign overwrites.
    if (!std::all_of(first, first + count,
                     [this](const TreeInstance& tree)
                     { return HasPrototypeOf(tree) && HasUsableTreeValues(tree); }))
        return;
    m_Instances.assign(first, first + count);
    UpdateTreeInstances();
}

void TreeDatabase::AddTree(const TreeInstance& tree)
{
    if (!HasPrototypeOf(tree) || !HasUsableTreeValues(tree))
        return;
    m_Instances.push_back(tree);
    // The height the caller gave is replaced by the ground's, although a NaN there has already
    // caused a refusal. SetTreeInstances, by contrast, keeps the heights it is given.
    m_Instances.back().position.y = GroundHeight(tree);
    ValidateTrees();
    m_Owner.UpdateUsers(kTreesChanged);
}

int TreeDatabase::RemoveTrees(const Vector2f& point, float radius, int prototypeIndex)
{
    std::vector<TreeInstance> kept;
    kept.reserve(m_Instances.size());
    for (const TreeInstance& tree : m_Instances)
    {
        const float dx = tree.position.x - point.x;
        const float dz = tree.position.z - point.y;
        const bool ofPrototype = prototypeIndex == -1 || tree.index == prototypeIndex;
        // Squared distances avoid a root and include the rim; height plays no part. With radius
        // 0.1, a tree 0.03 and 0.04 away gives 0.0025 against 0.01 and is removed. Kept trees stay
        // in order.
        if (!(ofPrototype && dx * dx + dz * dz <= radius * radius))
            kept.push_back(tree);
    }
    const int removed = int(m_Instances.size() - kept.size());
    // When nothing matched, the list is left alone and users are not notified.
    if (removed == 0)
        return 0;
    m_Instances.swap(kept);
    ValidateTrees();
    m_Owner.UpdateUsers(kTreesChanged);
    return removed;
}

void TreeDatabase::RemoveTreePrototype(int)
{
    ErrorString("only implemented in editor");
}

void TreeDatabase::ValidateTrees()
{
    // Without prototypes the upper bound would be -1, and std::clamp requires it not to be below
    // the lower one. Trees then carry index 0 with an empty list, so readers still have to compare
    // the index with the list's size.
    const int lastPrototype = std::max(int(m_TreePrototypes.size()) - 1, 0);
    for (TreeInstance& tree : m_Instances)
    {
        tree.position.x = std::clamp(tree.position.x, 0.0f, 1.0f);
        tree.position.y = std::clamp(tree.position.y, 0.0f, 1.0f);
        tree.position.z = std::clamp(tree.position.z, 0.0f, 1.0f);
        tree.index = std::clamp(tree.index, 0, lastPrototype);
    }
}
