/*
 * Keeps a group's manager record and the scene nodes of its renderers in step with the group's
 * levels, placement and enabled state. Loading, enabling, replacing the levels and deactivating
 * all go through ReRegister, which undoes the old registration before it makes a new one. The
 * index tells the states apart: -1 is unregistered, 0 is registered but disabled, and a positive
 * value is a record of the group's own. Each listed renderer's node gets that index and a mask
 * with one bit per level that lists it. Moves and size changes only refresh the existing record.
 */
#include "Runtime/Renderer/LODGroup.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Renderer/LODGroupManager.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(LODGroup, &LODGroup::InitializeClass, nullptr, &LODGroup::CleanupClass)

namespace
{
// The renderer's scene node, or null while it has none.
SceneNode* NodeOf(const Renderer& renderer)
{
    return renderer.IsInScene() ? &GetRendererScene().GetNode(renderer.GetSceneHandle()) : nullptr;
}
} // namespace

// The group starts unregistered; AwakeFromLoad makes the first registration, once the serialized
// fields are in place.
LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_LocalReferencePoint(Vector3f::zero), m_Size(1.0f),
      m_ScreenRelativeTransitionHeight(0.0f), m_LODGroupIndex(-1), m_Enabled(true)
{
}

LODGroup::~LODGroup()
{
    // The renderers must not keep pointing at a group that is gone.
    ReRegister(false);
}

void LODGroup::InitializeClass()
{
    CreateLODGroupManager();
    GameObject::RegisterMessageHandler(ClassID(LODGroup), kOnTransformChanged, &LODGroup::OnTransformChanged,
                                       kOnTransformChanged.argumentType);
}

void LODGroup::OnTransformChanged(void* receiver, int, MessageData& data)
{
    // The receiver arrives as an untyped Component pointer, so it is cast back to Component first
    // and only then down to LODGroup.
    LODGroup& group = *static_cast<LODGroup*>(static_cast<Zelta::Component*>(receiver));
    // Index 0 is the entry shared by disabled groups and -1 means no entry, so neither has a
    // record to refresh.
    if (group.m_LODGroupIndex <= 0)
        return;
    LODGroupManager& manager = GetLODGroupManager();
    // The level distances in the record derive from the world size, which depends on scale but not
    // on position or rotation. Without a scale change they still hold.
    if ((data.GetInt() & kScaleChanged) != 0)
        manager.UpdateLODGroup(group.m_LODGroupIndex, group, group.GetWorldReferencePoint(),
                               group.GetWorldSpaceSize());
    else
        manager.GetRecord(group.m_LODGroupIndex).worldReferencePoint = group.GetWorldReferencePoint();
}

void LODGroup::CleanupClass()
{
    DestroyLODGroupManager();
}

void LODGroup::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    ReRegister(true);
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Each level takes one bit in the masks, and UpdateLODGroup fills distances for no more than
    // this many levels.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(kMaximumLODLevels);
}

void LODGroup::Reset()
{
    // The index and the cached renderers are left alone, so that a later ReRegister can still undo
    // the registration made with the old levels.
    Super::Reset();
    m_LocalReferencePoint = Vector3f::zero;
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LODs.clear();
    m_Enabled = true;
}

void LODGroup::SmartReset()
{
    Super::SmartReset();
    // The levels are appended, so m_LODs has to be empty beforehand for these to be the only
    // three.
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD level;
        level.screenRelativeHeight = height;
        m_LODs.push_back(level);
    }
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // The flag is stored first because RegisterWithManager reads it to choose between a record and
    // index 0.
    m_Enabled = enabled;
    ReRegister(true);
}

void LODGroup::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReRegister(false);
}

// ---- Registration
// ----------------------------------------------------------------------------------------------

void LODGroup::RegisterWithManager()
{
    // The index has to be settled before RegisterCachedRenderers runs, since that copies it into
    // the scene nodes. A disabled group still claims its renderers, which ties their nodes to the
    // empty mask of entry 0.
    if (m_Enabled)
        GetLODGroupManager().AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        m_LODGroupIndex = 0;
    RegisterCachedRenderers();
}

void LODGroup::ReRegister(bool registerAgain)
{
    if (m_LODGroupIndex != -1)
    {
        // The renderers are detached before the record goes. RemoveLODGroup ends by setting the
        // index to -1, and SetLODGroupIndex would write that -1 into the nodes of renderers still
        // cached.
        ClearCachedRenderers();
        if (m_LODGroupIndex != 0)
            GetLODGroupManager().RemoveLODGroup(*this);
        // Needed for a disabled group, whose index 0 the manager never resets.
        m_LODGroupIndex = -1;
    }
    if (registerAgain && IsActive())
        RegisterWithManager();
}

void LODGroup::RegisterCachedRenderers()
{
    for (size_t level = 0; level < m_LODs.size(); ++level)
    {
        // A renderer listed in levels 0 and 2 gets bit 1 on its first visit and 4 added on the
        // later one, which makes its mask 5.
        const UInt32 bit = 1u << level;
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            Renderer* renderer = entry.renderer.Get();
            if (renderer == nullptr)
                continue;
            SceneNode* node = NodeOf(*renderer);
            // Only the first visit finds no group and adds the renderer to the cache, so a
            // renderer listed in several levels is cached once.
            if (renderer->GetLODGroup() == nullptr)
            {
                renderer->SetLODGroup(this);
                m_CachedRenderers.push_back(renderer);
                // A renderer outside the scene has no node to write yet; it gets the same index
                // and mask from GetLODGroupIndexAndMask when it joins.
                if (node != nullptr)
                {
                    node->lodGroupIndex = m_LODGroupIndex;
                    node->lodMask = bit;
                }
            }
            else if (renderer->GetLODGroup() == this)
            {
                if (node != nullptr)
                    node->lodMask |= bit;
            }
            else
            {
                // The group that claimed the renderer first keeps it; here neither its node nor
                // this group's cache changes.
                DebugStringToFile(
                    Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                           renderer->GetName(), GetName(), renderer->GetLODGroup()->GetName()),
                    0, __FILE__, __LINE__, kWarning, renderer->GetInstanceID());
            }
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = NodeOf(*renderer))
        {
            // Index 0 with mask 0 marks a node without a group; GetLODFade returns kLODFadeNone
            // for a mask of 0.
            node->lodGroupIndex = 0;
            node->lodMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

void LODGroup::SetLODGroupIndex(int index)
{
    // The manager calls this when it adds, moves or removes a record. The level masks in the nodes
    // do not depend on the slot and stay as they are.
    m_LODGroupIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
        if (SceneNode* node = NodeOf(*renderer))
            node->lodGroupIndex = index;
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, SInt32& outIndex, UInt32& outMask) const
{
    outIndex = m_LODGroupIndex;
    outMask = 0;
    // Instance IDs are compared, so the listed renderers need not be resolved to pointers.
    const int id = renderer.GetInstanceID();
    for (size_t level = 0; level < m_LODs.size(); ++level)
        for (const LODRenderer& entry : m_LODs[level].renderers)
            if (entry.renderer.GetInstanceID() == id)
            {
                outMask |= 1u << level;
                // Leaves only the scan of this level. Later levels are still searched, because a
                // renderer may be listed in several.
                break;
            }
}

void LODGroup::RemoveRenderer(Renderer& renderer)
{
    // The order of the cache carries no meaning, so the last entry can fill the gap. The
    // renderer's own group pointer and its node are not touched here.
    auto it = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), &renderer);
    if (it == m_CachedRenderers.end())
        return;
    *it = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}

// ---- Setters
// ---------------------------------------------------------------------------------------------------

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    if (m_LODGroupIndex > 0)
        GetLODGroupManager().UpdateLODGroup(m_LODGroupIndex, *this, GetWorldReferencePoint(),
                                            GetWorldSpaceSize());
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    if (m_LODGroupIndex > 0)
        GetLODGroupManager().UpdateLODGroup(m_LODGroupIndex, *this, GetWorldReferencePoint(),
                                            GetWorldSpaceSize());
}

void LODGroup::SetLODs(const LODArray& lods)
{
    // The old levels can be overwritten before ReRegister because detaching walks
    // m_CachedRenderers, not m_LODs.
    m_LODs.assign(lods.begin(), lods.begin() + std::min(lods.size(), size_t(kMaximumLODLevels)));
    ReRegister(true);
}

float LODGroup::GetWorldSpaceScale() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return 1.0f;
    // Absolute values keep a mirrored transform from giving a negative size: a scale of (-3, 1, 2)
    // yields 3.
    const Vector3f scale = Abs(gameObject->GetComponent<Transform>().GetWorldScaleLossy());
    return std::max(scale.x, std::max(scale.y, scale.z));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    GameObject* gameObject = GetGameObjectPtr();
    // Without a transform, the local point serves as the world point.
    if (gameObject == nullptr)
        return m_LocalReferencePoint;
    return gameObject->GetComponent<Transform>().TransformPoint(m_LocalReferencePoint);
}

// ---- Script operations
// -----------------------------------------------------------------------------------------

void LODGroup::ForceLOD(int index)
{
    // A disabled group passes this test and writes to entry 0, which CalculateLODMasks skips, so
    // the forcing has no effect there.
    if (index < GetLODCount() && m_LODGroupIndex >= 0)
    {
        // Index 2 becomes mask 4, while 0 means that nothing is forced. The value lives only in
        // the record: it survives UpdateLODGroup, but a new registration starts from a zeroed
        // record and loses it.
        GetLODGroupManager().GetRecord(m_LODGroupIndex).forceLODMask = index < 0 ? 0 : int(1u << index);
        return;
    }
    WarningString("SetLODs: Attempting to force a LOD outside the number available LODs");
}

void LODGroup::RecalculateBounds()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Without a game object, the group's local space is taken to be world space.
    const Matrix4x4f worldToLocal = gameObject != nullptr
                                        ? gameObject->GetComponent<Transform>().GetWorldToLocalMatrix()
                                        : Matrix4x4f::identity;

    MinMaxAABB box;
    for (const LOD& lod : m_LODs)
        for (const LODRenderer& entry : lod.renderers)
        {
            Renderer* renderer = entry.renderer.Get();
            if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
                continue;
            AABB bounds;
            if (!CalculateLocalAABB(renderer->GetGameObject(), &bounds))
                continue;
            Matrix4x4f toGroup;
            // Takes bounds from the renderer's local space through world space into the group's
            // local space, so that the boxes of all renderers can be merged.
            MultiplyMatrices4x4(worldToLocal, renderer->GetLocalToWorldMatrix(), toGroup);
            AABB inGroup;
            TransformAABBByMatrix(bounds, toGroup, inGroup);
            box.Encapsulate(inGroup);
        }

    Vector3f point = Vector3f::zero;
    float size = 1.0f;
    // When no renderer contributed bounds the box is not valid, and the point stays at zero with a
    // size of 1 before scaling.
    if (box.IsValid())
    {
        point = box.GetCenter();
        const Vector3f extent = box.GetMax() - box.GetMin();
        size = std::max(extent.x, std::max(extent.y, extent.z));
    }
    const float worldScale = GetWorldSpaceScale();
    if (worldScale > 0.0001f)
        size /= worldScale;
    // Each setter refreshes a registered group's record, so after the second one the record holds
    // both new values.
    SetLocalReferencePoint(point);
    SetSize(size);
}

// ---- Serialized form ------------------------------------------------------------------------------------
// Reference point, size, transition band, the levels and "m_Enabled" (flag 0x1, no alignment after it).
template <class TransferFunction> void LODGroup::Transfer(TransferFunction& transfer)
{
    // The index and the cached renderers are not transferred; AwakeFromLoad rebuilds them by
    // registering again.
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", 0x1);
}

// The byte-swapping writer has nothing to write for this class.
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(LODGroup)
