/*
 * Builds one animated character in memory and steps it. The constructor makes the constant records
 * first (skeleton and human, then clips, then controller), because the memory, workspace and
 * output of the instance are created from them. It then links the clips, leaf memories and clip
 * outputs into per-layer tables. Frame reads those tables and leaves its results in the same
 * memory and output, so successive calls continue one animation instead of repeating a single
 * frame.
 */
#pragma once
// A humanoid animator's controller built from records for the benchmarks: two layers, the base one a
// 2D Cartesian blend tree of four clips, the upper one overriding with a fifth clip, on a 64-node
// humanoid. Frame runs one frame of the controller (state machines, layers, root motion).

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/Skeletal/BlendTree.h"
#include "Runtime/Animation/Skeletal/ControllerEvaluation.h"
#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/MuscleClipEvaluation.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"
#include "Runtime/Animation/Skeletal/Tests/ClipTestSupport.h"
#include "Runtime/Animation/Tests/ControllerTestSupport.h"

#include <random>
#include <vector>

namespace benchscene
{
using controllertest::ID;
using controllertest::New;
using controllertest::SetArray;
using controllertest::SetReferences;

constexpr int kNodes = 64;
constexpr int kClips = 5;
// The curve order is a contract with the constructor, which points the clip's index array at
// curves 0-13 for motion and root and at 14 onwards for the muscles.
constexpr UInt32 kCurves = 7 + 7 + human::kBodyMuscleCount; // motion, root, body muscles
constexpr float kDeltaTime = 1.0f / 60;
// Strictly inside the unit square of clip positions set up in BuildController, so it coincides
// with no clip; the nearest is clip 2 at (0, 1), 0.5 away.
const Vector2f kBlendPoint(0.3f, 0.6f);

// Not to be copied: the tables hold raw pointers into this object's own vectors, and the
// destructor destroys what the instance pointers refer to.
struct ControllerScene
{
    // Constant records come from the arena and are not destroyed one by one; instance data comes
    // from the heap and is undone in the destructor. Both allocators are declared first because
    // the initializers of avatar and controller already use the arena, and members are destroyed
    // in reverse order.
    ArenaAllocator arena{kMemAnimation};
    HeapAllocator heap{kMemAnimation};
    AvatarConstant* avatar = New<AvatarConstant>(arena);
    ControllerConstant* controller = New<ControllerConstant>(arena);
    std::vector<ClipMuscleConstant*> clips;
    std::vector<std::vector<float>> samples; // per clip: two frames of kCurves values
    AvatarMemory* memory;
    AvatarWorkspace* workspace;
    AvatarOutput* output;
    AvatarInput input;
    // Indexed by layer, then by clip within the layer. The tables below keep the address of each
    // row's storage, so a row must not grow once it has been entered there.
    std::vector<std::vector<const ClipMuscleConstant*>> clipRows;
    std::vector<std::vector<LeafClipMemory*>> leafRows;
    std::vector<const ClipMuscleConstant* const*> clipTable;
    std::vector<LeafClipMemory* const*> leafTable;
    ControllerClipTables tables;

    // BuildAvatar and BuildController must both run before the Create calls, which take their
    // records as input.
    ControllerScene()
    {
        BuildAvatar();
        // The fixed seed gives the same curves on each run of a build, so timings compare like
        // with like.
        std::mt19937 random(43);
        std::uniform_real_distribution<float> muscle(-0.5f, 0.5f);
        for (int c = 0; c < kClips; ++c)
        {
            std::vector<float> values(2 * kCurves);
            for (float& v : values)
                v = muscle(random);
            ClipMuscleConstant* clip = New<ClipMuscleConstant>(arena);
            clip->m_Clip.Reset(cliptest::DenseTestClip(arena, values, kCurves, 1.0f, 0.0f));
            for (int i = 0; i < 14; ++i)
                clip->m_IndexArray[i] = i; // motion, then root
            // Muscle m reads curve 14 + m: muscle 0 takes curve 14, and the last one takes curve
            // kCurves - 1.
            for (int m = 0; m < human::kBodyMuscleCount; ++m)
                clip->m_IndexArray[kBodyMuscleChannels + m] = 14 + m;
            clip->m_LoopBlend = true;
            clips.push_back(clip);
            samples.push_back(values);
        }
        BuildController();
        memory = CreateAvatarMemory(*avatar, heap);
        workspace = CreateAvatarWorkspace(*avatar, heap);
        output = CreateAvatarOutput(*avatar, heap);
        // The controller's memory and workspace are attached by hand to the avatar's, which is why
        // the destructor releases them separately.
        memory->m_ControllerMemory.Reset(CreateControllerMemory(*controller, *avatar, heap));
        workspace->m_ControllerWorkspace = CreateControllerWorkspace(*controller, *avatar, heap);
        // The weight is instance state, so it is set on the created memory, not on the layer
        // record.
        memory->m_ControllerMemory->m_LayerWeights[1] = 0.5f;
        ValueArray& values = *memory->m_ControllerMemory->m_Values;
        // Float slots 0 and 1 are "X" and "Y", as numbered by the value constants in
        // BuildController.
        values.m_FloatValues[0] = kBlendPoint.x;
        values.m_FloatValues[1] = kBlendPoint.y;
        // Each row must list its clips in the order of the clip IDs given to that layer's state:
        // C0 to C3 for "Move", C4 for "Wave".
        clipRows = {{clips[0], clips[1], clips[2], clips[3]}, {clips[4]}};
        leafRows.resize(2);
        for (UInt32 l = 0; l < 2; ++l)
        {
            for (UInt32 s = 0; s < clipRows[l].size(); ++s)
            {
                leafRows[l].push_back(CreateLeafClipMemory(*clipRows[l][s], true, nullptr, heap));
                workspace->m_ControllerWorkspace->m_ClipOutputs[l][s] = CreateClipOutput(*clipRows[l][s], heap);
            }
            // Taken only after the inner loop, since push_back may move a row's storage and leave
            // an earlier pointer dangling.
            clipTable.push_back(clipRows[l].data());
            leafTable.push_back(leafRows[l].data());
        }
        // The same holds one level up: both outer vectors are complete before their addresses are
        // stored.
        tables = {clipTable.data(), leafTable.data()};
        input.m_DeltaTime = kDeltaTime;
    }

    ~ControllerScene()
    {
        // Teardown runs from the inside out: the clip outputs are reached through the controller
        // workspace, and the controller memory through the avatar memory, so each holder goes
        // after what it holds.
        ControllerWorkspace* controllerWorkspace = workspace->m_ControllerWorkspace;
        for (UInt32 l = 0; l < 2; ++l)
            for (UInt32 s = 0; s < leafRows[l].size(); ++s)
            {
                DestroyLeafClipMemory(leafRows[l][s], heap);
                DestroyClipOutput(controllerWorkspace->m_ClipOutputs[l][s], heap);
            }
        DestroyControllerWorkspace(controllerWorkspace, heap);
        DestroyControllerMemory(memory->m_ControllerMemory.Get(), heap);
        DestroyAvatarOutput(output, heap);
        DestroyAvatarWorkspace(workspace, heap);
        heap.Deallocate(memory);
    }

    // The human skeleton is the avatar skeleton: 19 body nodes, then 45 more under the hands and head.
    void BuildAvatar()
    {
        // Parent of each body node, -1 for the root. A parent's index is lower than its child's
        // throughout the skeleton.
        const int body[] = {-1, 0, 1, 1, 2, 3, 4, 5, 1, 8, 9, 10, 9, 9, 12, 13, 14, 15, 11};
        Skeleton* skeleton = New<Skeleton>(arena);
        skeleton->m_Count = kNodes;
        skeleton->m_Node.Reset(New<Node>(arena, kNodes));
        skeleton->m_ID.Reset(New<UInt32>(arena, kNodes));
        skeleton->m_AxesCount = kNodes;
        skeleton->m_AxesArray.Reset(New<Axes>(arena, kNodes));
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, arena);
        for (int i = 0; i < kNodes; ++i)
        {
            // Nodes 19-39 hang from the two hand nodes, odd ones from 17 and even ones from 16;
            // nodes 40-63 form a single chain that continues from node 39.
            skeleton->m_Node[i].m_ParentId = i < 19 ? body[i] : (i < 40 ? 16 + i % 2 : i - 1);
            // The root refers to no axes; any other node uses the entry with its own index.
            skeleton->m_Node[i].m_AxesId = i == 0 ? -1 : i;
            skeleton->m_ID[i] = UInt32(1000 + i);
            pose->m_X[i].t = float4{0.01f * float(i % 7), 0.1f, 0, 0};
        }
        Human* human = New<Human>(arena);
        human->m_Skeleton.Reset(skeleton);
        human->m_SkeletonPose.Reset(pose);
        // The order follows the body nodes above: entry b is node b + 1, so the hips are node 1,
        // the left hand 16 and the jaw 18. Node 0 is the root above the hips and is no human bone.
        const int bones[] = {human::kHips, human::kLeftUpperLeg, human::kRightUpperLeg, human::kLeftLowerLeg,
                             human::kRightLowerLeg, human::kLeftFoot, human::kRightFoot, human::kSpine,
                             human::kChest, human::kNeck, human::kHead, human::kLeftUpperArm, human::kRightUpperArm,
                             human::kLeftLowerArm, human::kRightLowerArm, human::kLeftHand, human::kRightHand, human::kJaw};
        for (int b = 0; b < 18; ++b)
            human->m_HumanBoneIndex[bones[b]] = b + 1;
        avatar->m_Skeleton.Reset(skeleton);
        avatar->m_SkeletonPose.Reset(pose);
        avatar->m_Human.Reset(human);
        avatar->m_HumanSkeletonIndexCount = kNodes;
        avatar->m_HumanSkeletonIndexArray.Reset(New<SInt32>(arena, kNodes));
        // An identity map, because the human and the avatar share one skeleton.
        for (int i = 0; i < kNodes; ++i)
            avatar->m_HumanSkeletonIndexArray[i] = i;
    }

    // Layer 0: a 2D Cartesian tree of clips 0-3 at the corners of the unit square on "X" and "Y";
    // layer 1 (overriding, weight 0.5): clip 4.
    void BuildController()
    {
        BlendTreeNodeConstant* root = New<BlendTreeNodeConstant>(arena);
        root->m_BlendType = kBlendTree2DFreeformCartesian;
        root->m_BlendEventID = ID("X");
        root->m_BlendEventYID = ID("Y");
        // Indices into the tree's node array filled below, where the root is node 0 and the leaves
        // of C0 to C3 are nodes 1 to 4, in the order of the corners.
        SetArray(arena, root->m_ChildCount, root->m_ChildIndices, {1u, 2u, 3u, 4u});
        const Vector2f corners[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
        Blend2dDataConstant* data = New<Blend2dDataConstant>(arena);
        data->m_ChildCount = 4;
        data->m_ChildPositionArray.Reset(New<Vector2f>(arena, 4));
        // One entry for each ordered pair of the four children, 4 × 4.
        data->m_ChildPairVectorCount = data->m_ChildPairAvgMagInvCount = 16;
        data->m_ChildPairVectorArray.Reset(New<Vector2f>(arena, 16));
        data->m_ChildPairAvgMagInvArray.Reset(New<float>(arena, 16));
        data->m_ChildNeighborListCount = 4;
        data->m_ChildNeighborListArray.Reset(New<MotionNeighborList>(arena, 4));
        for (UInt32 i = 0; i < 4; ++i)
        {
            data->m_ChildPositionArray[i] = corners[i];
            MotionNeighborList& list = data->m_ChildNeighborListArray[i];
            list.m_Count = 3;
            list.m_NeighborArray.Reset(New<UInt32>(arena, 3));
            for (UInt32 j = 0, k = 0; j < 4; ++j)
            {
                // A child is not its own neighbor, and its zero vector would make the division
                // below divide by zero.
                if (j == i)
                    continue;
                list.m_NeighborArray[k++] = j;
                const Vector2f v(corners[j].x - corners[i].x, corners[j].y - corners[i].y);
                // Row j, column i holds the vector from child i to child j.
                data->m_ChildPairVectorArray[4 * j + i] = v;
                // One over the squared length of that vector: for i = 0 and j = 3, entry 12 gets v
                // = (1, 1) and 0.5; pairs along a side get 1.
                data->m_ChildPairAvgMagInvArray[4 * j + i] = 1 / (v.x * v.x + v.y * v.y);
            }
        }
        root->m_Blend2dData.Reset(data);
        const char* names[kClips] = {"C0", "C1", "C2", "C3", "C4"};
        BlendTreeConstant* tree = New<BlendTreeConstant>(arena);
        SetReferences(arena, tree->m_NodeCount, tree->m_NodeArray,
                      {root, controllertest::Leaf(arena, names[0], 1), controllertest::Leaf(arena, names[1], 1),
                       controllertest::Leaf(arena, names[2], 1), controllertest::Leaf(arena, names[3], 1)});
        tree->m_BlendEventArrayConstant.Reset(New<ValueArrayConstant>(arena));
        SetArray(arena, tree->m_BlendEventArrayConstant->m_Count, tree->m_BlendEventArrayConstant->m_ValueArray,
                 {ValueConstant{ID("X"), 0, kFloatType, 0}, ValueConstant{ID("Y"), 0, kFloatType, 1}});
        BlendTreeConstant* single = New<BlendTreeConstant>(arena);
        SetReferences(arena, single->m_NodeCount, single->m_NodeArray, {controllertest::Leaf(arena, names[4], 1)});

        StateConstant* blended = controllertest::State(arena, "Move", {tree}, {0}, {{ID("C0"), ID("C1"), ID("C2"), ID("C3")}});
        StateConstant* upper = controllertest::State(arena, "Wave", {single}, {0}, {{ID("C4")}});
        blended->m_Loop = upper->m_Loop = true;
        std::vector<StateMachineConstant*> machines;
        std::vector<HumanLayerConstant*> layers;
        for (StateConstant* state : {blended, upper})
        {
            StateMachineConstant* machine = New<StateMachineConstant>(arena);
            machine->m_MotionSetCount = 1;
            SetReferences(arena, machine->m_StateConstantCount, machine->m_StateConstantArray, {state});
            HumanLayerConstant* layer = New<HumanLayerConstant>(arena);
            // Read before the push_back below, so the first layer gets machine 0 and the second
            // machine 1.
            layer->m_StateMachineIndex = UInt32(machines.size());
            layer->m_BodyMask = HumanPoseMask::Full();
            machines.push_back(machine);
            layers.push_back(layer);
        }
        SetReferences(arena, controller->m_LayerCount, controller->m_HumanLayerArray, layers);
        SetReferences(arena, controller->m_StateMachineCount, controller->m_StateMachineArray, machines);
        controller->m_Values.Reset(New<ValueArrayConstant>(arena));
        SetArray(arena, controller->m_Values->m_Count, controller->m_Values->m_ValueArray,
                 {ValueConstant{ID("X"), 0, kFloatType, 0}, ValueConstant{ID("Y"), 0, kFloatType, 1}});
        ValueArray* defaults = New<ValueArray>(arena);
        // Two floats, one for each value constant above; the constructor later writes the blend
        // point over the instance's copies.
        SetArray(arena, defaults->m_FloatCount, defaults->m_FloatValues, {0.0f, 0.0f});
        controller->m_DefaultValues.Reset(defaults);
    }

    void Frame()
    {
        UpdateStateMachines(*avatar, input, *output, *memory, *workspace, controller);
        EvaluateController(*avatar, input, *output, *memory, *workspace, *controller, tables);
        IntegrateRootMotion(*avatar, input, *output, *memory, *workspace);
        // Cleared last, so the three calls of a frame start from the same flag and later frames
        // see it false.
        memory->m_FirstEval = false;
    }
};
} // namespace benchscene
