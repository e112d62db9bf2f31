#pragma once
// Tags and layers: the process-wide registries of tag names <-> tag IDs and of the 32 layer names,
// and TagManager, the global manager whose serialized form stores the game's user tags and layer
// names. Reading a TagManager rebuilds the registries from the built-in defaults plus what it stores.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

enum BuiltinTag
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    kFirstUserTag = 20000, // user tags are numbered from here in the order stored
    kLastUserTag = 30000
};

enum BuiltinLayer
{
    kDefaultLayer = 0,
    kTransparentFXLayer = 1,
    kIgnoreRaycastLayer = 2,
    kWaterLayer = 4,
    kFirstUserLayer = 8, // layers 8-31 are the user's; 3 and 5-7 are built-in but unnamed
    kNumLayers = 32
};

// The tag's name, or an empty name when the ID is not registered.
const std::string& TagToString(UInt32 tag);
// -1 when no tag has exactly that name.
int StringToTag(const std::string& name);
// The name of layers 0-31; any other index logs "Layer index out of bounds" and gives an empty name.
const std::string& LayerToString(UInt32 layer);
// -1 when no layer has that name; the empty name names none (unnamed layers are not found by it).
int StringToLayer(const std::string& name);

// Duplicates are logged as plain messages and the first registration wins.
void RegisterTag(const std::string& name, UInt32 tag);
void RegisterLayer(UInt32 layer, const std::string& name);
// Clears everything and registers the built-in tags and layer names.
void RegisterDefaultTagsAndLayerMasks();

class TagManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    TagManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    // A tag manager made fresh, not read (a data folder that stores none), has the built-in tags and
    // layers and no user ones, as one read from a file without user tags has.
    void Reset() override;

    // What the readers do with the stored "tags" list and the 32 layer names: the registries are
    // rebuilt from the defaults, the i-th tag gets ID 20000 + i (an empty name too) and layers 8-31
    // take the stored names; stored names of layers 0-7 are ignored.
    static void ApplyReadTagsAndLayers(const std::vector<std::string>& tags,
                                       const std::string (&layerNames)[kNumLayers]);
    // The names of the registered tag IDs 20000 to 30000, ascending: what a reader starts from.
    static std::vector<std::string> GetUserTags();
    // The "tags" list as written: the user tags followed by one empty name unless the last is empty.
    static std::vector<std::string> GetTagsForWriting();
    // The current 32 layer names: what a reader starts from and what is written.
    static void GetLayerNames(std::string (&layerNames)[kNumLayers]);
    // "Builtin Layer %d" for layers 0-7, "User Layer %d" for 8-31: the serialized field names.
    static std::string GetLayerFieldName(int layer);

protected:
    ~TagManager() override = default;
};

// Start-up pair: create / free the tag and layer lookup maps.
void InitializeTagMaps();
void CleanupTagMaps();
