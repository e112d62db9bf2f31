/*
 * Walks a controller blob from the top down and stops at the first thing that does not fit,
 * leaving a sentence about it in the caller's string. Each step proves what the next one
 * dereferences: an array is known to be present before its elements are read, and the machines are
 * checked before the layers that index them. The checker holds nothing but a reference to the
 * message, so a false result simply travels back up through short-circuited conditions. Value
 * arrays go through a free function, used for the controller's parameters and for the event values
 * of blend trees alike.
 */
#include "Runtime/Animation/Skeletal/ControllerConstantCheck.h"

#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
class ControllerChecker
{
public:
    explicit ControllerChecker(EngineString& problem) : m_Problem(problem) {}

    // Returns false so that a check can record its message and give up in a single return
    // statement or as the last operand of an || chain.
    bool Fail(const EngineString& text)
    {
        m_Problem = text;
        return false;
    }

    // A blob array: present when it has elements.
    template <class T> bool Present(UInt32 count, const OffsetPtr<T>& elements, const char* what)
    {
        // The order of the operands matters: a count of 0 passes even with a null pointer, and the
        // message is only formatted once both tests have failed.
        return count == 0 || !elements.IsNull() || Fail(Format("the %s are missing", what));
    }

    // An array of references: present, and every reference set.
    template <class T> bool AllPresent(UInt32 count, const OffsetPtr<OffsetPtr<T>>& elements, const char* what)
    {
        // Has to come first, because the loop indexes the array; with a count of 0 the loop does
        // not run at all.
        if (!Present(count, elements, what))
            return false;
        for (UInt32 i = 0; i < count; ++i)
            if (elements[i].IsNull())
                return Fail(Format("%s %u is missing", what, i));
        return true;
    }

    // Machines go before layers because Layer dereferences the machine it names. Parameters depend
    // on neither and come last.
    bool Controller(const ControllerConstant& controller)
    {
        if (!AllPresent(controller.m_StateMachineCount, controller.m_StateMachineArray, "state machines") ||
            !AllPresent(controller.m_LayerCount, controller.m_HumanLayerArray, "layers"))
            return false;
        for (UInt32 m = 0; m < controller.m_StateMachineCount; ++m)
            if (!Machine(*controller.m_StateMachineArray[m], m))
                return false;
        for (UInt32 l = 0; l < controller.m_LayerCount; ++l)
            if (!Layer(controller, *controller.m_HumanLayerArray[l], l))
                return false;
        return Parameters(controller);
    }

    bool Values(const ValueArrayConstant& values) { return CheckValueArrayConstant(values, m_Problem); }

private:
    // Relies on Controller having passed the machine array through AllPresent, so that an index in
    // range is enough to dereference the machine.
    bool Layer(const ControllerConstant& controller, const HumanLayerConstant& layer, UInt32 index)
    {
        if (layer.m_StateMachineIndex >= controller.m_StateMachineCount)
            return Fail(Format("layer %u runs state machine %u of %u", index, layer.m_StateMachineIndex,
                               controller.m_StateMachineCount));
        const StateMachineConstant& machine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
        // A machine without motion sets fails here for any layer, as no unsigned index is below 0.
        if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
            return Fail(Format("layer %u takes motion set %u of %u", index, layer.m_StateMachineMotionSetIndex,
                               machine.m_MotionSetCount));
        // A layer without a skeleton mask passes. The node indices in a mask are not compared with
        // anything, as no skeleton is at hand here.
        return layer.m_SkeletonMask.IsNull() ||
               Present(layer.m_SkeletonMask->m_Count, layer.m_SkeletonMask->m_Data, "skeleton mask elements");
    }

    // The state count found here is the bound handed down to the transitions, both those from any
    // state and those of a single state; `index` only serves the message.
    bool Machine(const StateMachineConstant& machine, UInt32 index)
    {
        const UInt32 states = machine.m_StateConstantCount;
        if (!AllPresent(states, machine.m_StateConstantArray, "states") ||
            !AllPresent(machine.m_AnyStateTransitionConstantCount, machine.m_AnyStateTransitionConstantArray, "transitions"))
            return false;
        // Also refuses a machine without states, since even default state 0 is then out of range.
        if (machine.m_DefaultState >= states)
            return Fail(Format("state machine %u starts in state %u of %u", index, machine.m_DefaultState, states));
        for (UInt32 t = 0; t < machine.m_AnyStateTransitionConstantCount; ++t)
            if (!Transition(*machine.m_AnyStateTransitionConstantArray[t], states))
                return false;
        for (UInt32 s = 0; s < states; ++s)
            if (!State(*machine.m_StateConstantArray[s], machine.m_MotionSetCount, states, s))
                return false;
        return true;
    }

    bool Transition(const TransitionConstant& transition, UInt32 states)
    {
        if (transition.m_DestinationState >= states)
            return Fail(Format("a transition leads to state %u of %u", transition.m_DestinationState, states));
        return AllPresent(transition.m_ConditionConstantCount, transition.m_ConditionConstantArray, "conditions");
    }

    // The arrays per motion set are indexed by the machine's motion sets, so the state's own count
    // must equal the machine's before anything else is looked at.
    bool State(const StateConstant& state, UInt32 motionSets, UInt32 states, UInt32 index)
    {
        if (state.m_MotionSetCount != motionSets)
            return Fail(Format("state %u has %u motion sets, its machine %u", index, state.m_MotionSetCount, motionSets));
        if (!Present(motionSets, state.m_BlendTreeConstantIndexArray, "blend tree indices") ||
            !Present(motionSets, state.m_LeafInfoArray, "leaf infos") ||
            !AllPresent(state.m_TransitionConstantCount, state.m_TransitionConstantArray, "transitions") ||
            !AllPresent(state.m_BlendTreeConstantCount, state.m_BlendTreeConstantArray, "blend trees"))
            return false;
        for (UInt32 t = 0; t < state.m_TransitionConstantCount; ++t)
            if (!Transition(*state.m_TransitionConstantArray[t], states))
                return false;
        for (UInt32 m = 0; m < motionSets; ++m)
        {
            const SInt32 tree = state.m_BlendTreeConstantIndexArray[m];
            // The sign is tested before the cast, which would turn a negative index into a huge
            // unsigned one. With 2 trees, -1, 0 and 1 pass while -2 and 2 fail; -1 passes without
            // naming a tree.
            if (tree < -1 || (tree >= 0 && UInt32(tree) >= state.m_BlendTreeConstantCount))
                return Fail(Format("state %u plays blend tree %d of %u", index, tree, state.m_BlendTreeConstantCount));
            if (!Present(state.m_LeafInfoArray[m].m_Count, state.m_LeafInfoArray[m].m_IDArray, "leaf identifiers"))
                return false;
        }
        // Covers the trees that no motion set refers to as well, because ControllerLeafCapacity
        // visits every tree of a state.
        for (UInt32 b = 0; b < state.m_BlendTreeConstantCount; ++b)
            if (!BlendTree(*state.m_BlendTreeConstantArray[b]))
                return false;
        return true;
    }

    // Makes two passes over the nodes. The first bounds the child indices, the second uses them to
    // index hasParent and therefore cannot come earlier.
    bool BlendTree(const BlendTreeConstant& tree)
    {
        // Needs its own test, because AllPresent accepts an empty array.
        if (tree.m_NodeCount == 0)
            return Fail("a blend tree has no nodes");
        if (!AllPresent(tree.m_NodeCount, tree.m_NodeArray, "blend tree nodes"))
            return false;
        if (!tree.m_BlendEventArrayConstant.IsNull() && !Values(*tree.m_BlendEventArrayConstant))
            return false;
        for (UInt32 n = 0; n < tree.m_NodeCount; ++n)
            if (!Node(*tree.m_NodeArray[n], n, tree.m_NodeCount))
                return false;
        // A node listed by several parents would be counted once per path, which grows exponentially
        // with the depth when the leaf capacity is sized.
        dynamic_array<UInt8> hasParent(tree.m_NodeCount, 0, kMemAnimation);
        // If nodes 0 and 1 both list child 2, node 0 marks it, node 1 finds the mark and the tree
        // is refused. A node listing the same child twice is refused in the same way.
        for (UInt32 n = 0; n < tree.m_NodeCount; ++n)
        {
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
            for (UInt32 c = 0; c < node.m_ChildCount; ++c)
            {
                const UInt32 child = node.m_ChildIndices[c];
                if (hasParent[child] != 0)
                    return Fail(Format("blend tree node %u has more than one parent", child));
                hasParent[child] = 1;
            }
        }
        return true;
    }

    // A child must have a higher index than its parent. This rules out cycles and self references:
    // a walk down the tree keeps rising and has to end before the node count.
    bool Node(const BlendTreeNodeConstant& node, UInt32 index, UInt32 nodes)
    {
        const UInt32 children = node.m_ChildCount;
        if (!Present(children, node.m_ChildIndices, "child indices"))
            return false;
        for (UInt32 c = 0; c < children; ++c)
            if (node.m_ChildIndices[c] <= index || node.m_ChildIndices[c] >= nodes)
                return Fail(Format("blend tree node %u has child %u (children come after, among %u nodes)", index,
                                   node.m_ChildIndices[c], nodes));
        // A node without children has nothing to blend, so its type and blend data are not looked
        // at.
        if (children == 0)
            return true;
        if (node.m_BlendType == kBlendTree1D)
        {
            if (node.m_Blend1dData.IsNull())
                return Fail(Format("blend tree node %u has no thresholds", index));
            const Blend1dDataConstant& data = *node.m_Blend1dData;
            // A threshold count of 0 is let through whatever the number of children; any other
            // count must match it exactly.
            if (data.m_ChildCount != 0 && data.m_ChildCount != children)
                return Fail(Format("blend tree node %u has %u thresholds for %u children", index, data.m_ChildCount, children));
            return Present(data.m_ChildCount, data.m_ChildThresholdArray, "thresholds");
        }
        // Compares by the order of the enumeration: types past this one need no blend data, and
        // what remains after the 1D case goes to the 2D checks.
        if (node.m_BlendType > kBlendTree2DFreeformCartesian)
            return true; // no weights computed
        return BlendData2D(node, index, children);
    }

    bool Sized(UInt32 count, UInt32 expected, UInt32 node, const char* what)
    {
        return count == expected || Fail(Format("blend tree node %u has %u %s, not %u", node, count, what, expected));
    }

    // Called with the number of children, which is not 0 here because Node has already returned
    // for a node without any.
    bool BlendData2D(const BlendTreeNodeConstant& node, UInt32 index, UInt32 n)
    {
        if (node.m_Blend2dData.IsNull())
            return Fail(Format("blend tree node %u has no positions", index));
        const Blend2dDataConstant& data = *node.m_Blend2dData;
        if (!Sized(data.m_ChildCount, n, index, "positions") || !Present(n, data.m_ChildPositionArray, "positions"))
            return false;
        if (node.m_BlendType == kBlendTree2DSimpleDirectional)
            return true; // positions alone
        const bool polar = node.m_BlendType == kBlendTree2DFreeformDirectional;
        // Pair arrays hold n * n entries, so 4 children need 16 vectors and 16 factors. Magnitudes
        // must match the children only for the freeform directional type; otherwise a count above
        // 0 just needs its array, which the next test sees to.
        if ((polar && !Sized(data.m_ChildMagnitudeCount, n, index, "magnitudes")) ||
            !Sized(data.m_ChildPairVectorCount, n * n, index, "pair vectors") ||
            !Sized(data.m_ChildPairAvgMagInvCount, n * n, index, "pair factors") ||
            !Sized(data.m_ChildNeighborListCount, n, index, "neighbour lists"))
            return false;
        if (!Present(data.m_ChildMagnitudeCount, data.m_ChildMagnitudeArray, "magnitudes") ||
            !Present(n * n, data.m_ChildPairVectorArray, "pair vectors") ||
            !Present(n * n, data.m_ChildPairAvgMagInvArray, "pair factors") ||
            !Present(n, data.m_ChildNeighborListArray, "neighbour lists"))
            return false;
        for (UInt32 i = 0; i < n; ++i)
        {
            const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
            if (!Present(list.m_Count, list.m_NeighborArray, "neighbours"))
                return false;
            // A neighbour is the position of a child within this node, so it is bounded by the
            // number of children and not by the nodes of the tree.
            for (UInt32 k = 0; k < list.m_Count; ++k)
                if (list.m_NeighborArray[k] >= n)
                    return Fail(Format("blend tree node %u: child %u has neighbour %u of %u", index, i, list.m_NeighborArray[k], n));
        }
        return true;
    }

    // Runs the constant's own check first, as the loop below reads its value array without testing
    // it again.
    bool Parameters(const ControllerConstant& controller)
    {
        if (controller.m_Values.IsNull())
            return true;
        const ValueArrayConstant& values = *controller.m_Values;
        if (!Values(values))
            return false;
        if (values.m_Count == 0)
            return true;
        if (controller.m_DefaultValues.IsNull())
            return Fail("the parameters have no default values");
        const ValueArray& defaults = *controller.m_DefaultValues;
        // Bounds looked up by a value's type number: 0 for vectors, 1 for floats, 3 for integers
        // and 4 for bools. With 2 default floats, a value of type 1 passes with slot 0 or 1 and
        // fails with slot 2.
        const UInt32 slots[5] = {defaults.m_VectorCount, defaults.m_FloatCount, 0, defaults.m_IntCount, defaults.m_BoolCount};
        for (UInt32 i = 0; i < values.m_Count; ++i)
        {
            const ValueConstant& value = values.m_ValueArray[i];
            // The type is tested first so that `slots` is not read past its end.
            if (value.m_Type < 5 && value.m_Type != kUnstoredType && value.m_Index >= slots[value.m_Type])
                return Fail(Format("parameter %u has default slot %u of %u", i, value.m_Index, slots[value.m_Type]));
        }
        return Present(defaults.m_BoolCount, defaults.m_BoolValues, "default bools") &&
               Present(defaults.m_IntCount, defaults.m_IntValues, "default integers") &&
               Present(defaults.m_FloatCount, defaults.m_FloatValues, "default floats") &&
               Present(defaults.m_VectorCount, defaults.m_VectorValues, "default vectors");
    }

    // Refers to the caller's string, which must outlive the checker; it is written only when a
    // check fails.
    EngineString& m_Problem;
};
} // namespace

// Counts the values of each type in a first pass, then demands that every stored value's slot lies
// below the count of its type.
bool CheckValueArrayConstant(const ValueArrayConstant& values, EngineString& problem)
{
    if (values.m_Count != 0 && values.m_ValueArray.IsNull())
    {
        problem = "the values are missing";
        return false;
    }
    UInt32 perType[5] = {};
    for (UInt32 i = 0; i < values.m_Count; ++i)
        if (values.m_ValueArray[i].m_Type < 5)
            ++perType[values.m_ValueArray[i].m_Type];
    for (UInt32 i = 0; i < values.m_Count; ++i)
    {
        const ValueConstant& value = values.m_ValueArray[i];
        // Three values of type 1 may use slots 0, 1 and 2. Slot 3 fails, because an array built
        // from this constant is expected to hold only three of that type.
        if (value.m_Type < 5 && value.m_Type != kUnstoredType && value.m_Index >= perType[value.m_Type])
        {
            problem = Format("value %u of type %u has slot %u of %u", i, value.m_Type, value.m_Index, perType[value.m_Type]);
            return false;
        }
    }
    return true;
}

bool CheckControllerConstant(const ControllerConstant& controller, EngineString& problem)
{
    return ControllerChecker(problem).Controller(controller);
}
