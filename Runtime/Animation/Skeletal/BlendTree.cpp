/*
 * Turns blend parameters into a flat list of weighted clips. EvaluateBlendTree walks the node
 * array once from the root, asks ComputeNodeWeights for an inner node's child weights and
 * multiplies them by the node's own weight, until the clips receive the products. The 1D,
 * directional, polar and Cartesian rules fill the same child weight array, and the two band rules
 * also use the workspace's scratch vectors. Output and workspace are created beforehand and
 * reused; a workspace has to come from a tree with at least as many nodes as the one evaluated.
 */
#include "Runtime/Animation/Skeletal/BlendTree.h"

#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsOrigin(const Vector2f& v) { return v.x == 0 && v.y == 0; }

// Bounds how many clips under a node can have weight at once, recursing down to nodes without
// children. For a 1D node without a clip whose children count 1, 3 and 2, the neighbouring sums
// are 4 and 5, so the result is 5; another blend type gives 6.
UInt32 CountPlayingLeaves(const BlendTreeConstant& tree, UInt32 index)
{
    const BlendTreeNodeConstant& node = *tree.m_NodeArray[index];
    const UInt32 own = node.m_ClipID != kNoClip ? 1 : 0;
    UInt32 count = own;
    UInt32 previous = 0;
    for (UInt32 c = 0; c < node.m_ChildCount; ++c)
    {
        const UInt32 child = CountPlayingLeaves(tree, node.m_ChildIndices[c]);
        // Of a 1D node's children only two neighbours play at once.
        if (node.m_BlendType == kBlendTree1D)
            count = std::max(count, child + previous);
        else
            count += child;
        previous = child;
    }
    return count;
}

// The tree's value of the parameter with the identifier; 0 when the tree does not list it.
float ParameterValue(const BlendTreeConstant& tree, const ValueArray& parameters, UInt32 id)
{
    const ValueArrayConstant* constant = tree.m_BlendEventArrayConstant.IsNull() ? nullptr : tree.m_BlendEventArrayConstant.Get();
    const int index = FindValueIndex(constant, id);
    if (index < 0)
        return 0;
    const ValueConstant& value = constant->m_ValueArray[index];
    return value.m_Type == kFloatType && value.m_Index < parameters.m_FloatCount ? parameters.m_FloatValues[value.m_Index] : 0;
}

void Normalize(float* weights, UInt32 count)
{
    float sum = 0;
    for (UInt32 i = 0; i < count; ++i)
        sum += weights[i];
    // Authoring keeps one band weight positive; should none be, the weights stay 0 rather than NaN.
    if (sum <= 0)
        return;
    for (UInt32 i = 0; i < count; ++i)
        weights[i] /= sum;
}

// The pair tables are flat, with the entry for i against j at n * j + i. The offset (b, m) is
// projected on the pair vector (a, v.y): a zero offset gives 1, an offset equal to the vector
// gives 0. With v = (0, 1), k = 1 and scratch[i].y = 0.25, m is 0.25 and the result 0.75.
float PairWeightPolar(const Blend2dDataConstant& data, const Vector2f* scratch, const Vector2f& point, UInt32 i, UInt32 j)
{
    const UInt32 n = data.m_ChildCount;
    const Vector2f& v = data.m_ChildPairVectorArray[n * j + i];
    const float k = data.m_ChildPairAvgMagInvArray[n * j + i];
    float a = v.x;
    float b = scratch[i].x;
    if (IsOrigin(data.m_ChildPositionArray[i]))
        a = scratch[j].x;
    else if (IsOrigin(data.m_ChildPositionArray[j]))
        a = scratch[i].x;
    else if (v.x == 0 || IsOrigin(point))
        b = v.x;
    const float m = k * scratch[i].y;
    return 1 - (a * b + v.y * m) / (a * a + v.y * v.y);
}
} // namespace

UInt32 MaxPlayingLeaves(const BlendTreeConstant& tree)
{
    return tree.m_NodeCount == 0 ? 0 : CountPlayingLeaves(tree, 0);
}

BlendTreeOutput* CreateBlendTreeOutput(UInt32 capacity, RuntimeAllocator& allocator)
{
    BlendTreeOutput* output = ConstructRecords<BlendTreeOutput>(allocator, 1);
    if (output == nullptr)
        return nullptr;
    output->m_Leaves = ConstructRecords<BlendTreeLeaf>(allocator, capacity);
    output->m_Capacity = capacity;
    if (capacity != 0 && output->m_Leaves == nullptr)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeAllocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Leaves);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant& tree, RuntimeAllocator& allocator)
{
    BlendTreeWorkspace* workspace = ConstructRecords<BlendTreeWorkspace>(allocator, 1);
    if (workspace == nullptr)
        return nullptr;
    const UInt32 nodes = tree.m_NodeCount;
    // The child arrays are sized by the node count too, because a node's distinct children cannot
    // outnumber the nodes of the tree.
    workspace->m_NodeWeights = ConstructRecords<float>(allocator, nodes);
    workspace->m_ChildWeights = ConstructRecords<float>(allocator, nodes);
    workspace->m_Scratch = ConstructRecords<Vector2f>(allocator, nodes);
    if (nodes != 0 && (workspace->m_NodeWeights == nullptr || workspace->m_ChildWeights == nullptr ||
                       workspace->m_Scratch == nullptr))
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    allocator.Deallocate(workspace->m_NodeWeights);
    allocator.Deallocate(workspace->m_ChildWeights);
    allocator.Deallocate(workspace->m_Scratch);
    allocator.Deallocate(workspace);
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const ValueArray& parameters, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace)
{
    for (UInt32 i = 0; i < output.m_Capacity; ++i)
        output.m_Leaves[i].m_ClipID = kNoClip;
    output.m_Duration = 0;
    if (tree.m_NodeCount == 0)
    {
        output.m_Duration = 1;
        return;
    }
    float* nodeWeights = workspace.m_NodeWeights;
    std::fill(nodeWeights, nodeWeights + tree.m_NodeCount, 0.0f);
    nodeWeights[0] = 1;
    UInt32 leaves = 0;
    // A node's weight must be set before its turn, so children have to follow their parent in the
    // array; one that came earlier would be read at weight 0.
    for (UInt32 n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        const float weight = nodeWeights[n];
        if (node.m_ClipID != kNoClip && weight > 0)
        {
            if (leaves < output.m_Capacity)
            {
                BlendTreeLeaf& leaf = output.m_Leaves[leaves++];
                leaf = {weight, node.m_ClipID, node.m_Duration < 0, node.m_Mirror, node.m_CycleOffset};
            }
            // A negative duration is kept as a flag in the leaf, so its magnitude enters the sum.
            // Weights 0.25 and 0.75 with durations 2 and -4 give 0.5 + 3 = 3.5.
            output.m_Duration += std::fabs(node.m_Duration) * weight;
        }
        else if (node.m_ChildCount != 0)
        {
            const float x = ParameterValue(tree, parameters, node.m_BlendEventID);
            const float y = node.m_BlendType == kBlendTree1D ? 0 : ParameterValue(tree, parameters, node.m_BlendEventYID);
            float* childWeights = workspace.m_ChildWeights;
            std::fill(childWeights, childWeights + node.m_ChildCount, 0.0f);
            ComputeNodeWeights(node, workspace, childWeights, x, y);
            // The child weights move into nodeWeights before the next node reuses the buffer. The
            // plain assignment expects each child to have one parent; a second parent would
            // overwrite the first one's share.
            for (UInt32 c = 0; c < node.m_ChildCount; ++c)
                nodeWeights[node.m_ChildIndices[c]] = childWeights[c] * weight;
        }
    }
    if (leaves == 0)
        output.m_Duration = 1;
}

// Expects childWeights zeroed by the caller, since missing blend data or an unhandled blend type
// returns without writing, and the children then stay at 0.
void ComputeNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights, float x,
                        float y)
{
    switch (node.m_BlendType)
    {
    case kBlendTree1D:
    {
        if (node.m_Blend1dData.IsNull() || node.m_Blend1dData->m_ChildCount == 0)
            return;
        const Blend1dDataConstant& data = *node.m_Blend1dData;
        const float* thresholds = data.m_ChildThresholdArray.Get();
        const float clamped = std::clamp(x, thresholds[0], thresholds[data.m_ChildCount - 1]);
        for (UInt32 i = 0; i < data.m_ChildCount; ++i)
            childWeights[i] = Weight1D(thresholds, data.m_ChildCount, i, clamped);
        return;
    }
    case kBlendTree2DSimpleDirectional:
        if (!node.m_Blend2dData.IsNull())
            Weights2DDirectional(*node.m_Blend2dData, childWeights, x, y);
        return;
    case kBlendTree2DFreeformDirectional:
        if (!node.m_Blend2dData.IsNull())
            Weights2DPolarBands(*node.m_Blend2dData, childWeights, workspace.m_Scratch, x, y);
        return;
    case kBlendTree2DFreeformCartesian:
        if (!node.m_Blend2dData.IsNull())
            Weights2DCartesianBands(*node.m_Blend2dData, childWeights, workspace.m_Scratch, x, y);
        return;
    default: return;
    }
}

// The weight rises from the previous threshold to the child's own and falls towards the next. With
// thresholds 0, 1 and 3 and x = 1.5, child 0 gets 0, child 1 gets (1.5 - 3) / (1 - 3) = 0.75 and
// child 2 gets (1.5 - 1) / (3 - 1) = 0.25.
float Weight1D(const float* t, UInt32 count, UInt32 i, float x)
{
    if (x < t[i])
    {
        if (i == 0)
            return 1;
        if (t[i - 1] > x)
            return 0;
        return (x - t[i - 1]) / (t[i] - t[i - 1]);
    }
    if (i + 1 == count)
        return 1;
    if (t[i + 1] < x)
        return 0;
    // Equal neighbouring thresholds that x has reached: the later child, reached as well, takes it.
    if (t[i + 1] == t[i])
        return 0;
    return (x - t[i + 1]) / (t[i] - t[i + 1]);
}

void Weights2DDirectional(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const UInt32 n = data.m_ChildCount;
    std::fill(weights, weights + n, 0.0f);
    if (n == 0)
        return;
    if (n == 1)
    {
        weights[0] = 1;
        return;
    }
    const Vector2f* p = data.m_ChildPositionArray.Get();
    const Vector2f point{x, y};
    if (IsOrigin(point))
    {
        for (UInt32 k = 0; k < n; ++k)
            if (IsOrigin(p[k]))
            {
                weights[k] = 1;
                return;
            }
        std::fill(weights, weights + n, 1.0f / float(n));
        return;
    }
    int centre = -1, sideA = -1, sideB = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (UInt32 k = 0; k < n; ++k)
    {
        if (IsOrigin(p[k]))
        {
            if (centre >= 0)
                return; // two centre children: nothing plays
            centre = int(k);
            continue;
        }
        const float length = Magnitude(p[k]);
        const Vector2f d{p[k].x / length, p[k].y / length};
        const float dot = Dot(point, d);
        const float cross = d.x * point.y - point.x * d.y;
        // The sign of cross tells on which side of the child's direction the point lies, and the
        // largest dot with the unit direction picks the child nearest in angle on each side.
        if (cross > 0 ? dot > bestA : dot > bestB)
        {
            (cross > 0 ? bestA : bestB) = dot;
            (cross > 0 ? sideA : sideB) = int(k);
        }
    }
    float rest = 1;
    const float det = sideA >= 0 && sideB >= 0 ? p[sideB].y * p[sideA].x - p[sideA].y * p[sideB].x : 0;
    // A zero determinant (both sides on one line through the centre) counts as a missing side.
    if (det != 0)
    {
        // Solves point = wA * p[sideA] + wB * p[sideB]. With the sides at (1, 0) and (0, 1) and
        // the point at (0.25, 0.5), det is 1, wA 0.25 and wB 0.5, which leaves a rest of 0.25.
        const float wA = (p[sideB].y * x - p[sideB].x * y) / det;
        const float wB = (p[sideA].x * y - p[sideA].y * x) / det;
        rest = 1 - wA - wB;
        // Past the line through both side children their weights add up to more than 1, so they
        // are scaled: 1 and 3 become 0.25 and 0.75.
        if (rest < 0)
        {
            weights[sideA] = wA / (wA + wB);
            weights[sideB] = wB / (wA + wB);
            rest = 0;
        }
        else if (rest <= 1)
        {
            weights[sideA] = wA;
            weights[sideB] = wB;
        }
        else
            rest = 1;
    }
    if (centre >= 0)
        weights[centre] += rest;
    else
        for (UInt32 k = 0; k < n; ++k)
            weights[k] += rest / float(n);
}

float AngleBetween(const Vector2f& u, const Vector2f& v)
{
    // Both vectors must be non-zero. Rounding can push the cosine slightly past 1, where acos
    // returns NaN, hence the clamp.
    const float c = Dot(u, v) / (Magnitude(u) * Magnitude(v));
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

void Weights2DPolarBands(const Blend2dDataConstant& data, float* weights, Vector2f* scratch, float x, float y)
{
    const UInt32 n = data.m_ChildCount;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    const Vector2f point{x, y};
    const float magnitude = Magnitude(point);
    for (UInt32 i = 0; i < n; ++i)
    {
        float angle = 0;
        if (!IsOrigin(point) && !IsOrigin(p[i]))
        {
            angle = AngleBetween(p[i], point);
            if (p[i].x * y - p[i].y * x < 0)
                angle = -angle;
        }
        // All entries are filled before any weight is computed, because PairWeightPolar reads the
        // neighbour's entry as well.
        scratch[i] = Vector2f{angle, magnitude - data.m_ChildMagnitudeArray[i]};
    }
    for (UInt32 i = 0; i < n; ++i)
    {
        // The factor is the reciprocal of pi, the largest angle acos returns: a point in the
        // child's direction starts at 1, a quarter turn away at 0.5, the opposite way at 0.
        float w = 1 - std::fabs(scratch[i].x) * 0.31830987f;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (UInt32 k = 0; k < neighbours.m_Count; ++k)
        {
            const float h = PairWeightPolar(data, scratch, point, i, neighbours.m_NeighborArray[k]);
            if (h <= 0)
            {
                w = 0;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
    }
    Normalize(weights, n);
}

void Weights2DCartesianBands(const Blend2dDataConstant& data, float* weights, Vector2f* scratch, float x, float y)
{
    const UInt32 n = data.m_ChildCount;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    for (UInt32 i = 0; i < n; ++i)
        scratch[i] = Vector2f{x - p[i].x, y - p[i].y};
    for (UInt32 i = 0; i < n; ++i)
    {
        float w = 1;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (UInt32 k = 0; k < neighbours.m_Count; ++k)
        {
            const UInt32 j = neighbours.m_NeighborArray[k];
            if (j == i)
                continue;
            // Projects the offset from child i on the pair vector. With pair vector (2, 0),
            // inverse 0.25 and offset (0.5, 0), h is 1 - 1 * 0.25 = 0.75. The smallest h over the
            // neighbours is kept, so a negative one can end the loop.
            const float h = 1 - Dot(scratch[i], data.m_ChildPairVectorArray[n * j + i]) * data.m_ChildPairAvgMagInvArray[n * j + i];
            if (h < 0)
            {
                w = 0;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
    }
    // The raw weights need not sum to 1: 0.75 and 0.5 become 0.6 and 0.4.
    Normalize(weights, n);
}
