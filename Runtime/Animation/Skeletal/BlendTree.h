#pragma once
// Evaluating a blend tree: the current parameter values spread the root's weight down the nodes
// (one-dimensional thresholds, or one of the three two-dimensional algorithms), giving the playing
// leaves with weights summing to 1 and the tree's weighted duration. The output and the workspace
// are sized when the controller is created, so evaluation allocates nothing.

#include "Runtime/Animation/Skeletal/ControllerConstant.h"
#include "Runtime/Animation/Skeletal/RuntimeAllocator.h"

struct BlendTreeLeaf
{
    float m_Weight = 0;
    UInt32 m_ClipID = 0; // 0xFFFFFFFF marks an entry no leaf uses this frame
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr;
    UInt32 m_Capacity = 0; // the controller's leaf capacity
    float m_Duration = 0;  // weighted, in seconds
};

// Per node of one tree: the node weights, one node's child weights, and a float pair per child for
// the two-dimensional algorithms.
struct BlendTreeWorkspace
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    Vector2f* m_Scratch = nullptr;
};

inline constexpr UInt32 kNoClip = 0xFFFFFFFFu;

// The most leaves of the tree that can play at once.
UInt32 MaxPlayingLeaves(const BlendTreeConstant& tree);

// Null when refused (nothing is left allocated).
BlendTreeOutput* CreateBlendTreeOutput(UInt32 capacity, RuntimeAllocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeAllocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant& tree, RuntimeAllocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeAllocator& allocator);

// `parameters` holds the tree's own parameters, laid out by its m_BlendEventArrayConstant.
void EvaluateBlendTree(const BlendTreeConstant& tree, const ValueArray& parameters, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace);

void ComputeNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights, float x,
                        float y);
float Weight1D(const float* thresholds, UInt32 count, UInt32 i, float x);
void Weights2DDirectional(const Blend2dDataConstant& data, float* weights, float x, float y);
void Weights2DPolarBands(const Blend2dDataConstant& data, float* weights, Vector2f* scratch, float x, float y);
void Weights2DCartesianBands(const Blend2dDataConstant& data, float* weights, Vector2f* scratch, float x, float y);
float AngleBetween(const Vector2f& u, const Vector2f& v);
