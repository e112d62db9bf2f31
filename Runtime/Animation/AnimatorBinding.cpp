// The Animator's bindings: avatar skeleton nodes to the Transforms below it, controller layers to
// skeleton masks, and the controller's clip list to the leaves of its layers, with the channel map
// from each clip's curves to node channels.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Skeletal/ClipSampling.h"
#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"
#include "Runtime/Animation/Skeletal/LayerEvaluation.h"
#include "Runtime/Animation/Skeletal/MuscleClipEvaluation.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"
#include "Runtime/Animation/Skeletal/RuntimeMemory.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{
// The value GetAnimationType() returns for a human clip. BindClipSlot compares against it for both
// of its clip mismatch warnings.
const int kAnimationTypeHuman = 3;

// Channel codes of the ten transform attributes "PositionX" to "ScaleZ" (3 is not used).
const SInt32 kTransformChannelCodes[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10};

// Maps an attribute ID to its channel code, or -1 when the attribute is not one of the ten
// transform channels. The lookup relies on the ten named constants being consecutive from
// kNamedConstantPositionX, in the order of kTransformChannelCodes: the constant at offset 3 gives
// code 4, the one at offset 9 gives code 10.
SInt32 TransformChannelCode(UInt32 attribute)
{
    for (int i = 0; i < 10; ++i)
        if (attribute == UInt32(GetNamedConstantID(kNamedConstantPositionX + i)))
            return kTransformChannelCodes[i];
    return -1;
}

// Leaves of a layer: over its state machine's states, the leaf count of the layer's motion set.
UInt32 LayerLeafCount(const ControllerConstant& controller, UInt32 layer)
{
    const HumanLayerConstant& constant = *controller.m_HumanLayerArray[layer];
    // A layer whose index points past the state machines has no leaves, and a count of 0 makes
    // InitializeController leave its table rows null.
    if (constant.m_StateMachineIndex >= controller.m_StateMachineCount)
        return 0;
    const StateMachineConstant& machine = *controller.m_StateMachineArray[constant.m_StateMachineIndex];
    // Three states with 2, 1 and 3 leaves in the layer's motion set give 6. If the machine lacks
    // that motion set, each state adds nothing.
    UInt32 count = 0;
    for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
        if (constant.m_StateMachineMotionSetIndex < machine.m_MotionSetCount)
            count += machine.m_StateConstantArray[s]->m_LeafInfoArray[constant.m_StateMachineMotionSetIndex].m_Count;
    return count;
}

// An additive layer plays a clip as its difference from the clip's own start: the leaf keeps the pose
// the clip evaluates to at time 0, against the avatar's default pose (and the human pose on a human
// avatar).
void FillAdditiveReferencePose(const AvatarConstant& avatar, const ClipMuscleConstant& clip, ClipOutput& output,
                               LeafClipMemory& leaf, bool human)
{
    const ClipInput start;
    if (human)
        EvaluateHumanClip(clip, start, output, leaf);
    else
        EvaluateClip(clip, start, output, *leaf.m_ClipMemory);
    // The leaf's reference pose may be absent, and without a default pose in the avatar there is
    // nothing to evaluate it against.
    if (leaf.m_ReferenceSkeletonPose != nullptr && !avatar.m_SkeletonPose.IsNull())
    {
        // ClipValuesToSkeletonPose takes a flag for each node. The flags are dropped here, as the
        // pose alone is kept in the leaf.
        std::vector<UInt32> nodeFlags(leaf.m_ReferenceSkeletonPose->m_Count, 0);
        ClipValuesToSkeletonPose(avatar, *leaf.m_ReferenceSkeletonPose, nodeFlags.data(),
                                 *avatar.m_SkeletonPose, clip, output, *leaf.m_ClipMemory);
    }
    if (human && leaf.m_ReferencePose != nullptr)
        HumanPoseCopy(*leaf.m_ReferencePose, output.m_Pose);
}
} // namespace

namespace
{
// Looks at direct children only. Among children with the same name, the first in child order wins.
Transform* FindChildByName(Transform& transform, const std::string& name)
{
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (transform.GetChild(i).GetName() == name)
            return &transform.GetChild(i);
    return nullptr;
}

// Walks down one path component at a time, each a direct child of the last, and gives nullptr at
// the first component not found. For "Hips/Spine", the first step takes characters 0 to 3 and
// moves begin to 5, the second takes "Spine" and moves begin to 11, past the size of 10, which
// ends the loop. An empty path or a trailing slash looks for a child with an empty name.
Transform* FindTransformByPath(Transform& transform, const std::string& path)
{
    Transform* current = &transform;
    for (size_t begin = 0; current != nullptr && begin <= path.size();)
    {
        const size_t end = std::min(path.find('/', begin), path.size());
        current = FindChildByName(*current, path.substr(begin, end - begin));
        begin = end + 1;
    }
    return current;
}
} // namespace

// Has two modes. A name with a slash is a path that must match level by level from the given
// Transform. A plain name is searched at any depth below it, and the given Transform itself is not
// tested.
Transform* Animator::FindTransformByName(Transform& transform, const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return FindTransformByPath(transform, name);
    // Depth first: the whole subtree of one child is searched before the next sibling, so a deep
    // match under the first child beats a direct match on the second.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        if (child.GetName() == name)
            return &child;
        if (Transform* found = FindTransformByName(child, name))
            return found;
    }
    return nullptr;
}

namespace
{
// How many Animators bind each Transform (by instance ID). Changed only on the main thread while no
// job runs; the write-back jobs only read it.
std::unordered_map<SInt32, int>& BoundTransformTally()
{
    // One map shared by all Animators, created at the first call.
    static std::unordered_map<SInt32, int> tally;
    return tally;
}
} // namespace

// Adds the change to the count of each Transform in m_BoundTransformIDs. Every +1 must be matched
// by a -1 made while the list still holds the same IDs, which is why BindSkeleton calls this
// before clearing the list.
void Animator::TallyBoundTransforms(int change)
{
    std::unordered_map<SInt32, int>& tally = BoundTransformTally();
    // Entry 0 is the Animator's own Transform, or 0 if it has none, and is not tallied.
    for (size_t i = 1; i < m_BoundTransformIDs.size(); ++i)
    {
        int& count = tally[m_BoundTransformIDs[i]];
        count += change;
        // Dropping entries at zero keeps the map to Transforms that are bound now. With two
        // Animators on one Transform the count goes 2, 1, then the entry is gone.
        if (count <= 0)
            tally.erase(m_BoundTransformIDs[i]);
    }
}

// Uses find rather than the index operator, which would insert a missing key and so modify the map
// while other jobs read it.
bool Animator::IsTransformBoundTwice(SInt32 instanceID)
{
    const std::unordered_map<SInt32, int>& tally = BoundTransformTally();
    const auto found = tally.find(instanceID);
    return found != tally.end() && found->second > 1;
}

// Fills two parallel lists: entry i of m_BoundTransformIDs is the Transform driven by skeleton
// node m_BoundNodeIndices[i]. A node without a Transform is left out of both, so list position and
// node index can differ: if node 2 of 4 is missing, the node indices are 0, 1, 3. Returns false
// when the avatar has no data or a node has no path. A missing Transform is merely logged.
bool Animator::BindSkeleton(Avatar& avatar)
{
    // Takes back the counts of the previous binding while its IDs are still listed.
    TallyBoundTransforms(-1);
    m_BoundTransformIDs.clear();
    m_BoundNodeIndices.clear();
    const AvatarConstant* constant = avatar.GetAsset();
    if (constant == nullptr)
    {
        LogError("Avatar binding is not valid");
        return false;
    }
    Transform* root = QueryComponent<Transform>();
    m_BoundTransformIDs.push_back(root != nullptr ? root->GetInstanceID() : 0);
    m_BoundNodeIndices.push_back(0);
    const Skeleton& skeleton = *constant->m_Skeleton;
    // Starts at 1, because node 0 was paired with the Animator's own Transform above.
    for (UInt32 node = 1; node < skeleton.m_Count; ++node)
    {
        const EngineString path = avatar.TOSPathFromID(skeleton.m_ID[node]);
        if (path.empty())
        {
            // The new IDs have not been tallied yet, so clearing the lists is enough. Had they
            // stayed, the next call would subtract counts that were never added.
            LogError("Binding Skeleton to Avatar failed");
            m_BoundTransformIDs.clear();
            m_BoundNodeIndices.clear();
            return false;
        }
        const std::string name(path.c_str(), path.size());
        Transform* transform = root != nullptr ? FindTransformByName(*root, name) : nullptr;
        if (transform == nullptr)
        {
            DebugStringToFile(("[kinetor]: BindSkeleton: cannot find Transform '" + name + "'").c_str(), 0, __FILE__,
                              __LINE__, 4);
            continue;
        }
        m_BoundTransformIDs.push_back(transform->GetInstanceID());
        m_BoundNodeIndices.push_back(SInt32(node));
    }
    TallyBoundTransforms(1);
    return true;
}

// Rebuilds everything that depends on the controller: the clip tables, the controller memory, the
// layer masks and the clip bindings. If an allocation fails it returns before any clip is bound.
void Animator::InitializeController(RuntimeAnimatorController& controller)
{
    // Both releases loop up to the old m_LayerCount, and the masks hang off the old controller
    // memory, so they must come before either is replaced.
    ReleaseClipBindings();
    ReleaseLayerSkeletonMasks();
    const ControllerConstant& constant = *m_ControllerConstant;

    m_LayerCount = constant.m_LayerCount;
    // The extra element keeps the size above zero for a controller without layers, so a null
    // result means failure.
    m_ClipCounts = static_cast<UInt32*>(m_Allocator.Allocate(sizeof(UInt32) * (m_LayerCount + 1), alignof(UInt32)));
    m_ClipTable = static_cast<const ClipMuscleConstant***>(
        m_Allocator.Allocate(sizeof(void*) * (m_LayerCount + 1), alignof(void*)));
    m_LeafMemoryTable = static_cast<LeafClipMemory***>(m_Allocator.Allocate(sizeof(void*) * (m_LayerCount + 1), alignof(void*)));
    if (m_ClipCounts == nullptr || m_ClipTable == nullptr || m_LeafMemoryTable == nullptr)
        return;
    // Puts every layer in a state that ReleaseClipBindings can walk before any row is allocated:
    // no slots and null rows. The counts stay 0 until BindClips sets them.
    for (UInt32 layer = 0; layer < m_LayerCount; ++layer)
    {
        m_ClipCounts[layer] = 0;
        m_ClipTable[layer] = nullptr;
        m_LeafMemoryTable[layer] = nullptr;
    }
    bool complete = true;
    for (UInt32 layer = 0; layer < m_LayerCount; ++layer)
    {
        const UInt32 leaves = LayerLeafCount(constant, layer);
        if (leaves == 0)
            continue;
        m_ClipTable[layer] = static_cast<const ClipMuscleConstant**>(m_Allocator.Allocate(sizeof(void*) * leaves, alignof(void*)));
        m_LeafMemoryTable[layer] = static_cast<LeafClipMemory**>(m_Allocator.Allocate(sizeof(void*) * leaves, alignof(void*)));
        complete = complete && m_ClipTable[layer] != nullptr && m_LeafMemoryTable[layer] != nullptr;
        // The test of complete stops the loop from writing into a row whose allocation failed, and
        // skips the filling of later rows too.
        for (UInt32 slot = 0; complete && slot < leaves; ++slot)
        {
            m_ClipTable[layer][slot] = nullptr;
            m_LeafMemoryTable[layer][slot] = nullptr;
        }
    }

    DestroyControllerMemory(m_ControllerMemory, m_Allocator);
    m_ControllerMemory = complete ? CreateControllerMemory(constant, *m_AvatarConstant, m_Allocator) : nullptr;
    if (m_ControllerMemory == nullptr)
        return;
    for (UInt32 layer = 0; layer < m_LayerCount; ++layer)
    {
        const HumanLayerConstant& layerConstant = *constant.m_HumanLayerArray[layer];
        if (!layerConstant.m_SkeletonMask.IsNull())
            m_ControllerMemory->m_LayerSkeletonMask[layer].Reset(
                CreateLayerSkeletonMask(*m_AvatarConstant->m_Skeleton, *layerConstant.m_SkeletonMask));
    }
    m_AvatarMemory->m_ControllerMemory.Reset(m_ControllerMemory);
    BindClips(controller);
}

// Translates a mask from node IDs to node indices of this skeleton: an element whose ID is found
// at node 7 becomes {7, weight}. Elements for nodes the skeleton lacks are dropped.
SkeletonMask* Animator::CreateLayerSkeletonMask(const Skeleton& skeleton, const SkeletonMask& mask)
{
    std::vector<SkeletonMaskElement> kept;
    bool allFull = true;
    for (UInt32 i = 0; i < mask.m_Count; ++i)
    {
        const SkeletonMaskElement& element = mask.m_Data[i];
        // An m_Index of 0 stands for the root node and is not looked up.
        const int node = element.m_Index == 0 ? 0 : SkeletonFindNode(skeleton, element.m_Index);
        if (node < 0)
            continue;
        kept.push_back(SkeletonMaskElement{UInt32(node), element.m_Weight});
        allFull = allFull && element.m_Weight >= 1.0f;
    }
    // A mask that lets every node through is no mask.
    if (kept.empty() || (kept.size() == skeleton.m_Count && allFull))
        return nullptr;
    return CreateSkeletonMask(UInt32(kept.size()), kept.data(), m_Allocator);
}

// Deals the controller's flat clip list out to the layers in order, each layer taking as many
// clips as LayerLeafCount gives. With 3 and 2 leaves, clips 0 to 2 go to layer 0 and clips 3 and 4
// to layer 1, slots 0 and 1. Changing either the count or the list order would bind clips to the
// wrong leaves.
void Animator::BindClips(RuntimeAnimatorController& controller)
{
    const bool human = IsHuman();
    const ControllerConstant& constant = *m_ControllerConstant;
    const RuntimeAnimatorController::AnimationClips clips = controller.GetAnimationClips();
    size_t cursor = 0;
    for (UInt32 layer = 0; layer < m_LayerCount && cursor < clips.size(); ++layer)
    {
        const HumanLayerConstant& layerConstant = *constant.m_HumanLayerArray[layer];
        const bool additive = layerConstant.m_LayerBlendingMode == kLayerBlendingAdditive;
        const UInt32 leaves = LayerLeafCount(constant, layer);
        UInt32 slot = 0;
        for (; slot < leaves && cursor < clips.size(); ++slot, ++cursor)
            BindClipSlot(layer, slot, clips[cursor], additive, human);
        // Counts the slots visited, which is below the leaf count if the clip list ran out. A
        // visited slot may still hold null, when its clip was missing or could not be bound.
        m_ClipCounts[layer] = slot;
    }
}

// Binds one clip to one leaf. The clip constant, leaf memory and output are stored together or all
// left null. A slot that fails does not shift later ones, since the caller advances its cursor
// regardless.
void Animator::BindClipSlot(UInt32 layer, UInt32 slot, AnimationClip* clip, bool additive, bool human)
{
    ControllerWorkspace& workspace = *m_AvatarWorkspace->m_ControllerWorkspace;
    const ClipMuscleConstant* muscle = clip != nullptr ? clip->GetAnimatedMuscleClip() : nullptr;
    m_ClipTable[layer][slot] = nullptr;
    m_LeafMemoryTable[layer][slot] = nullptr;
    if (slot < workspace.m_ClipSlotCounts[layer])
        workspace.m_ClipOutputs[layer][slot] = nullptr;
    if (muscle == nullptr || slot >= workspace.m_ClipSlotCounts[layer])
        return;
    ClipOutput* output = CreateClipOutput(*muscle, m_Allocator);
    // Reference poses matter to additive leaves alone, so other leaves pass false and no skeleton.
    LeafClipMemory* leaf = CreateLeafClipMemory(*muscle, additive && human,
                                                additive ? m_AvatarConstant->m_Skeleton.Get() : nullptr, m_Allocator);
    // If just one of the two was created, it is given back here, as no table refers to it yet.
    if (output == nullptr || leaf == nullptr)
    {
        DestroyClipOutput(output, m_Allocator);
        DestroyLeafClipMemory(leaf, m_Allocator);
        return;
    }
    m_ClipTable[layer][slot] = muscle;
    m_LeafMemoryTable[layer][slot] = leaf;
    workspace.m_ClipOutputs[layer][slot] = output;

    // Curves of transform channels drive their nodes; others are skipped.
    const Clip& curves = *muscle->m_Clip;
    const Skeleton& skeleton = *m_AvatarConstant->m_Skeleton;
    // With 5 streamed and 3 dense curves the loop covers curves 0 to 7, or fewer if the binding
    // lists fewer.
    const UInt32 curveCount = curves.m_StreamedClip.curveCount + curves.m_DenseClip.m_CurveCount;
    const ValueArrayConstant* binding = curves.m_Binding.Get();
    // Collected over all curves so that the warning below appears once for a clip, not once for
    // each curve.
    bool genericOnHuman = false;
    for (UInt32 curve = 0; binding != nullptr && curve < curveCount && curve < binding->m_Count; ++curve)
    {
        const ValueConstant& value = binding->m_ValueArray[curve];
        const SInt32 channel = TransformChannelCode(value.m_ID);
        if (channel < 0)
            continue;
        // A clip's curve binding carries its attribute in the ID and its Transform path in the type ID.
        const int node = value.m_TypeID == 0 ? 0 : SkeletonFindNode(skeleton, value.m_TypeID);
        if (node < 0)
            continue;
        BindClipChannel(*leaf->m_ClipMemory, curve, ChannelBinding{node, channel});
        if (human && clip->GetAnimationType() != kAnimationTypeHuman)
            for (UInt32 i = 0; i < m_AvatarConstant->m_HumanSkeletonIndexCount; ++i)
                genericOnHuman = genericOnHuman || m_AvatarConstant->m_HumanSkeletonIndexArray[i] == node;
    }

    // Must follow the curve loop: the pose is computed through the clip memory whose channels that
    // loop has just bound.
    if (additive)
        FillAdditiveReferencePose(*m_AvatarConstant, *muscle, *output, *leaf, human);

    // Parameters a clip curve drives are reported as such by the parameter setters.
    for (UInt32 i = 0; binding != nullptr && i < muscle->m_AdditionalCurveIndexCount; ++i)
    {
        const SInt32 curve = muscle->m_AdditionalCurveIndexArray[i];
        if (curve < 0 || UInt32(curve) >= binding->m_Count)
            continue;
        // The position found in the controller's values is also the index into
        // m_IsAdditionalArray. Curves that match no controller value are passed over.
        const int index = FindValueIndex(m_ControllerConstant->m_Values.Get(), binding->m_ValueArray[curve].m_ID);
        if (index >= 0)
            m_ControllerMemory->m_IsAdditionalArray[index] = true;
    }

    // The clip cannot be null here, since a null clip gives no muscle clip and returned early.
    if (genericOnHuman)
        LogWarning(std::string("Human Animator [") + GetName() + "], has a generic AnimationClip [" + clip->GetName() +
                   "],  with animation on human transforms, animation on those transforms will be discarded");
    if (!human && clip->GetAnimationType() == kAnimationTypeHuman)
        LogWarning(std::string("Generic Animator [") + GetName() + "] has a human AnimationClip [" + clip->GetName() +
                   "] that cannot be applied on non-human Animator");
}

// Frees the outputs, leaf memories and tables of the current controller. The clip constants in
// m_ClipTable are not freed, just the rows that point to them. Needs the m_LayerCount the tables
// were built with.
void Animator::ReleaseClipBindings()
{
    ControllerWorkspace* workspace = GetControllerWorkspace();
    // InitializeController can stop with some of the three tables null and the rows not yet set,
    // so the rows are read only if all three exist.
    const bool tables = m_ClipCounts != nullptr && m_ClipTable != nullptr && m_LeafMemoryTable != nullptr;
    for (UInt32 layer = 0; tables && layer < m_LayerCount; ++layer)
    {
        for (UInt32 slot = 0; slot < m_ClipCounts[layer]; ++slot)
        {
            if (workspace != nullptr)
            {
                DestroyClipOutput(workspace->m_ClipOutputs[layer][slot], m_Allocator);
                workspace->m_ClipOutputs[layer][slot] = nullptr;
            }
            DestroyLeafClipMemory(m_LeafMemoryTable[layer][slot], m_Allocator);
        }
        m_Allocator.Deallocate(m_ClipTable[layer]);
        m_Allocator.Deallocate(m_LeafMemoryTable[layer]);
    }
    m_Allocator.Deallocate(m_ClipTable);
    m_Allocator.Deallocate(m_LeafMemoryTable);
    m_Allocator.Deallocate(m_ClipCounts);
    // Cleared so that a second call finds no tables to walk.
    m_ClipTable = nullptr;
    m_LeafMemoryTable = nullptr;
    m_ClipCounts = nullptr;
}

void Animator::ReleaseLayerSkeletonMasks()
{
    if (m_ControllerMemory == nullptr)
        return;
    for (UInt32 layer = 0; layer < m_LayerCount && layer < m_ControllerMemory->m_HumanLayerCount; ++layer)
    {
        OffsetPtr<SkeletonMask>& mask = m_ControllerMemory->m_LayerSkeletonMask[layer];
        if (mask.IsNull())
            continue;
        DestroySkeletonMask(mask.Get(), m_Allocator);
        // Cleared so that the controller memory keeps no pointer to a destroyed mask and a
        // repeated call skips it.
        mask.Reset(nullptr);
    }
}
