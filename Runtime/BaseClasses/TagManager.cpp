/*
 * Keeps the process-wide registries of tags and layers: a map for each direction of the tag
 * lookup, a name-to-layer map and an array of layer names. TagManager adds no fields of its own;
 * its Transfer passes copies of the registries through the stream and, on a read, rebuilds the
 * registries from them. A rebuild clears everything, registers the built-in names and then the
 * stored ones, so a built-in wins when names clash. InitializeTagMaps has to run first: without
 * the maps, lookups find nothing and registrations are dropped.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StartupOrder.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include <map>

IMPLEMENT_CLASS(TagManager)

namespace
{
template <typename Key, typename Value>
using ResourceMap =
    std::map<Key, Value, std::less<Key>, stl_allocator<std::pair<const Key, Value>, kMemResourceId>>;

// The two tag maps are filled separately and can disagree after a duplicate. nameByTag has to stay
// ordered by ID, because GetUserTags walks a range of it.
struct TagMaps
{
    ResourceMap<std::string, UInt32> tagByName;
    ResourceMap<UInt32, std::string> nameByTag;
    ResourceMap<std::string, UInt32> layerByName;
};

TagMaps* s_TagMaps = nullptr;
// The 32 layer names, empty for unnamed layers. Constant-initialized, so usable before any constructor.
std::string s_LayerNames[kNumLayers];

const std::string& EmptyName()
{
    // Lookups return references, so a miss needs an empty string that outlives the call.
    static const std::string s_Empty;
    return s_Empty;
}

// Plain log lines, with the tag manager as context when it exists.
void LogRegistrationMessage(const std::string& message)
{
    Object* tagManager = GetManagerPtrFromContext(ManagerContext::kTagManager);
    DebugStringToFile(message, 0, __FILE__, __LINE__, kLog,
                      tagManager != nullptr ? tagManager->GetInstanceID() : 0);
}

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairTagMaps, InitializeTagMaps, CleanupTagMaps);
} // namespace

void InitializeTagMaps()
{
    // A repeated call keeps the existing maps and their contents.
    if (s_TagMaps == nullptr)
        s_TagMaps = ENGINE_NEW(TagMaps, kMemResource)();
}

void CleanupTagMaps()
{
    ENGINE_DELETE(s_TagMaps, kMemResource);
    // The names live in a static array that outlasts the maps, so they are emptied separately.
    for (std::string& name : s_LayerNames)
        name.clear();
}

// The result refers into the map, so a rebuild of the registries invalidates it; copy the name to
// keep it longer.
const std::string& TagToString(UInt32 tag)
{
    if (s_TagMaps == nullptr)
        return EmptyName();
    auto found = s_TagMaps->nameByTag.find(tag);
    return found != s_TagMaps->nameByTag.end() ? found->second : EmptyName();
}

// ID 0 is a real tag, so callers have to compare a miss with -1, not with zero.
int StringToTag(const std::string& name)
{
    if (s_TagMaps == nullptr)
        return -1;
    auto found = s_TagMaps->tagByName.find(name);
    return found != s_TagMaps->tagByName.end() ? int(found->second) : -1;
}

const std::string& LayerToString(UInt32 layer)
{
    // The index is unsigned, so a negative layer converted by the caller becomes huge and is
    // caught here too.
    if (layer >= UInt32(kNumLayers))
    {
        ErrorString("Layer index out of bounds");
        return EmptyName();
    }
    return s_LayerNames[layer];
}

int StringToLayer(const std::string& name)
{
    // Unnamed user layers register their empty names too (the first of them would answer): an empty
    // name names no layer.
    if (s_TagMaps == nullptr || name.empty())
        return -1;
    auto found = s_TagMaps->layerByName.find(name);
    return found != s_TagMaps->layerByName.end() ? int(found->second) : -1;
}

void RegisterTag(const std::string& name, UInt32 tag)
{
    if (s_TagMaps == nullptr)
        return;
    // A repeated name keeps its first ID, yet the new ID still gets the name below. With "Player"
    // stored as tag 20000, StringToTag gives 6 while TagToString(20000) gives "Player". Empty
    // names repeat without a message.
    if (!s_TagMaps->tagByName.insert(std::make_pair(name, tag)).second && !name.empty())
        LogRegistrationMessage("Default GameObject Tag: " + name + " already registered");
    if (!s_TagMaps->nameByTag.insert(std::make_pair(tag, name)).second)
        LogRegistrationMessage("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(UInt32 layer, const std::string& name)
{
    if (s_TagMaps == nullptr || layer >= UInt32(kNumLayers))
        return;
    if (!s_TagMaps->layerByName.insert(std::make_pair(name, layer)).second && !name.empty())
        LogRegistrationMessage("Default GameObject BitMask: " + name + " already registered");
    // An empty slot counts as free, so a layer registered with an empty name can still be named
    // later. A taken slot keeps its name.
    if (s_LayerNames[layer].empty())
        s_LayerNames[layer] = name;
    else
        LogRegistrationMessage("Default GameObject BitMask for name: " + name + " already registered");
}

void RegisterDefaultTagsAndLayerMasks()
{
    if (s_TagMaps != nullptr)
    {
        s_TagMaps->tagByName.clear();
        s_TagMaps->nameByTag.clear();
        s_TagMaps->layerByName.clear();
    }
    // Cleared even without the maps; the registrations below then do nothing and all the names
    // stay empty.
    for (std::string& name : s_LayerNames)
        name.clear();

    RegisterTag("Untagged", kUntagged);
    RegisterTag("Respawn", kRespawnTag);
    RegisterTag("Finish", kFinishTag);
    RegisterTag("EditorOnly", kEditorOnlyTag);
    RegisterTag("MainCamera", kMainCameraTag);
    RegisterTag("GameController", kGameControllerTag);
    RegisterTag("Player", kPlayerTag);

    RegisterLayer(kDefaultLayer, "Default");
    RegisterLayer(kTransparentFXLayer, "TransparentFX");
    RegisterLayer(kIgnoreRaycastLayer, "Ignore Raycast");
    RegisterLayer(kWaterLayer, "Water");
}

// ---- TagManager -----------------------------------------------------------------------------------------

void TagManager::Reset()
{
    // The registries are shared, so resetting a manager also drops the user tags and layers
    // registered so far.
    Super::Reset();
    RegisterDefaultTagsAndLayerMasks();
}

void TagManager::ApplyReadTagsAndLayers(const std::vector<std::string>& tags,
                                        const std::string (&layerNames)[kNumLayers])
{
    // The caller's lists may be views of the registries themselves; take copies before clearing.
    const std::vector<std::string> readTags = tags;
    std::vector<std::string> readLayers(layerNames, layerNames + kNumLayers);

    // Has to come before the stored names: it clears the old entries, and the first registration
    // wins.
    RegisterDefaultTagsAndLayerMasks();
    // Empty names use up an ID as well, so later tags keep their place: in "A", "", "C" the last
    // gets 20002.
    for (size_t i = 0; i < readTags.size(); ++i)
        RegisterTag(readTags[i], UInt32(kFirstUserTag + i));
    for (int layer = kFirstUserLayer; layer < kNumLayers; ++layer)
        RegisterLayer(UInt32(layer), readLayers[layer]);
}

std::vector<std::string> TagManager::GetUserTags()
{
    std::vector<std::string> tags;
    if (s_TagMaps == nullptr)
        return tags;
    // Starting at 20000 skips the built-in tags. Only names are returned, so gaps between IDs are
    // lost: tags 20000 and 20005 would be read back as 20000 and 20001.
    for (auto it = s_TagMaps->nameByTag.lower_bound(kFirstUserTag);
         it != s_TagMaps->nameByTag.end() && it->first <= UInt32(kLastUserTag); ++it)
        tags.push_back(it->second);
    return tags;
}

std::vector<std::string> TagManager::GetTagsForWriting()
{
    std::vector<std::string> tags = GetUserTags();
    // Checking the last name keeps the list from growing with each save: "A", "B" is written with
    // an empty third name, read back as tag 20002, and then written unchanged.
    if (tags.empty() || !tags.back().empty())
        tags.push_back(std::string());
    return tags;
}

void TagManager::GetLayerNames(std::string (&layerNames)[kNumLayers])
{
    for (int layer = 0; layer < kNumLayers; ++layer)
        layerNames[layer] = s_LayerNames[layer];
}

std::string TagManager::GetLayerFieldName(int layer)
{
    char name[32];
    snprintf(name, sizeof(name), layer < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", layer);
    return name;
}

// "tags" (0x800), then the 32 layer names, each aligned: "Builtin Layer %d" (flag 16) for 0-7, "User
// Layer %d" for 8-31. Readers start from the current registries (a field missing from stored data keeps
// its value) and rebuild them from what they read. There are no references to visit.
template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;

    // A read starts without the extra empty name, so a missing "tags" field does not add a tag.
    std::vector<std::string> tags = transfer.IsReading() ? GetUserTags() : GetTagsForWriting();
    std::string layerNames[kNumLayers];
    GetLayerNames(layerNames);

    transfer.Transfer(tags, "tags", 0x800);
    for (int layer = 0; layer < kNumLayers; ++layer)
    {
        const std::string fieldName = GetLayerFieldName(layer);
        transfer.Transfer(layerNames[layer], fieldName.c_str(), layer < kFirstUserLayer ? 16 : 0);
        transfer.Align();
    }
    // The registries change only here, after all the fields have been read into the local copies.
    if (transfer.IsReading())
        ApplyReadTagsAndLayers(tags, layerNames);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(TagManager)
