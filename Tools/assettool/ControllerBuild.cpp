// assettool: animator controllers of a description. Keys of an "object AnimatorController":
//   name = "Figure"
//   parameters = [ { name = "Speed", type = "float", default = 0 } ... ]   types float, int, bool, vector
//            (a vector's default is [ x y z w ])
//   layers = [ { name = "Base Layer", machine = 0, motionset = 0, blending = "override" (or "additive"),
//                ikpass = false, bodymask = true, skeletonmask = [ "Hips/Spine" ... ] } ... ]
//   machines = [ { default = "Idle", motionsets = 1, states = [ STATE ... ], anystate = [ TRANSITION ... ] } ... ]
//   STATE = { name = "Idle", tag = "", speed = 1, cycleoffset = 0, loop = true, mirror = false, ikonfeet = true,
//             motions = [ MOTION ... ] (one per motion set), transitions = [ TRANSITION ... ] }
//   MOTION = { } (none) | { clip = @5 } | { blend = "1d", parameter = "Speed", children = [ { clip = @5, threshold = 0 } ... ] }
//            | { blend = "2d-simple", "2d-freeform-directional" or "2d-cartesian", parameter = "X", parametery = "Y",
//                children = [ { clip = @5, position = [ x y ] } ... ] }
//            (a "2d-freeform-directional" child also lists its neighbours: neighbours = [ 1 2 ], indices of
//            other children of the blend)
//   TRANSITION = { to = "Run", duration = 0.25, offset = 0, atomic = true,
//                  conditions = [ { mode = 3, parameter = "Speed", threshold = 0.5, exittime = 0 } ... ] }
// Clips are AnimationClip objects of the same file; a leaf's identifier is its clip's name, its duration
// the clip's length. m_AnimationClips lists the clips in the animator's binding order.
#include "Tools/assettool/ControllerBuild.h"

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Skeletal/BlendTree.h"
#include "Runtime/Animation/Skeletal/ControllerConstant.h"
#include "Runtime/Animation/Skeletal/ControllerConstantCheck.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"
#include "Runtime/Serialize/TransferFunctions/BlobWrite.h"
#include "Tools/assettool/DescriptionReading.h"

#include <cmath>
#include <map>

namespace
{
// One clip of a motion. The reference points into the description, which must therefore outlive
// the builder. The clip's name and duration are empty until State has looked the reference up, and
// Tree and Build rely on them being filled by then.
struct Leaf
{
    const DescriptionValue* reference = nullptr;
    ControllerClip clip;
    float threshold = 0;
    Vector2f position;
    std::vector<UInt32> neighbours;
    int neighboursLine = 0; // 0: none given
};

// A motion as read, before it becomes a blend tree record. Type -1 has no leaves, type -2 has
// exactly one, and a blend has one leaf per child in the order of the description.
struct Motion
{
    int type = -1; // -1 none, -2 a clip alone, else the blend type
    std::string parameterX, parameterY;
    std::vector<Leaf> leaves;
};

// Everything the records need, named by ID: the table of names behind them.
class ControllerBuilder
{
public:
    // The records are made in the controller's own arena, so they stay valid after the builder is
    // gone. The controller and the lookup are held by reference and must live as long as the
    // builder.
    ControllerBuilder(const std::string& sourceName, AnimatorController& controller, const ControllerClipLookup& lookup)
        : m_Read(sourceName), m_Controller(controller), m_Lookup(lookup), m_Arena(controller.GetBlobArena())
    {
    }
    bool Build(const DescriptionObject& object, std::vector<DescriptionValue>& clips);

private:
    // Gives the ID of a name, which is its hash, and notes the pair in the table that goes to the
    // controller at the end. Naming the same text again changes nothing, because emplace keeps an
    // entry that exists.
    UInt32 Name(const std::string& name)
    {
        const UInt32 id = UInt32(StringToHash(name.c_str()));
        m_TOS.emplace(id, name.c_str());
        return id;
    }
    template <class T> T* New(size_t count = 1) { return ConstructRecords<T>(m_Arena, count); }
    // Fills a counted array whose elements point to records made earlier. The records themselves
    // are not copied, so a change made to one of them later is still seen through the array; Build
    // counts on this when it adds leaf infos to finished states.
    template <class T> void SetReferences(UInt32& count, OffsetPtr<OffsetPtr<T>>& array, const std::vector<T*>& records)
    {
        count = UInt32(records.size());
        OffsetPtr<T>* block = New<OffsetPtr<T>>(records.size());
        array.Reset(block);
        for (size_t i = 0; i < records.size(); ++i)
            block[i].Reset(records[i]);
    }
    // Copies the values into the arena and sets the count with them, so the two cannot disagree.
    // The vector is free to go afterwards. An empty vector gives a count of 0.
    template <class T> void SetArray(UInt32& count, OffsetPtr<T>& array, const std::vector<T>& values)
    {
        count = UInt32(values.size());
        T* block = New<T>(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            block[i] = values[i];
        array.Reset(block);
    }

    bool Parameters(const DescriptionValue& value);
    bool Parameter(const DescriptionValue& record);
    bool ParameterType(const std::string& name, int line, UInt32 type) const;
    bool Layer(const DescriptionValue& record);
    bool Machine(const DescriptionValue& record);
    StateConstant* State(const DescriptionValue& record, UInt32 motionSets, std::vector<std::vector<Motion>>& motions);
    bool ReadMotion(const DescriptionValue& record, Motion& motion);
    bool ReadNeighbours(const DescriptionValue& value, Leaf& leaf);
    bool CheckNeighbours(const Motion& motion);
    BlendTreeConstant* Tree(const Motion& motion);
    TransitionConstant* Transition(const DescriptionValue& record, const std::map<std::string, UInt32>& states,
                                   const std::string& from);

    DescriptionReader m_Read;
    AnimatorController& m_Controller;
    const ControllerClipLookup& m_Lookup;
    ArenaAllocator& m_Arena;
    RuntimeAnimatorController::TOSMap m_TOS;
    // Type of each declared parameter by name. It must be complete before the machines are read,
    // since blends and conditions look their parameters up here.
    std::map<std::string, UInt32> m_ParameterTypes;
    // One entry per parameter in the order of the description. Its last number is the place of the
    // default in the array below that matches its type.
    std::vector<ValueConstant> m_Values;
    std::vector<bool> m_Bools;
    std::vector<SInt32> m_Ints;
    std::vector<float> m_Floats;
    std::vector<float4> m_Vectors;
    std::vector<HumanLayerConstant*> m_Layers;
    // Line of each layer, parallel to m_Layers. Whether a layer's machine exists is checked only
    // after all layers are read, and the message then still needs the line.
    std::vector<int> m_LayerLines;
    std::vector<StateMachineConstant*> m_Machines;
    // Indexed like m_Machines and the states within each machine. It keeps the leaves with their
    // clip references, which the records do not hold but Build needs for the clip list.
    std::vector<std::vector<std::vector<Motion>>> m_Motions; // per machine, per state, per motion set
};

// Reads one parameter and files its default under its type. The default can only be interpreted
// once the type is known, and the keys may come in either order, so its value is set aside until
// all keys are read.
bool ControllerBuilder::Parameter(const DescriptionValue& record)
{
    std::string name, type = "float";
    const DescriptionValue* fallback = nullptr;
    for (const DescriptionField& field : record.fields)
    {
        bool ok = true;
        if (field.name == "name")
            ok = m_Read.Text(field.value, "name", name);
        else if (field.name == "type")
            ok = m_Read.Text(field.value, "type", type);
        else if (field.name == "default")
            fallback = &field.value;
        else
            ok = m_Read.Fail(field.value.line, "'" + field.name + "' is not a parameter key");
        if (!ok)
            return false;
    }
    static const std::map<std::string, UInt32> kTypes = {{"vector", kVectorType}, {"float", kFloatType}, {"int", kIntType}, {"bool", kBoolType}};
    const auto found = kTypes.find(type);
    if (name.empty() || found == kTypes.end())
        return m_Read.Fail(record.line, "a parameter needs a name and a type float, int, bool or vector");
    // The same insertion records the type and detects a repeated name: emplace reports false when
    // the name is already there.
    if (!m_ParameterTypes.emplace(name, found->second).second)
        return m_Read.Fail(record.line, "the parameter '" + name + "' is given twice");
    // A float or int without a default starts at 0, and a bool at false.
    double number = 0;
    bool flag = false;
    float4 vector;
    UInt32 index = 0;
    switch (found->second)
    {
    case kFloatType:
        if (fallback != nullptr && !m_Read.Number(*fallback, "default", number))
            return false;
        // The index is taken before the value is added, and each type counts for itself. With the
        // floats Speed and Turn and the bool Jump, declared in whatever order, Speed and Turn
        // share the numbers 0 and 1 and Jump gets 0.
        index = UInt32(m_Floats.size());
        m_Floats.push_back(float(number));
        break;
    case kIntType:
        if (fallback != nullptr && !m_Read.Number(*fallback, "default", number))
            return false;
        index = UInt32(m_Ints.size());
        // The conversion drops the fraction, so a default of 2.7 becomes 2 and -2.7 becomes -2.
        m_Ints.push_back(SInt32(number));
        break;
    case kBoolType:
        if (fallback != nullptr && !m_Read.Bool(*fallback, "default", flag))
            return false;
        index = UInt32(m_Bools.size());
        m_Bools.push_back(flag);
        break;
    default:
        // The four numbers are written one after another from x on, which relies on the components
        // lying next to each other.
        if (fallback != nullptr && !m_Read.Numbers(*fallback, "default", 4, &vector.x))
            return false;
        index = UInt32(m_Vectors.size());
        m_Vectors.push_back(vector);
        break;
    }
    m_Values.push_back(ValueConstant{Name(name), 0, found->second, index});
    return true;
}

bool ControllerBuilder::Parameters(const DescriptionValue& value)
{
    std::vector<const DescriptionValue*> records;
    if (!m_Read.Records(value, "parameters", records))
        return false;
    for (const DescriptionValue* record : records)
        if (!Parameter(*record))
            return false;
    return true;
}

// Checks that a parameter is declared and has the wanted type. kUnstoredType accepts every type,
// which is how conditions ask. The only specific type the callers pass is kFloatType, and the
// wording of the message depends on that.
bool ControllerBuilder::ParameterType(const std::string& name, int line, UInt32 type) const
{
    const auto found = m_ParameterTypes.find(name);
    if (found == m_ParameterTypes.end())
        return m_Read.Fail(line, "no parameter is named '" + name + "'");
    if (found->second != type && type != kUnstoredType)
        return m_Read.Fail(line, "the parameter '" + name + "' is not a float");
    return true;
}

// Reads one layer into a new record, which joins m_Layers only when every key was good. The
// machine and motion set numbers are only held to 16 bits here; Build checks that they exist.
bool ControllerBuilder::Layer(const DescriptionValue& record)
{
    HumanLayerConstant* layer = New<HumanLayerConstant>();
    // A layer without a bodymask key affects the whole body.
    layer->m_BodyMask = HumanPoseMask::Full();
    bool hasName = false;
    for (const DescriptionField& field : record.fields)
    {
        const DescriptionValue& value = field.value;
        SInt64 integer = 0;
        std::string text;
        bool flag = false, ok = true;
        // In these branches the comma ends the assignment to ok, and the value is then stored
        // whether or not the read succeeded. The check below the chain drops the layer after a
        // failed read, so a stored leftover is not used.
        if (field.name == "name")
            ok = hasName = m_Read.Text(value, "name", text), layer->m_Binding = Name(text);
        else if (field.name == "machine")
            ok = m_Read.Integer(value, "machine", 0, 0xFFFF, integer), layer->m_StateMachineIndex = UInt32(integer);
        else if (field.name == "motionset")
            ok = m_Read.Integer(value, "motionset", 0, 0xFFFF, integer), layer->m_StateMachineMotionSetIndex = UInt32(integer);
        else if (field.name == "blending")
        {
            ok = m_Read.Text(value, "blending", text) &&
                 (text == "override" || text == "additive" || m_Read.Fail(value.line, "blending is \"override\" or \"additive\""));
            layer->m_LayerBlendingMode = text == "additive" ? kLayerBlendingAdditive : kLayerBlendingOverride;
        }
        else if (field.name == "ikpass")
            ok = m_Read.Bool(value, "ikpass", layer->m_IKPass);
        else if (field.name == "bodymask")
            ok = m_Read.Bool(value, "bodymask", flag), layer->m_BodyMask = flag ? HumanPoseMask::Full() : HumanPoseMask();
        else if (field.name == "skeletonmask")
        {
            // The paths are hashed directly and not through Name, so they do not enter the table
            // of names. Each listed path gets weight 1.
            std::vector<SkeletonMaskElement> elements;
            ok = value.kind == DescriptionValue::kArray || m_Read.Fail(value.line, "skeletonmask: an array of paths expected");
            for (size_t i = 0; ok && i < value.elements.size(); ++i)
            {
                ok = m_Read.Text(value.elements[i], "skeletonmask", text);
                elements.push_back(SkeletonMaskElement{UInt32(StringToHash(text.c_str())), 1});
            }
            // An empty list still makes a mask, with a count of 0, while a layer without the key
            // gets no mask record at all. The two cases are different for whoever reads the layer.
            layer->m_SkeletonMask.Reset(New<SkeletonMask>());
            SetArray(layer->m_SkeletonMask->m_Count, layer->m_SkeletonMask->m_Data, elements);
        }
        else
            ok = m_Read.Fail(value.line, "'" + field.name + "' is not a layer key");
        if (!ok)
            return false;
    }
    if (!hasName)
        return m_Read.Fail(record.line, "a layer needs its name");
    // Both lists grow together, so one index serves for the layer and its line.
    m_Layers.push_back(layer);
    m_LayerLines.push_back(record.line);
    return true;
}

// Reads one motion. With no keys it keeps type -1, with a clip it becomes -2, and with a blend it
// takes the blend's type. Clip references are only remembered here and are resolved by State.
// Parameters must already be declared, since their types are checked on the spot.
bool ControllerBuilder::ReadMotion(const DescriptionValue& record, Motion& motion)
{
    std::string blend;
    const DescriptionValue* children = nullptr;
    for (const DescriptionField& field : record.fields)
    {
        bool ok = true;
        if (field.name == "clip")
        {
            motion.type = -2;
            motion.leaves.resize(1);
            motion.leaves[0].reference = &field.value;
        }
        else if (field.name == "blend")
            ok = m_Read.Text(field.value, "blend", blend);
        else if (field.name == "parameter")
            ok = m_Read.Text(field.value, "parameter", motion.parameterX) &&
                 ParameterType(motion.parameterX, field.value.line, kFloatType);
        else if (field.name == "parametery")
            ok = m_Read.Text(field.value, "parametery", motion.parameterY) &&
                 ParameterType(motion.parameterY, field.value.line, kFloatType);
        else if (field.name == "children")
            children = &field.value;
        else
            ok = m_Read.Fail(field.value.line, "'" + field.name + "' is not a motion key");
        if (!ok)
            return false;
    }
    // Without a blend the motion is finished here, as a single clip or as none.
    if (blend.empty())
        return children == nullptr || m_Read.Fail(record.line, "children need a blend");
    static const std::map<std::string, int> kBlends = {{"1d", kBlendTree1D},
                                                       {"2d-simple", kBlendTree2DSimpleDirectional},
                                                       {"2d-freeform-directional", kBlendTree2DFreeformDirectional},
                                                       {"2d-cartesian", kBlendTree2DFreeformCartesian}};
    // The type is looked up only after all keys are read, because the children are read
    // differently for each type and may stand before the blend key.
    const auto type = kBlends.find(blend);
    // A clip beside a blend is refused, since the type would then already be -2. The second
    // parameter is demanded only of the two-dimensional blends; a 1d blend gets by with the first.
    if (type == kBlends.end() || motion.type == -2 || children == nullptr || motion.parameterX.empty() ||
        (type->second != kBlendTree1D && motion.parameterY.empty()))
        return m_Read.Fail(record.line, "a blend is \"1d\", \"2d-simple\", \"2d-freeform-directional\" or "
                                        "\"2d-cartesian\" with its parameters and children");
    motion.type = type->second;
    std::vector<const DescriptionValue*> leaves;
    if (!m_Read.Records(*children, "children", leaves))
        return false;
    for (const DescriptionValue* child : leaves)
    {
        Leaf leaf;
        for (const DescriptionField& field : child->fields)
        {
            double number = 0;
            bool ok = true;
            // Neighbours are accepted only in a directional blend. Under the other types the key
            // falls through to the error for unknown keys.
            if (field.name == "clip")
                leaf.reference = &field.value;
            else if (field.name == "threshold")
                ok = m_Read.Number(field.value, "threshold", number), leaf.threshold = float(number);
            else if (field.name == "position")
                ok = m_Read.Numbers(field.value, "position", 2, &leaf.position.x);
            else if (field.name == "neighbours" && type->second == kBlendTree2DFreeformDirectional)
                ok = ReadNeighbours(field.value, leaf);
            else
                ok = m_Read.Fail(field.value.line, "'" + field.name + "' is not a blend child key");
            if (!ok)
                return false;
        }
        if (leaf.reference == nullptr)
            return m_Read.Fail(child->line, "a blend child needs its clip");
        // Equal thresholds pass, so 0, 0.5, 0.5 is accepted, but 0, 0.5, 0.3 fails at the third
        // child. A child that leaves its threshold out has 0 and therefore cannot follow one above
        // 0.
        if (!motion.leaves.empty() && type->second == kBlendTree1D && leaf.threshold < motion.leaves.back().threshold)
            return m_Read.Fail(child->line, "thresholds ascend");
        motion.leaves.push_back(leaf);
    }
    // This has to wait until all children are read, because a child may name one that comes after
    // it.
    return CheckNeighbours(motion);
}

// Collects the indices as given, limited only to 16 bits, because the number of children is not
// known yet. CheckNeighbours does the real range check.
bool ControllerBuilder::ReadNeighbours(const DescriptionValue& value, Leaf& leaf)
{
    if (value.kind != DescriptionValue::kArray)
        return m_Read.Fail(value.line, "neighbours: an array of child indices expected");
    leaf.neighboursLine = value.line;
    for (const DescriptionValue& element : value.elements)
    {
        SInt64 index = 0;
        if (!m_Read.Integer(element, "neighbours", 0, 0xFFFF, index))
            return false;
        leaf.neighbours.push_back(UInt32(index));
    }
    return true;
}

// A neighbour is another child of the same blend: the pair of a child with itself has no direction.
bool ControllerBuilder::CheckNeighbours(const Motion& motion)
{
    const size_t n = motion.leaves.size();
    // Indices count from 0. With three children, child 1 may list 0 and 2, but 1 (itself) and 3
    // (no such child) are refused. A child without neighbours passes.
    for (size_t i = 0; i < n; ++i)
        for (UInt32 neighbour : motion.leaves[i].neighbours)
            if (neighbour >= n || neighbour == i)
                return m_Read.Fail(motion.leaves[i].neighboursLine, "neighbour " + std::to_string(neighbour) +
                                                                        " is not another child of the blend (" +
                                                                        std::to_string(n) + " children)");
    return true;
}

// Builds the tree record for a motion that has a type other than -1 and whose clips are already
// looked up. A lone clip becomes a tree of one leaf node. A blend puts its root at index 0 and its
// leaves behind it, and the root refers to them by index.
BlendTreeConstant* ControllerBuilder::Tree(const Motion& motion)
{
    BlendTreeConstant* tree = New<BlendTreeConstant>();
    std::vector<BlendTreeNodeConstant*> nodes;
    // The leaf takes its identifier and length from the clip found by the lookup, so an unresolved
    // leaf would yield a node without either.
    auto leafNode = [&](const Leaf& leaf) {
        BlendTreeNodeConstant* node = New<BlendTreeNodeConstant>();
        node->m_ClipID = Name(leaf.clip.name);
        node->m_Duration = leaf.clip.duration;
        return node;
    };
    if (motion.type == -2)
    {
        // A tree of one clip needs no blend parameter, and returns without a parameter array.
        nodes.push_back(leafNode(motion.leaves[0]));
        SetReferences(tree->m_NodeCount, tree->m_NodeArray, nodes);
        return tree;
    }
    BlendTreeNodeConstant* root = New<BlendTreeNodeConstant>();
    root->m_BlendType = UInt32(motion.type);
    root->m_BlendEventID = Name(motion.parameterX);
    // The list of parameters the tree reads, all floats. The last number is the position within
    // this list: 0 for the first parameter and 1 for the second.
    std::vector<ValueConstant> events = {ValueConstant{root->m_BlendEventID, 0, kFloatType, 0}};
    if (motion.type != kBlendTree1D)
    {
        root->m_BlendEventYID = Name(motion.parameterY);
        events.push_back(ValueConstant{root->m_BlendEventYID, 0, kFloatType, 1});
    }
    const UInt32 n = UInt32(motion.leaves.size());
    std::vector<UInt32> children;
    std::vector<float> thresholds, magnitudes, factors;
    std::vector<Vector2f> positions, pairs;
    nodes.push_back(root);
    for (const Leaf& leaf : motion.leaves)
    {
        // The number of nodes before the leaf is added is the leaf's own index. As the root
        // already holds 0, three children get 1, 2 and 3.
        children.push_back(UInt32(nodes.size()));
        nodes.push_back(leafNode(leaf));
        thresholds.push_back(leaf.threshold);
        positions.push_back(leaf.position);
        // The length of the position, so (3, 4) gives 5. Thresholds, positions and lengths are
        // gathered for every blend, and the branches below store those their type uses.
        magnitudes.push_back(std::sqrt(leaf.position.x * leaf.position.x + leaf.position.y * leaf.position.y));
    }
    SetArray(root->m_ChildCount, root->m_ChildIndices, children);
    if (motion.type == kBlendTree1D)
    {
        root->m_Blend1dData.Reset(New<Blend1dDataConstant>());
        SetArray(root->m_Blend1dData->m_ChildCount, root->m_Blend1dData->m_ChildThresholdArray, thresholds);
    }
    else
    {
        Blend2dDataConstant* data = New<Blend2dDataConstant>();
        SetArray(data->m_ChildCount, data->m_ChildPositionArray, positions);
        SetArray(data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray, magnitudes);
        // A simple directional blend stops at positions and lengths, and gets neither pairs nor
        // neighbour lists.
        if (motion.type == kBlendTree2DFreeformCartesian || motion.type == kBlendTree2DFreeformDirectional)
        {
            // Pair (i, j) at n × j + i, made so that the pair's band term is 1 at child i and 0 at child
            // j. Cartesian: the way from child i to child j and its inverse squared length. Directional:
            // the signed angle from child i to child j and their length difference scaled by the inverse
            // of their average length (the factor).
            for (UInt32 j = 0; j < n; ++j)
                for (UInt32 i = 0; i < n; ++i)
                {
                    if (motion.type == kBlendTree2DFreeformCartesian)
                    {
                        // For child 0 at (0, 0) and child 1 at (2, 0), the pair i = 0, j = 1 lands
                        // at index 2 × 1 + 0 = 2 with the way (2, 0), the squared length 4 and the
                        // factor 0.25.
                        const Vector2f way(positions[j].x - positions[i].x, positions[j].y - positions[i].y);
                        const float squared = way.x * way.x + way.y * way.y;
                        pairs.push_back(way);
                        // The way from a child to itself, or to one at the same position, has
                        // length 0. The factor is then 0, which avoids dividing by zero.
                        factors.push_back(squared > 0 ? 1 / squared : 0);
                        continue;
                    }
                    const Vector2f& from = positions[i];
                    const Vector2f& to = positions[j];
                    // A child at the origin points in no direction, so its pairs keep the angle 0
                    // and differ by length alone.
                    float angle = 0;
                    // The sign comes from the cross product of the two positions. From (1, 0) to
                    // (0, -1) it is 1 × -1 - 0 × 0 = -1, so the angle is negated; a turn the other
                    // way keeps it positive.
                    if (magnitudes[i] > 0 && magnitudes[j] > 0)
                        angle = from.x * to.y - from.y * to.x < 0 ? -AngleBetween(from, to) : AngleBetween(from, to);
                    const float lengths = magnitudes[i] + magnitudes[j];
                    // Two divided by the sum is one divided by the average. Lengths 1 and 3 give
                    // the factor 0.5 and, for the step from 1 to 3, a scaled difference of 0.5 × 2
                    // = 1; the reverse pair gives -1. Two children at the origin get 0.
                    const float factor = lengths > 0 ? 2 / lengths : 0;
                    pairs.push_back(Vector2f(angle, factor * (magnitudes[j] - magnitudes[i])));
                    factors.push_back(factor);
                }
            SetArray(data->m_ChildPairVectorCount, data->m_ChildPairVectorArray, pairs);
            SetArray(data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, factors);
            data->m_ChildNeighborListCount = n;
            // There is one list per child, also for a child with no neighbours, so a child's index
            // is the index of its list.
            MotionNeighborList* lists = New<MotionNeighborList>(n);
            data->m_ChildNeighborListArray.Reset(lists);
            // Cartesian children neighbour every other child; directional ones those they list.
            for (UInt32 i = 0; i < n; ++i)
            {
                // For a Cartesian blend this copy is empty, since ReadMotion refuses the key
                // there, and the loop fills it: with three children, child 1 gets 0 and 2. For a
                // directional blend the loop does not run and the given list stands.
                std::vector<UInt32> others = motion.leaves[i].neighbours;
                for (UInt32 j = 0; motion.type == kBlendTree2DFreeformCartesian && j < n; ++j)
                    if (j != i)
                        others.push_back(j);
                SetArray(lists[i].m_Count, lists[i].m_NeighborArray, others);
            }
        }
        root->m_Blend2dData.Reset(data);
    }
    // The order of the nodes must stay as built above, because the child indices in the root refer
    // to it.
    SetReferences(tree->m_NodeCount, tree->m_NodeArray, nodes);
    tree->m_BlendEventArrayConstant.Reset(New<ValueArrayConstant>());
    SetArray(tree->m_BlendEventArrayConstant->m_Count, tree->m_BlendEventArrayConstant->m_ValueArray, events);
    return tree;
}

// Builds one transition, or returns null after reporting an error. The map holds all states of the
// machine with their indices, so a transition may lead to a state that is described later. The
// source's name is used only for the transition's identifier.
TransitionConstant* ControllerBuilder::Transition(const DescriptionValue& record, const std::map<std::string, UInt32>& states,
                                                  const std::string& from)
{
    TransitionConstant* transition = New<TransitionConstant>();
    std::string to;
    std::vector<ConditionConstant*> conditions;
    for (const DescriptionField& field : record.fields)
    {
        const DescriptionValue& value = field.value;
        double number = 0;
        bool ok = true;
        if (field.name == "to")
            ok = m_Read.Text(value, "to", to);
        else if (field.name == "duration")
            ok = m_Read.Number(value, "duration", number), transition->m_TransitionDuration = float(number);
        else if (field.name == "offset")
            ok = m_Read.Number(value, "offset", number), transition->m_TransitionOffset = float(number);
        else if (field.name == "atomic")
            ok = m_Read.Bool(value, "atomic", transition->m_Atomic);
        else if (field.name == "conditions")
        {
            std::vector<const DescriptionValue*> records;
            ok = m_Read.Records(value, "conditions", records);
            // Testing ok in the loop ends it at the first bad condition. That condition is still
            // added to the list, but the check after the key chain then abandons the whole
            // transition.
            for (size_t c = 0; ok && c < records.size(); ++c)
            {
                ConditionConstant* condition = New<ConditionConstant>();
                for (const DescriptionField& key : records[c]->fields)
                {
                    SInt64 mode = 0;
                    std::string parameter;
                    // Modes are limited to 1 to 7. A condition may name a parameter of whatever
                    // type, unlike a blend, but the parameter must be declared. Keys left out keep
                    // the values of a newly made record.
                    if (key.name == "mode")
                        ok = m_Read.Integer(key.value, "mode", 1, 7, mode), condition->m_ConditionMode = UInt32(mode);
                    else if (key.name == "parameter")
                        ok = m_Read.Text(key.value, "parameter", parameter) &&
                             ParameterType(parameter, key.value.line, kUnstoredType),
                        condition->m_EventID = Name(parameter);
                    else if (key.name == "threshold")
                        ok = m_Read.Number(key.value, "threshold", number), condition->m_EventThreshold = float(number);
                    else if (key.name == "exittime")
                        ok = m_Read.Number(key.value, "exittime", number), condition->m_ExitTime = float(number);
                    else
                        ok = m_Read.Fail(key.value.line, "'" + key.name + "' is not a condition key");
                    if (!ok)
                        break;
                }
                conditions.push_back(condition);
            }
        }
        else
            ok = m_Read.Fail(value.line, "'" + field.name + "' is not a transition key");
        if (!ok)
            return nullptr;
    }
    const auto destination = states.find(to);
    // Fail returns false, which is no pointer, so the comma turns the result into null.
    if (destination == states.end())
        return m_Read.Fail(record.line, "no state is named '" + to + "'"), nullptr;
    transition->m_DestinationState = destination->second;
    // The identifier is the hash of a text such as "Idle -> Run". Two transitions with the same
    // source and destination therefore have the same ID.
    transition->m_ID = Name(from + " -> " + to);
    SetReferences(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, conditions);
    return transition;
}

// Builds one state with its blend trees, or returns null after reporting an error. It passes over
// the transitions, which Machine adds afterwards. The state's motions are appended only on
// success, which keeps them in step with the machine's states.
StateConstant* ControllerBuilder::State(const DescriptionValue& record, UInt32 motionSets,
                                        std::vector<std::vector<Motion>>& motions)
{
    StateConstant* state = New<StateConstant>();
    std::vector<Motion> own;
    bool hasName = false;
    for (const DescriptionField& field : record.fields)
    {
        const DescriptionValue& value = field.value;
        double number = 0;
        std::string text;
        bool ok = true;
        // The name must be read successfully to count as given. An empty tag gives the ID 0 and
        // adds nothing to the table of names.
        if (field.name == "name")
            ok = hasName = m_Read.Text(value, "name", text), state->m_ID = Name(text);
        else if (field.name == "tag")
            ok = m_Read.Text(value, "tag", text), state->m_TagID = text.empty() ? 0 : Name(text);
        else if (field.name == "speed")
            ok = m_Read.Number(value, "speed", number), state->m_Speed = float(number);
        else if (field.name == "cycleoffset")
            ok = m_Read.Number(value, "cycleoffset", number), state->m_CycleOffset = float(number);
        else if (field.name == "loop")
            ok = m_Read.Bool(value, "loop", state->m_Loop);
        else if (field.name == "mirror")
            ok = m_Read.Bool(value, "mirror", state->m_Mirror);
        else if (field.name == "ikonfeet")
            ok = m_Read.Bool(value, "ikonfeet", state->m_IKOnFeet);
        else if (field.name == "motions")
        {
            std::vector<const DescriptionValue*> records;
            ok = m_Read.Records(value, "motions", records);
            // The list is sized first, so each motion is read straight into the place of its
            // motion set.
            own.resize(records.size());
            for (size_t m = 0; ok && m < records.size(); ++m)
                ok = ReadMotion(*records[m], own[m]);
        }
        else if (field.name != "transitions")
            ok = m_Read.Fail(value.line, "'" + field.name + "' is not a state key");
        if (!ok)
            return nullptr;
    }
    if (!hasName)
        return m_Read.Fail(record.line, "a state needs its name"), nullptr;
    // A state without a motions key has none and fails here, because a machine has at least one
    // motion set. To leave a set empty, a state must list an empty motion for it.
    if (own.size() != motionSets)
        return m_Read.Fail(record.line, "a state gives one motion per motion set (" + std::to_string(motionSets) + ")"), nullptr;
    std::vector<SInt32> treeIndices;
    std::vector<BlendTreeConstant*> trees;
    for (Motion& motion : own)
    {
        // All clips of the motion are looked up before its tree is built, since Tree copies their
        // names and durations into the nodes.
        for (Leaf& leaf : motion.leaves)
        {
            SInt32 pathID = 0;
            if (!m_Read.Reference(*leaf.reference, "clip", pathID) || !m_Lookup(pathID, leaf.reference->line, leaf.clip))
                return nullptr;
        }
        // An empty motion is marked by -1 and gets no tree; the others get the index of the tree
        // added next. A clip, an empty motion and a blend give 0, -1 and 1, with two trees.
        treeIndices.push_back(motion.type == -1 ? -1 : SInt32(trees.size()));
        if (motion.type != -1)
            trees.push_back(Tree(motion));
    }
    SetArray(state->m_MotionSetCount, state->m_BlendTreeConstantIndexArray, treeIndices);
    SetReferences(state->m_BlendTreeConstantCount, state->m_BlendTreeConstantArray, trees);
    // This copy is made after the lookups, so the leaves Build sees have their clip names.
    motions.push_back(own);
    return state;
}

// Reads one state machine. The states and the any-state transitions are set aside until all keys
// are read, because every state is checked against the number of motion sets, which may be given
// after them.
bool ControllerBuilder::Machine(const DescriptionValue& record)
{
    StateMachineConstant* machine = New<StateMachineConstant>();
    std::string defaultState;
    const DescriptionValue* statesValue = nullptr;
    const DescriptionValue* anyState = nullptr;
    for (const DescriptionField& field : record.fields)
    {
        SInt64 count = 0;
        bool ok = true;
        if (field.name == "default")
            ok = m_Read.Text(field.value, "default", defaultState);
        else if (field.name == "motionsets")
            ok = m_Read.Integer(field.value, "motionsets", 1, 64, count), machine->m_MotionSetCount = UInt32(count);
        else if (field.name == "states")
            statesValue = &field.value;
        else if (field.name == "anystate")
            anyState = &field.value;
        else
            ok = m_Read.Fail(field.value.line, "'" + field.name + "' is not a state machine key");
        if (!ok)
            return false;
    }
    std::vector<const DescriptionValue*> stateRecords;
    if (statesValue == nullptr || !m_Read.Records(*statesValue, "states", stateRecords) || stateRecords.empty())
        return m_Read.Fail(record.line, "a state machine needs its states");
    // Ensures at least one motion set when the key is left out.
    machine->m_MotionSetCount = std::max<UInt32>(machine->m_MotionSetCount, 1);
    // All state names are gathered before a state is built, so that transitions can point forward
    // as well as back. The map's size before each insertion is the state's index: Idle, Walk and
    // Run described in that order get 0, 1 and 2. A repeated name would make a destination
    // ambiguous and is refused.
    std::map<std::string, UInt32> names;
    for (const DescriptionValue* state : stateRecords)
        for (const DescriptionField& field : state->fields)
            if (field.name == "name" && field.value.kind == DescriptionValue::kString &&
                !names.emplace(field.value.text, UInt32(names.size())).second)
                return m_Read.Fail(field.value.line, "the state '" + field.value.text + "' is given twice");
    std::vector<StateConstant*> states;
    std::vector<std::vector<Motion>> motions;
    for (const DescriptionValue* stateRecord : stateRecords)
    {
        StateConstant* state = State(*stateRecord, machine->m_MotionSetCount, motions);
        if (state == nullptr)
            return false;
        std::vector<TransitionConstant*> transitions;
        // A second pass over the state's keys picks out the transitions that State left alone. By
        // now the state has its ID, and its name can be fetched from the table of names by that
        // ID.
        for (const DescriptionField& field : stateRecord->fields)
        {
            std::vector<const DescriptionValue*> records;
            if (field.name != "transitions")
                continue;
            if (!m_Read.Records(field.value, "transitions", records))
                return false;
            for (const DescriptionValue* transition : records)
            {
                transitions.push_back(Transition(*transition, names, m_TOS[state->m_ID].c_str()));
                if (transitions.back() == nullptr)
                    return false;
            }
        }
        SetReferences(state->m_TransitionConstantCount, state->m_TransitionConstantArray, transitions);
        states.push_back(state);
    }
    std::vector<TransitionConstant*> anyTransitions;
    std::vector<const DescriptionValue*> anyRecords;
    if (anyState != nullptr && !m_Read.Records(*anyState, "anystate", anyRecords))
        return false;
    // Without the key the list is empty and the loop does nothing. These transitions have no
    // single source state, so a fixed text stands in its place in their identifiers.
    for (const DescriptionValue* transition : anyRecords)
    {
        anyTransitions.push_back(Transition(*transition, names, "Any State"));
        if (anyTransitions.back() == nullptr)
            return false;
    }
    // A machine that names no existing state as its default is refused, even if it has only one
    // state.
    const auto start = names.find(defaultState);
    if (start == names.end())
        return m_Read.Fail(record.line, "the default state '" + defaultState + "' is not a state of the machine");
    machine->m_DefaultState = start->second;
    SetReferences(machine->m_StateConstantCount, machine->m_StateConstantArray, states);
    SetReferences(machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray, anyTransitions);
    // The machine and its motions are added together and only on success, so both lists keep the
    // same index.
    m_Machines.push_back(machine);
    m_Motions.push_back(motions);
    return true;
}

// Parameters are read during the first loop, while machines and layers wait until it ends, so the
// order of the keys in the description does not matter. After them come the leaf infos, the clip
// list and the root record. A failure late in this sequence can leave clips partly filled, so the
// list is meaningful only when true is returned.
bool ControllerBuilder::Build(const DescriptionObject& object, std::vector<DescriptionValue>& clips)
{
    const DescriptionValue* layers = nullptr;
    const DescriptionValue* machines = nullptr;
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        std::string name;
        bool ok = true;
        if (assignment.path == "name")
            ok = m_Read.Text(assignment.value, "name", name), m_Controller.SetName(name.c_str());
        else if (assignment.path == "parameters")
            ok = Parameters(assignment.value);
        else if (assignment.path == "layers")
            layers = &assignment.value;
        else if (assignment.path == "machines")
            machines = &assignment.value;
        else
            ok = m_Read.Fail(assignment.line, "'" + assignment.path + "' is not an animator controller key");
        if (!ok)
            return false;
    }
    std::vector<const DescriptionValue*> records;
    if (machines != nullptr && !m_Read.Records(*machines, "machines", records))
        return false;
    for (const DescriptionValue* record : records)
        if (!Machine(*record))
            return false;
    if (layers != nullptr && !m_Read.Records(*layers, "layers", records))
        return false;
    // The list of records is shared with the machines. Without the test for layers, a description
    // that has none would have its machines read as layers.
    for (size_t l = 0; layers != nullptr && l < records.size(); ++l)
        if (!Layer(*records[l]))
            return false;

    // Leaf infos per state and motion set, and the clips in the animator's binding order: layer by
    // layer, state by state, leaf by leaf of the layer's motion set.
    for (size_t m = 0; m < m_Machines.size(); ++m)
        for (UInt32 set = 0; set < m_Machines[m]->m_MotionSetCount; ++set)
        {
            // The offset starts again at 0 for each motion set and runs on over the states of the
            // machine. States with 1, 3, 0 and 2 leaves get the offsets 0, 1, 4 and 4, which match
            // the order in which a layer's clips are listed below.
            UInt32 offset = 0;
            for (UInt32 s = 0; s < m_Machines[m]->m_StateConstantCount; ++s)
            {
                StateConstant& state = *m_Machines[m]->m_StateConstantArray[s];
                // The array has one entry per motion set, so it is made once, on the first pass,
                // and the later passes fill in their own entry.
                if (set == 0)
                    state.m_LeafInfoArray.Reset(New<LeafInfoConstant>(m_Machines[m]->m_MotionSetCount));
                LeafInfoConstant& info = state.m_LeafInfoArray[set];
                std::vector<UInt32> ids;
                for (const Leaf& leaf : m_Motions[m][s][set].leaves)
                    ids.push_back(Name(leaf.clip.name));
                SetArray(info.m_Count, info.m_IDArray, ids);
                info.m_IndexOffset = offset;
                offset += info.m_Count;
            }
        }
    for (size_t l = 0; l < m_Layers.size(); ++l)
    {
        const HumanLayerConstant& layer = *m_Layers[l];
        // The machine's index is tested first, because the second test uses it to reach the
        // machine.
        if (layer.m_StateMachineIndex >= m_Machines.size() ||
            layer.m_StateMachineMotionSetIndex >= m_Machines[layer.m_StateMachineIndex]->m_MotionSetCount)
            return m_Read.Fail(m_LayerLines[l], "the layer's machine or motion set does not exist");
        // A clip is listed once for each leaf that uses it, repeats included, and two layers on
        // the same machine each add its clips again. Dropping repeats here would shift the
        // positions that the leaf offsets count on.
        for (const std::vector<Motion>& state : m_Motions[layer.m_StateMachineIndex])
            for (const Leaf& leaf : state[layer.m_StateMachineMotionSetIndex].leaves)
                clips.push_back(*leaf.reference);
    }

    ControllerConstant* root = New<ControllerConstant>();
    SetReferences(root->m_LayerCount, root->m_HumanLayerArray, m_Layers);
    SetReferences(root->m_StateMachineCount, root->m_StateMachineArray, m_Machines);
    root->m_Values.Reset(New<ValueArrayConstant>());
    SetArray(root->m_Values->m_Count, root->m_Values->m_ValueArray, m_Values);
    // The defaults are stored per type in the order Parameter added them, so the index in each
    // parameter's entry finds its value.
    ValueArray* defaults = New<ValueArray>();
    SetArray(defaults->m_BoolCount, defaults->m_BoolValues, std::vector<bool>(m_Bools.begin(), m_Bools.end()));
    SetArray(defaults->m_IntCount, defaults->m_IntValues, m_Ints);
    SetArray(defaults->m_FloatCount, defaults->m_FloatValues, m_Floats);
    SetArray(defaults->m_VectorCount, defaults->m_VectorValues, m_Vectors);
    root->m_DefaultValues.Reset(defaults);

    EngineString problem;
    // The finished record is checked as a whole before the controller receives it, so a controller
    // that fails is never set up with it.
    if (!CheckControllerConstant(*root, problem))
        return m_Read.Fail(object.line, std::string("the controller is not usable: ") + problem.c_str());
    // The record is written out only to learn its serialized size. The bytes are dropped at the
    // end of the function, and the controller is given the record in the arena.
    BlobWrite::container_type image;
    BlobWrite writer(image, 0, -2);
    writer.Transfer(*root, "m_Controller");
    m_Controller.SetController(root, UInt32(image.size()), m_TOS, {});
    return true;
}
} // namespace

// Returns the finished controller, or null after an error has been reported. The object is created
// first because the builder makes its records in the controller's arena.
AnimatorController* BuildControllerFromDescription(const DescriptionObject& object, const std::string& sourceName,
                                                   const ControllerClipLookup& lookup, std::vector<DescriptionValue>& clips)
{
    AnimatorController* controller = static_cast<AnimatorController*>(Object::Produce(ClassID(AnimatorController)));
    ControllerBuilder builder(sourceName, *controller, lookup);
    if (builder.Build(object, clips))
        return controller;
    // The half-built records lie in this controller's arena, so nothing may keep a pointer to them
    // past this call.
    DeleteObjectInternal(controller);
    return nullptr;
}
