/*
 * Holds the process-wide table of renames that lets data stored under old names be read into
 * current types and fields. The start-up pair creates the registry, fills it from
 * kStandardTypeRenames and later deletes it; the two free Register functions add further entries
 * in between. Type renames are looked up by stored name, field renames by class and current field
 * name.
 */
#include "Runtime/Serialize/TransferNameConversions.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StartupOrder.h"

namespace
{
// Null before the create function runs and again after the destroy function, which is what the
// Register functions test.
TransferNameConversionsClass* s_NameConversions = nullptr;

// Types whose stored name changed: data stored under the first name is read as the second.
const char* const kStandardTypeRenames[][2] = {
    {"PPtr<TransformComponent>", "PPtr<Transform>"},
    {"PPtr<FileTexture>", "PPtr<Texture2D>"},
    {"PPtr<FileTexture>", "PPtr<Texture>"},
    {"PPtr<Animation>", "PPtr<AnimationClip>"},
    {"PPtr<GOComponent>", "PPtr<Component>"},
    {"PPtr<Script>", "PPtr<TextAsset>"},
    {"UniqueIdentifier", "GUID"},
    {"Vector3f", "Vector2f"},
    {"Vector3f", "Vector4f"},
    {"vector_set", "set"},
    {"vector_map", "map"},
    {"map", "vector"},
    {"set", "vector"},
    {"list", "vector"},
    {"deque", "vector"},
    {"dynamic_array", "vector"},
    {"TypelessData", "dynamic_array"},
    {"tricky_vector", "vector"},
    {"PPtr<DataTemplate>", "PPtr<Prefab>"},
    {"PPtr<EditorExtension>", "PPtr<Object>"},
    {"GUIStyle", "vector"},
    {"Generic Mono", "GUIStyle"},
    {"Generic Mono", "RectOffset"},
    {"Generic Mono", "GUIStyleState"},
    {"PPtr<$Texture2D>", "PPtr<Texture2D>"},
    {"PPtr<$Font>", "PPtr<Font>"},
    {"PPtr<AvatarBodyMask>", "PPtr<AvatarMask>"},
    {"AvatarSkeletonMaskElement", "TransformMaskElement"},
};

// The table rows go through AllowTypeNameConversion, so they follow the same duplicate rule as
// later registrations.
void CreateTransferNameConversions()
{
    s_NameConversions = ENGINE_NEW(TransferNameConversionsClass, kMemSerialization)();
    for (const auto& rename : kStandardTypeRenames)
        s_NameConversions->AllowTypeNameConversion(rename[0], rename[1]);
}

void DestroyTransferNameConversions()
{
    ENGINE_DELETE(s_NameConversions, kMemSerialization);
    s_NameConversions = nullptr;
}
} // namespace

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairTransferNameConversions, CreateTransferNameConversions,
                                        DestroyTransferNameConversions);

TransferNameConversionsClass* GetTransferNameConversions()
{
    return s_NameConversions;
}

void TransferNameConversionsClass::AllowTypeNameConversion(const char* storedType, const char* currentType)
{
    // A multimap would keep a repeated pair twice, so an existing pair is left alone.
    if (IsTypeNameConversionAllowed(storedType, currentType))
        return;
    m_AllowedTypeRenames.insert(std::make_pair(storedType, currentType));
}

void TransferNameConversionsClass::AllowNameConversion(const char* classType, const char* storedName,
                                                       const char* currentName)
{
    // Indexing creates an empty set for the first rename of a field; the set compares text, so
    // registering the same stored name again adds nothing.
    m_AllowedFieldRenames[NamePair(classType, currentName)].insert(storedName);
}

bool TransferNameConversionsClass::IsTypeNameConversionAllowed(const char* storedType,
                                                               const char* currentType) const
{
    // One stored name can have several targets, so the whole range is scanned: "PPtr<FileTexture>"
    // matches both "PPtr<Texture2D>" and "PPtr<Texture>". Renames run one way and are not chained:
    // the standard rows allow "vector_map" as "map" and "map" as "vector", but not "vector_map" as
    // "vector".
    auto range = m_AllowedTypeRenames.equal_range(storedType);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (std::strcmp(it->second, currentType) == 0)
            return true;
    }
    return false;
}

const TransferNameConversionsClass::NameSet*
TransferNameConversionsClass::GetAllowedStoredNames(const char* classType, const char* currentName) const
{
    // Uses find, not indexing, so a query leaves the map unchanged. The returned pointer refers to
    // the registry's own set and ends with the registry.
    auto found = m_AllowedFieldRenames.find(NamePair(classType, currentName));
    return found == m_AllowedFieldRenames.end() ? nullptr : &found->second;
}

void RegisterAllowTypeNameConversion(const char* storedType, const char* currentType)
{
    // A call that comes too early is logged and dropped, not queued, so the rename has to be
    // registered again once the registry exists.
    if (s_NameConversions == nullptr)
    {
        ErrorString("RegisterAllowTypeNameConversion called before the name-conversion registry exists");
        return;
    }
    s_NameConversions->AllowTypeNameConversion(storedType, currentType);
}

void RegisterAllowNameConversion(const char* classType, const char* storedName, const char* currentName)
{
    if (s_NameConversions == nullptr)
    {
        ErrorString("RegisterAllowNameConversion called before the name-conversion registry exists");
        return;
    }
    s_NameConversions->AllowNameConversion(classType, storedName, currentName);
}
