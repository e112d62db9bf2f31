/*
 * Merges procedural packages into one in-memory package and serialises a chosen part of it. A push
 * shifts the indices of the new package, renames its clashing identifiers and appends it to the
 * handle's merged package; created outputs, fixed values and selections then refer to that merged
 * package by identifier, so they need a push first. Linking works on a copy: it turns fixed inputs
 * into constants, drops unselected outputs and stores the written bytes in the handle. The merged
 * package itself stays as it was, so a handle can take more changes and be linked again.
 */
#include "Platform/ProceduralKit/SubstanceLinkerKit.h"

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Platform/ProceduralKit/SubstanceEngineKit.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>

struct SubstanceLinkerContext
{
    SubstanceLinkerCallback identifierChanged = nullptr;
};

struct SubstanceLinkerHandle
{
    // Borrowed, not owned: releasing the handle leaves it alone, and a push that renames reads it,
    // so the context must outlive such pushes.
    SubstanceLinkerContext* context = nullptr;
    ProceduralPackage merged;
    bool anyPushed = false;
    // Keyed by input identifier and applied only while linking, so a later call for the same input
    // simply replaces its value.
    std::map<uint32_t, std::array<float, 4>> constants;
    // Starts empty: linking without a selection writes a package that has no outputs.
    std::set<uint32_t> selected;
    // Backs the pointer handed out by the link call; the next link replaces these bytes and the
    // old pointer must not be used again.
    std::vector<uint8_t> linked;
};

namespace
{
// Inputs and outputs share one identifier space here, so an output is also renamed when it clashes
// with an input.
std::set<uint32_t> UsedIdentifiers(const ProceduralPackage& package)
{
    std::set<uint32_t> used;
    for (const ProceduralPackageInput& input : package.inputs)
        used.insert(input.uid);
    for (const ProceduralPackageOutput& output : package.outputs)
        used.insert(output.uid);
    return used;
}

uint32_t FreshIdentifier(const std::set<uint32_t>& used)
{
    // One above the largest in use: with 11 to 14, 100, 200 and 300 taken the result is 301. If
    // the largest is the highest 32-bit value the sum wraps to 0, and the loop then walks up from
    // there to the first free non-zero number.
    uint32_t candidate = used.empty() ? 1 : *used.rbegin() + 1;
    while (candidate == 0 || used.count(candidate))
        ++candidate;
    return candidate;
}

void ReportRename(const SubstanceLinkerHandle& handle, uint32_t kind, uint32_t oldId, uint32_t newId)
{
    // Without a callback the rename still happens, it just goes unreported.
    if (handle.context->identifierChanged)
        handle.context->identifierChanged(nullptr, kind, oldId, newId);
}

// The first group number after every group already merged.
uint32_t NextGroup(const ProceduralPackage& package)
{
    // An empty package gives 0, so the first package pushed keeps its own group numbers. Constants
    // count too, because a pushed package may carry inputs that were fixed earlier.
    uint32_t next = 0;
    for (const ProceduralPackageInput& input : package.inputs)
        next = std::max(next, input.linkGroup + 1);
    for (const ProceduralPackageOutput& output : package.outputs)
        next = std::max(next, output.linkGroup + 1);
    for (const ProceduralConstant& constant : package.constants)
        next = std::max(next, constant.linkGroup + 1);
    return next;
}

ProceduralNode Node(uint32_t kind, uint32_t first, uint32_t second, std::array<float, 4> params)
{
    ProceduralNode node;
    node.kind = kind;
    node.first = first;
    node.second = second;
    std::copy(params.begin(), params.end(), node.params);
    return node;
}

// Fixed inputs leave the input list: nodes that read their value read a constant instead, and the
// special names stay reachable through the package's constants.
ProceduralPackage ApplyConstants(const ProceduralPackage& merged, const std::map<uint32_t, std::array<float, 4>>& fixed)
{
    ProceduralPackage linked = merged;
    linked.inputs.clear();
    // Old input position to new one, with kProceduralNone marking a fixed input. Fixing the first
    // two of four inputs gives none, none, 0, 1.
    std::vector<uint32_t> newIndex(merged.inputs.size(), kProceduralNone);
    for (size_t index = 0; index < merged.inputs.size(); ++index)
    {
        const ProceduralPackageInput& input = merged.inputs[index];
        auto constant = fixed.find(input.uid);
        if (constant == fixed.end())
        {
            newIndex[index] = static_cast<uint32_t>(linked.inputs.size());
            linked.inputs.push_back(input);
            continue;
        }
        // The group travels with the name, since several merged packages can each have an input of
        // the same name.
        ProceduralConstant kept;
        kept.name = input.name;
        kept.linkGroup = input.linkGroup;
        std::copy(constant->second.begin(), constant->second.end(), kept.value);
        linked.constants.push_back(kept);
    }
    for (ProceduralNode& node : linked.nodes)
    {
        // Other kinds must be skipped before the lookup: their input index may be kProceduralNone,
        // far outside the table.
        if (!ProceduralNodeReadsInput(node.kind))
            continue;
        if (newIndex[node.input] != kProceduralNone)
            node.input = newIndex[node.input];
        else
        {
            // The lookup cannot miss, because a position is left at kProceduralNone only when its
            // identifier was found among the fixed values. The whole node is replaced, so it no
            // longer refers to any input.
            const std::array<float, 4>& value = fixed.at(merged.inputs[node.input].uid);
            node = Node(kNodeConstant, kProceduralNone, kProceduralNone, value);
        }
    }
    return linked;
}
} // namespace

int substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t, uint32_t)
{
    if (context == nullptr)
        return kSubstanceInvalidArgument;
    *context = new (std::nothrow) SubstanceLinkerContext;
    return *context ? kSubstanceOk : kSubstanceOutOfMemory;
}

int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t index, SubstanceLinkerCallback callback)
{
    // A single slot is accepted; passing a null callback for it turns reporting off.
    if (context == nullptr || index != kSubstanceLinkerCallbackIdentifierChanged)
        return kSubstanceInvalidArgument;
    context->identifierChanged = callback;
    return kSubstanceOk;
}

int substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    delete context;
    return kSubstanceOk;
}

int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (handle == nullptr || context == nullptr)
        return kSubstanceInvalidArgument;
    *handle = new (std::nothrow) SubstanceLinkerHandle;
    if (*handle == nullptr)
        return kSubstanceOutOfMemory;
    (*handle)->context = context;
    return kSubstanceOk;
}

int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    delete handle;
    return kSubstanceOk;
}

int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* package, size_t size)
{
    ProceduralPackage pushed;
    if (handle == nullptr || package == nullptr)
        return kSubstanceInvalidArgument;
    if (!ReadProceduralPackage(package, size, pushed))
        return kSubstanceInvalidData;
    // Tested before anything is merged, so a refused package leaves the handle unchanged and
    // reports no renames.
    if (handle->merged.nodes.size() + pushed.nodes.size() > kMaxProceduralNodes)
        return kSubstanceInvalidData;

    ProceduralPackage& merged = handle->merged;
    std::set<uint32_t> used = UsedIdentifiers(merged);
    // Both bases are taken before anything is appended, as they are the positions where the pushed
    // entries will land. With 4 inputs and 8 nodes merged, a pushed node 5 reading input 2 becomes
    // node 13 reading input 6.
    const uint32_t inputBase = static_cast<uint32_t>(merged.inputs.size());
    const uint32_t nodeBase = static_cast<uint32_t>(merged.nodes.size());
    // Each pushed package keeps its own special inputs: its groups follow those already merged.
    const uint32_t groupBase = NextGroup(merged);
    for (ProceduralPackageInput& input : pushed.inputs)
        input.linkGroup += groupBase;
    for (ProceduralPackageOutput& output : pushed.outputs)
        output.linkGroup += groupBase;
    for (ProceduralConstant& constant : pushed.constants)
        constant.linkGroup += groupBase;
    // Old to new identifiers of this package's outputs, needed afterwards to correct the lists
    // held by its inputs.
    std::map<uint32_t, uint32_t> renamedOutputs;
    // Inputs are handled before outputs, which fixes the order of reports. Pushing a package with
    // inputs 11 to 14 and outputs 100, 200 and 300 twice renames the second set to 301 to 304 and
    // then 305 to 307.
    for (ProceduralPackageInput& input : pushed.inputs)
    {
        if (used.count(input.uid))
        {
            const uint32_t fresh = FreshIdentifier(used);
            ReportRename(*handle, kSubstanceLinkerInputKind, input.uid, fresh);
            input.uid = fresh;
        }
        // Recording each identifier as it is settled keeps fresh ones from being handed out twice
        // and also catches duplicates inside the pushed package.
        used.insert(input.uid);
    }
    for (ProceduralPackageOutput& output : pushed.outputs)
    {
        if (used.count(output.uid))
        {
            const uint32_t fresh = FreshIdentifier(used);
            ReportRename(*handle, kSubstanceLinkerOutputKind, output.uid, fresh);
            renamedOutputs[output.uid] = fresh;
            output.uid = fresh;
        }
        used.insert(output.uid);
        output.node += nodeBase;
        // kProceduralNone means there is no such node and has to stay as it is; adding the base
        // would turn it into an ordinary index.
        if (output.alphaNode != kProceduralNone)
            output.alphaNode += nodeBase;
    }
    // An input's affected outputs follow their renamed identifiers.
    for (ProceduralPackageInput& input : pushed.inputs)
        for (uint32_t& uid : input.alteredOutputs)
            if (renamedOutputs.count(uid))
                uid = renamedOutputs[uid];
    for (ProceduralNode& node : pushed.nodes)
    {
        if (node.first != kProceduralNone)
            node.first += nodeBase;
        if (node.second != kProceduralNone)
            node.second += nodeBase;
        if (ProceduralNodeReadsInput(node.kind))
            node.input += inputBase;
    }
    // Appending in the pushed order puts each entry exactly where the shifted indices expect it.
    merged.inputs.insert(merged.inputs.end(), pushed.inputs.begin(), pushed.inputs.end());
    merged.nodes.insert(merged.nodes.end(), pushed.nodes.begin(), pushed.nodes.end());
    merged.outputs.insert(merged.outputs.end(), pushed.outputs.begin(), pushed.outputs.end());
    merged.constants.insert(merged.constants.end(), pushed.constants.begin(), pushed.constants.end());
    handle->anyPushed = true;
    return kSubstanceOk;
}

int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* handle, uint32_t* outputId, uint32_t pixelFormat, uint32_t,
                                      uint32_t, const SubstanceLinkerShuffle* shuffle)
{
    if (handle == nullptr || outputId == nullptr || shuffle == nullptr)
        return kSubstanceInvalidArgument;
    ProceduralPackage& merged = handle->merged;
    // Seven nodes are added below: four that pick a channel and three that insert one, as the
    // first channel needs no insert.
    if (merged.nodes.size() + 7 > kMaxProceduralNodes)
        return kSubstanceInvalidData;
    // Every source is resolved before a node is added, so an unknown output or a channel above 3
    // leaves the package untouched.
    uint32_t sources[4];
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t source = FindProceduralOutput(merged, shuffle->channels[c].outputId);
        if (source == kProceduralNone || shuffle->channels[c].channel > 3)
            return kSubstanceNotFound;
        sources[c] = merged.outputs[source].node;
    }
    // Sized and seeded as the package of its first channel.
    const uint32_t group = merged.outputs[FindProceduralOutput(merged, shuffle->channels[0].outputId)].linkGroup;
    // Channel c of the new output: one node picking the source channel, then one inserting it.
    uint32_t combined = kProceduralNone;
    for (int c = 0; c < 4; ++c)
    {
        const SubstanceLinkerShuffle::Channel& channel = shuffle->channels[c];
        // The parameters are the source channel, the levels switch, then a and b. The switch is on
        // only for a levels value of exactly 1; with a = 1 and b = 0 a value of 0.25 then becomes
        // 0.75.
        merged.nodes.push_back(Node(kNodeChannel, sources[c], kProceduralNone,
                                    {static_cast<float>(channel.channel), shuffle->levels == 1 ? 1.0f : 0.0f,
                                     channel.a, channel.b}));
        const uint32_t picked = static_cast<uint32_t>(merged.nodes.size() - 1);
        if (c != 0)
        {
            // The first picked node serves as the base, and the inserts for c = 1 to 3 replace its
            // other channels in turn.
            merged.nodes.push_back(Node(kNodeInsert, combined, picked, {static_cast<float>(c), 0, 0, 0}));
            combined = static_cast<uint32_t>(merged.nodes.size() - 1);
        }
        else
            combined = picked;
    }
    ProceduralPackageOutput output;
    // The new identifier goes back through outputId rather than the rename callback, as nothing
    // held it before.
    output.uid = FreshIdentifier(UsedIdentifiers(merged));
    output.node = combined;
    output.pixelFormat = pixelFormat;
    output.linkGroup = group;
    merged.outputs.push_back(output);
    *outputId = output.uid;
    return kSubstanceOk;
}

int substanceLinkerHandleSetConstantValue(SubstanceLinkerHandle* handle, uint32_t inputId, const int32_t value[4])
{
    if (handle == nullptr || value == nullptr)
        return kSubstanceInvalidArgument;
    for (const ProceduralPackageInput& input : handle->merged.inputs)
        if (input.uid == inputId)
        {
            // Type 5 is an image, which four numbers cannot replace; refusing it here also keeps
            // image nodes from being turned into constants at link time.
            if (input.internalType == 5)
                return kSubstanceInvalidArgument;
            handle->constants[inputId] = {static_cast<float>(value[0]), static_cast<float>(value[1]),
                                          static_cast<float>(value[2]), static_cast<float>(value[3])};
            return kSubstanceOk;
        }
    return kSubstanceNotFound;
}

int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t outputId)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    // The output identifier is ignored in this mode.
    if (mode == kSubstanceLinkerUnselectAll)
    {
        handle->selected.clear();
        return kSubstanceOk;
    }
    if (mode != kSubstanceLinkerSelectOne)
        return kSubstanceInvalidArgument;
    if (FindProceduralOutput(handle->merged, outputId) == kProceduralNone)
        return kSubstanceNotFound;
    // Selections form a set, so choosing an output twice has no further effect.
    handle->selected.insert(outputId);
    return kSubstanceOk;
}

int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size)
{
    // At least one successful push is required; a handle without one has nothing to link.
    if (handle == nullptr || data == nullptr || size == nullptr || !handle->anyPushed)
        return kSubstanceInvalidArgument;
    ProceduralPackage linked = ApplyConstants(handle->merged, handle->constants);
    std::vector<ProceduralPackageOutput> kept;
    // Kept outputs follow the merged order, not the order of selection. Inputs and nodes are not
    // trimmed here, even if no kept output uses them.
    for (const ProceduralPackageOutput& output : linked.outputs)
        if (handle->selected.count(output.uid))
            kept.push_back(output);
    linked.outputs = std::move(kept);
    handle->linked = WriteProceduralPackage(linked);
    *data = handle->linked.data();
    *size = handle->linked.size();
    return kSubstanceOk;
}
