// libFuzzer target for the blobs of avatars, animator controllers and clips: arbitrary bytes read as an
// AvatarConstant, a ControllerConstant or a clip's ClipMuscleConstant (streamed or against the record's
// type tree, in either byte order) into an arena, as the assets read them, then checked as the assets
// check them. An avatar or controller that passes its check is walked along every index the runtime
// follows, and a controller then runs for a few frames on a one-node avatar (state machines, layers
// without clips, root motion) with changing parameters; a clip is sampled and evaluated (generic and
// humanoid) at times that go forward, back and far ahead. Nothing may read or write past an array,
// crash or allocate without bound.
//
// Input: one mode byte (bit 0x08 a clip, else bit 0x01 a controller, else an avatar; 0x02 the safe
// reader against the type tree, else the streamed reader; 0x04 big-endian), then the record's bytes.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes the test avatars,
// controller and clips into that folder (a seed corpus).

#include "Runtime/Animation/ConstantBlobTransfer.h"
#include "Runtime/Animation/Skeletal/AvatarConstantCheck.h"
#include "Runtime/Animation/Skeletal/ControllerEvaluation.h"
#include "Runtime/Animation/Skeletal/ControllerConstantCheck.h"
#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"
#include "Runtime/Animation/Skeletal/MuscleClipCheck.h"
#include "Runtime/Animation/Skeletal/MuscleClipEvaluation.h"
#include "Runtime/Animation/Skeletal/MuscleSpace.h"
#include "Runtime/Animation/Skeletal/RuntimeMemory.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/Animation/Skeletal/Tests/ClipTestSupport.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <string>
#include <vector>

namespace
{
// The bits combine: 0x0E is a clip (0x08) read by the safe reader (0x02) from big-endian bytes
// (0x04). With both 0x08 and 0x01 set the input is a clip, because TestOneInput tests that bit
// first.
enum
{
    kModeController = 0x01,
    kModeSafe = 0x02,
    kModeBigEndian = 0x04,
    kModeClip = 0x08
};

// Only the byte order bit changes how the record is written. kModeSafe leaves the bytes alone and
// just travels in the mode byte, where it later selects the reader in ReadRoot.
template <class Root> void WriteBlobSeed(const std::string& folder, const char* name, UInt8 mode, Root& root)
{
    const dynamic_array<UInt8> bytes = (mode & kModeBigEndian) != 0 ? StoredDataWriter<true>::Write(root).bytes
                                                                     : WriteStoredData(root).bytes;
    WriteFuzzerSeed(folder, name, mode, bytes.data(), bytes.size());
}

void WriteSkeletalSeeds(const std::string& folder)
{
    ArenaAllocator arena(kMemAnimation);
    AvatarConstant* human = avatartest::BuildAvatarConstant(arena, true);
    AvatarConstant* generic = avatartest::BuildAvatarConstant(arena, false);
    ControllerConstant* controller = controllertest::BuildController(arena);
    WriteBlobSeed(folder, "human-avatar", 0, *human);
    WriteBlobSeed(folder, "human-avatar-safe-big", kModeSafe | kModeBigEndian, *human);
    WriteBlobSeed(folder, "generic-avatar-safe", kModeSafe, *generic);
    WriteBlobSeed(folder, "controller", kModeController, *controller);
    WriteBlobSeed(folder, "controller-safe", kModeController | kModeSafe, *controller);
    WriteBlobSeed(folder, "controller-big", kModeController | kModeBigEndian, *controller);

    // A streamed clip of two curves driving the root's x and a muscle, and a dense clip driving the
    // motion and the left foot.
    ClipMuscleConstant* streamed = ConstructRecords<ClipMuscleConstant>(arena, 1);
    streamed->m_Clip.Reset(cliptest::StreamedTestClip(
        arena, {{0, {{0, 0, 0, 1, 0}, {1, 0, 1, 0, 0}}}, {0.5f, {{0, 1, 0, 0, 0.5f}}}, {1e30f, {{1, 0, 0, 0, 0}}}}, 2));
    // Entries of m_IndexArray name the curve that drives a channel, so they must stay below the
    // clip's curve count, here 0 and 1 of two.
    streamed->m_IndexArray[kRootChannels] = 0;
    streamed->m_IndexArray[kBodyMuscleChannels] = 1;
    streamed->m_LoopBlend = true;
    ClipMuscleConstant* dense = ConstructRecords<ClipMuscleConstant>(arena, 1);
    // Six samples over three curves make two frames, and the indices 0 to 2 set below cover those
    // three curves.
    dense->m_Clip.Reset(cliptest::DenseTestClip(arena, {0, 0.1f, 0.2f, 1, 0.1f, 0.3f}, 3, 2.0f, 0.0f));
    dense->m_IndexArray[kMotionChannels] = 0;
    dense->m_IndexArray[kGoalChannels + 1] = 1;
    dense->m_IndexArray[kGoalChannels + 4] = 2;
    dense->m_Mirror = true;
    dense->m_HeightFromFeet = true;
    WriteBlobSeed(folder, "streamed-clip", kModeClip, *streamed);
    WriteBlobSeed(folder, "streamed-clip-safe-big", kModeClip | kModeSafe | kModeBigEndian, *streamed);
    WriteBlobSeed(folder, "dense-clip-safe", kModeClip | kModeSafe, *dense);
}

// Each Root type gets its own tree, generated from a default record on first use and then shared
// by all later inputs, so the cost is not paid per input.
template <class Root> const TypeTree& StoredTree()
{
    static const TypeTree s_Tree = []
    {
        Root root;
        return GenerateStoredTree(root);
    }();
    return s_Tree;
}

// Reads one record and its arrays into the arena. Unlike TransferConstantBlob, which keeps an
// inconsistent root as read, this drops the root after either kind of failure, so callers only
// have to test for null.
template <class Reader, class Root> void ReadInto(Reader& reader, ArenaAllocator& arena, Root*& root)
{
    BlobTransferAllocator allocator(arena);
    // The reader holds a pointer to this local allocator, so nothing may allocate through the
    // reader once ReadInto has returned. ReadRoot only closes the transfer and the cached reader
    // after that.
    reader.SetUserData(&allocator);
    root = allocator.NewRecords<Root>(1);
    root->Transfer(reader);
    if (allocator.Failed() || allocator.Inconsistent())
        root = nullptr;
}

// The root read from `bytes` as the mode says; null when the read failed.
template <class Root> Root* ReadRoot(UInt8 mode, const dynamic_array<UInt8>& bytes, ArenaAllocator& arena)
{
    Root* root = nullptr;
    MemoryCacherVectorRead cacher(bytes);
    const bool bigEndian = (mode & kModeBigEndian) != 0;
    if ((mode & kModeSafe) != 0)
    {
        SafeBinaryRead reader;
        // The safe reader takes the byte order as a flag at run time, while the streamed reader
        // fixes it as a template argument and therefore needs the two branches below.
        reader.Init(StoredTree<Root>(), 0, int(bytes.size()), bigEndian ? kTransferSwapEndian : 0)
            .InitRead(cacher, 0, UInt32(bytes.size()));
        // When the base node cannot be matched, ReadInto is skipped and root stays null; the
        // cached reader is still ended below.
        if (reader.BeginTransfer("Base", Root::GetTypeString(), nullptr) > 0)
        {
            ReadInto(reader, arena, root);
            reader.EndTransfer();
        }
        reader.GetCachedReader().End();
    }
    else if (bigEndian)
    {
        StreamedBinaryRead<true> reader;
        reader.Init(0).InitRead(cacher, 0, UInt32(bytes.size()));
        ReadInto(reader, arena, root);
        reader.GetCachedReader().End();
    }
    else
    {
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(cacher, 0, UInt32(bytes.size()));
        ReadInto(reader, arena, root);
        reader.GetCachedReader().End();
    }
    return root;
}

// ---- walks ------------------------------------------------------------------------------------------
void WalkSkeleton(const Skeleton& skeleton, const SkeletonPose& pose, RuntimeAllocator& allocator)
{
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    SkeletonPoseLocalToGlobal(skeleton, pose, *global);
    for (UInt32 i = 0; i < skeleton.m_Count; ++i)
    {
        SkeletonGetNodeMuscles(skeleton, pose, int(i));
        // The same pose is source and target, so each round works on what earlier rounds wrote.
        // The resulting values do not matter here, only the node indices followed on the way.
        SkeletonPoseGlobalToLocalChain(skeleton, *global, *global, int(i), -1);
    }
}

// Expects an avatar that passed CheckAvatarConstant, since the poses and index arrays are used
// without further tests. Its own skeleton is walked first; an avatar without a human skeleton ends
// there, and otherwise the human skeleton, the mapping between the two, the foot heights and the
// hands follow.
void WalkAvatar(const AvatarConstant& avatar, RuntimeAllocator& allocator)
{
    if (avatar.m_Skeleton.IsNull() || avatar.m_Skeleton->m_Count == 0)
        return;
    WalkSkeleton(*avatar.m_Skeleton, *avatar.m_SkeletonPose, allocator);
    if (avatar.m_Human.IsNull() || avatar.m_Human->m_Skeleton.IsNull() || avatar.m_Human->m_Skeleton->m_Count == 0)
        return;
    const Human& human = *avatar.m_Human;
    WalkSkeleton(*human.m_Skeleton, *human.m_SkeletonPose, allocator);
    SkeletonPose* avatarPose = CreateSkeletonPose(*avatar.m_Skeleton, allocator);
    // The target pose is sized by the avatar's skeleton and the source by the human one, so the
    // index array is exercised against two different node counts.
    SkeletonPoseCopyMapped(*human.m_SkeletonPose, *avatarPose, avatar.m_HumanSkeletonIndexCount,
                           avatar.m_HumanSkeletonIndexArray.Get());
    HumanPose pose;
    HumanPoseFoldAbsentBones(human, pose);
    HumanFootHeight(human, true);
    HumanFootHeight(human, false);
    for (const OffsetPtr<Hand>* hand : {&human.m_LeftHand, &human.m_RightHand})
        for (int b = 0; !hand->IsNull() && b < human::kHandBoneCount; ++b)
            if ((*hand)->m_HandBoneIndex[b] >= 0)
                SkeletonGetNodeMuscles(*human.m_Skeleton, *human.m_SkeletonPose, (*hand)->m_HandBoneIndex[b]);
}

// Visits the nodes as a flat array instead of descending from a root, so the walk ends after
// m_NodeCount nodes however the child indices are linked. The sum has no meaning of its own; it
// gives every value read a use.
float WalkBlendTree(const BlendTreeConstant& tree)
{
    float sum = 0;
    for (UInt32 n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        for (UInt32 c = 0; c < node.m_ChildCount; ++c)
            sum += tree.m_NodeArray[node.m_ChildIndices[c]]->m_Duration;
        // A node without children is left before its blend data is touched, so that data may be
        // missing on leaves.
        if (node.m_ChildCount == 0)
            continue;
        // Thresholds are counted by the 1D data's own m_ChildCount, whereas the 2D arrays below
        // are indexed by the node's child count.
        if (node.m_BlendType == kBlendTree1D)
            for (UInt32 c = 0; c < node.m_Blend1dData->m_ChildCount; ++c)
                sum += node.m_Blend1dData->m_ChildThresholdArray[c];
        else if (node.m_BlendType <= kBlendTree2DFreeformCartesian)
        {
            const Blend2dDataConstant& data = *node.m_Blend2dData;
            const UInt32 children = node.m_ChildCount;
            for (UInt32 c = 0; c < children; ++c)
                sum += data.m_ChildPositionArray[c].x;
            // The type test does not change during the loop: for a simple directional node it is
            // false at once, and the neighbour lists and pair tables are not read.
            for (UInt32 c = 0; node.m_BlendType != kBlendTree2DSimpleDirectional && c < children; ++c)
                for (UInt32 k = 0; k < data.m_ChildNeighborListArray[c].m_Count; ++k)
                {
                    const UInt32 j = data.m_ChildNeighborListArray[c].m_NeighborArray[k];
                    // The pair tables are square, with one row of `children` entries per neighbour
                    // j. With 3 children, j = 2 and c = 1 read entry 7 of 9, so both indices must
                    // be below the child count.
                    sum += data.m_ChildPairVectorArray[children * j + c].y + data.m_ChildPairAvgMagInvArray[children * j + c];
                }
        }
    }
    return sum;
}

// Follows the indices of each layer into its state machine, states, transitions, blend trees and
// leaf IDs. They are used without range tests, so the controller must have passed
// CheckControllerConstant. The returned sum only keeps the reads in use.
float WalkController(const ControllerConstant& controller, RuntimeAllocator& allocator)
{
    float sum = 0;
    for (UInt32 l = 0; l < controller.m_LayerCount; ++l)
    {
        const HumanLayerConstant& layer = *controller.m_HumanLayerArray[l];
        const StateMachineConstant& machine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
        const StateConstant& start = *machine.m_StateConstantArray[machine.m_DefaultState];
        for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            for (UInt32 t = 0; t < state.m_TransitionConstantCount; ++t)
            {
                const TransitionConstant& transition = *state.m_TransitionConstantArray[t];
                sum += machine.m_StateConstantArray[transition.m_DestinationState]->m_Speed;
                for (UInt32 c = 0; c < transition.m_ConditionConstantCount; ++c)
                    sum += transition.m_ConditionConstantArray[c]->m_EventThreshold;
            }
            // A negative index means that the state has no blend tree for this layer's motion set;
            // the leaf info is read in either case.
            const SInt32 tree = state.m_BlendTreeConstantIndexArray[layer.m_StateMachineMotionSetIndex];
            if (tree >= 0)
                sum += WalkBlendTree(*state.m_BlendTreeConstantArray[tree]);
            const LeafInfoConstant& leaves = state.m_LeafInfoArray[layer.m_StateMachineMotionSetIndex];
            for (UInt32 k = 0; k < leaves.m_Count; ++k)
                sum += float(leaves.m_IDArray[k]);
        }
        sum += start.m_CycleOffset;
        if (!layer.m_SkeletonMask.IsNull())
        {
            SkeletonMask* mask = CreateSkeletonMask(layer.m_SkeletonMask->m_Count, layer.m_SkeletonMask->m_Data.Get(), allocator);
            sum += mask != nullptr ? float(mask->m_Count) : 0.0f;
        }
    }
    if (!controller.m_Values.IsNull())
    {
        ValueArray* values = CreateValueArray(*controller.m_Values, allocator);
        if (values != nullptr && !controller.m_DefaultValues.IsNull())
            ValueArrayCopy(*controller.m_DefaultValues, *values);
    }
    return sum;
}
// Runs a checked controller for a few frames on an avatar of one node, without clips, with parameters
// and times that change from frame to frame. Controllers whose runtime would be very large are skipped.
void RunController(const ControllerConstant& controller, RuntimeAllocator& allocator)
{
    UInt32 motionSets = 0;
    for (UInt32 m = 0; m < controller.m_StateMachineCount; ++m)
        motionSets += controller.m_StateMachineArray[m]->m_StateConstantCount * controller.m_StateMachineArray[m]->m_MotionSetCount;
    // The cost grows with states times motion sets times leaf capacity. For example, 100 states
    // with 4 motion sets and a leaf capacity of 4000 give 1,600,000, above the limit of 1,048,576,
    // and the controller is not run.
    if (size_t(motionSets) * ControllerLeafCapacity(controller) > (1u << 20))
        return;
    AvatarConstant* avatar = ConstructRecords<AvatarConstant>(allocator, 1);
    avatar->m_Skeleton.Reset(avatartest::BuildSkeleton(allocator, {-1}, {-1}, {""}));
    avatar->m_SkeletonPose.Reset(avatartest::BuildPose(allocator, 1));
    AvatarMemory* memory = CreateAvatarMemory(*avatar, allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*avatar, allocator);
    AvatarOutput* output = CreateAvatarOutput(*avatar, allocator);
    ControllerMemory* controllerMemory = CreateControllerMemory(controller, *avatar, allocator);
    ControllerWorkspace* controllerWorkspace = CreateControllerWorkspace(controller, *avatar, allocator);
    if (memory == nullptr || workspace == nullptr || output == nullptr || controllerMemory == nullptr || controllerWorkspace == nullptr)
        return;
    // UpdateStateMachines and EvaluateController receive only the avatar's memory and workspace,
    // so the controller's parts must be attached before the first frame.
    memory->m_ControllerMemory.Reset(controllerMemory);
    workspace->m_ControllerWorkspace = controllerWorkspace;
    const UInt32 layers = controller.m_LayerCount;
    // Both tables have one row per layer, and each row is as long as that layer's clip slot count
    // in the workspace. No clip is put into a slot.
    const ClipMuscleConstant* const** clips = ConstructRecords<const ClipMuscleConstant* const*>(allocator, layers);
    LeafClipMemory* const** leaves = ConstructRecords<LeafClipMemory* const*>(allocator, layers);
    for (UInt32 l = 0; l < layers; ++l)
    {
        // Weights repeat as 0, 0.5 and 1, so layer 3 has weight 0 again.
        controllerMemory->m_LayerWeights[l] = float(l % 3) * 0.5f;
        clips[l] = ConstructRecords<const ClipMuscleConstant*>(allocator, controllerWorkspace->m_ClipSlotCounts[l]);
        leaves[l] = ConstructRecords<LeafClipMemory*>(allocator, controllerWorkspace->m_ClipSlotCounts[l]);
    }
    const ControllerClipTables tables{clips, leaves};
    ValueArray& values = *controllerMemory->m_Values;
    AvatarInput input;
    // Includes a frame without any time passing and a jump of 1e6, which falls on frame 3, the
    // same frame that forces the state time below.
    const float deltaTimes[] = {0.25f, 0, 0.1f, 1e6f, 0.5f, 0.05f};
    for (int frame = 0; frame < 6; ++frame)
    {
        // Parameters are rewritten before every update. Neighbouring bools differ and flip each
        // frame, ints run from -2 to 3, and floats climb from -1 to 1 in steps of 0.4.
        for (UInt32 i = 0; i < values.m_BoolCount; ++i)
            values.m_BoolValues[i] = ((frame + int(i)) & 1) != 0;
        for (UInt32 i = 0; i < values.m_IntCount; ++i)
            values.m_IntValues[i] = frame - 2;
        for (UInt32 i = 0; i < values.m_FloatCount; ++i)
            values.m_FloatValues[i] = float(frame) * 0.4f - 1;
        input.m_DeltaTime = deltaTimes[frame];
        input.m_ForceStateTime = frame == 3;
        input.m_ForcedNormalizedTime = 0.5f;
        // The three steps pass their state through the same memory, workspace and output, and run
        // in this order in each frame.
        UpdateStateMachines(*avatar, input, *output, *memory, *workspace, &controller);
        EvaluateController(*avatar, input, *output, *memory, *workspace, controller, tables);
        IntegrateRootMotion(*avatar, input, *output, *memory, *workspace);
        // Cleared by this loop after the steps have run, so from the second frame on they see a
        // continued evaluation.
        memory->m_FirstEval = false;
    }
}

// Samples and evaluates a checked clip forward, backwards, at the same time twice and far ahead.
void EvaluateClipAtTimes(const ClipMuscleConstant& constant, RuntimeAllocator& allocator)
{
    LeafClipMemory* memory = CreateLeafClipMemory(constant, true, nullptr, allocator);
    ClipOutput* output = CreateClipOutput(constant, allocator);
    if (memory == nullptr || output == nullptr)
        return;
    // The repeated 0.3 gives a step of zero length, and 1e9 followed by -1e9 gives the largest
    // step backwards.
    static const float kTimes[] = {-0.5f, 0.0f, 0.3f, 0.3f, 1.0f, 2.75f, 0.1f, 1e9f, -1e9f};
    float previous = 0;
    int target = -1;
    for (float time : kTimes)
    {
        ClipInput input;
        input.m_PreviousTime = previous;
        input.m_Time = time;
        input.m_TargetTime = time * 3;
        // The increment happens here, before m_Mirror is computed from the new value. The indices
        // passed are -1 to 7, and mirroring alternates starting with on: index -1 is mirrored, 0
        // is not, 1 is again.
        input.m_TargetIndex = target++;
        input.m_Reverse = time < 0;
        input.m_Mirror = target % 2 == 0;
        // Output and memory are shared by all nine samples, so each call starts from the state the
        // previous time left behind.
        EvaluateClip(constant, input, *output, *memory->m_ClipMemory);
        EvaluateRootMotion(constant, input, *output, *memory);
        EvaluateHumanClip(constant, input, *output, *memory);
        previous = time;
    }
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSkeletalSeeds);
    return 0;
}

// Reads one record as the mode byte says and uses it only if the read and its check both succeed.
// A single arena, local to this call, holds the record and all runtime memory built for it. A
// rejected input is a normal outcome and also returns 0.
int TestOneInput(const UInt8* data, size_t size)
{
    // At least the mode byte is needed. An input of exactly one byte goes on with an empty buffer,
    // and the limit of 65,536 bytes includes the mode byte.
    if (size < 1 || size > 1 << 16)
        return 0;
    const UInt8 mode = data[0];
    dynamic_array<UInt8> bytes;
    bytes.assign(data + 1, data + size);
    ArenaAllocator arena(kMemAnimation);
    EngineString problem;
    if ((mode & kModeClip) != 0)
    {
        ClipMuscleConstant* clip = ReadRoot<ClipMuscleConstant>(mode, bytes, arena);
        if (clip != nullptr && CheckMuscleClip(*clip, problem))
            EvaluateClipAtTimes(*clip, arena);
    }
    else if ((mode & kModeController) != 0)
    {
        ControllerConstant* controller = ReadRoot<ControllerConstant>(mode, bytes, arena);
        if (controller != nullptr && CheckControllerConstant(*controller, problem))
        {
            // Storing the sum in a volatile keeps the compiler from dropping the walk's reads as
            // unused. The walk comes before the run, so a bad index shows up in the simpler code
            // first.
            volatile float sink = WalkController(*controller, arena);
            (void)sink;
            RunController(*controller, arena);
        }
    }
    else
    {
        AvatarConstant* avatar = ReadRoot<AvatarConstant>(mode, bytes, arena);
        if (avatar != nullptr && CheckAvatarConstant(*avatar, problem))
            WalkAvatar(*avatar, arena);
    }
    return 0;
}

const FuzzTargetRegistration s_Registration("SkeletalBlobFuzzer", InitializeTarget, TestOneInput);
} // namespace
