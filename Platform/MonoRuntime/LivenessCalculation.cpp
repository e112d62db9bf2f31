// The liveness calculation: a walk of the managed object graph through the runtime's public metadata
// API (field types and offsets), from given roots or from every static field.
//
// Layouts: for each class the offsets (from the object's start) of its reference slots, embedded
// value types flattened in, computed once per class and kept for the process (classes are never
// unloaded from the root domain). Reached objects are pinned with a GC handle as they are reached, so
// the pointers the walk keeps stay valid across calls. Each walk runs in managed state: no collection
// runs meanwhile, so the slot it has just read still names the object it read.

#include "Platform/MonoRuntime/ManagedStateScope.h"
#include "Platform/MonoRuntime/MonoRuntimeExports.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Exported by the runtime, though its headers do not declare it: the start of a class's statics.
extern "C" void* mono_vtable_get_static_field_data(MonoVTable* vtable);

namespace
{
typedef std::vector<uint32_t> OffsetList;

struct StaticRoot
{
    MonoVTable* vtable;
    MonoClassField* field;
    MonoClass* valueClass; // null for a reference field, else the embedded value type
};

struct LivenessState
{
    MonoClass* filter;
    uint32_t maxCount;
    ZeltaLivenessCallback callback;
    void* userData;
    std::unordered_set<MonoObject*> reached;
    std::vector<uint32_t> pins;          // one pinned handle per reached object
    std::vector<MonoObject*> toScan;     // reached, references not yet followed
    std::vector<MonoObject*> newlyFound; // objects of the filter class not yet reported
};

// Guards the caches below (a calculation may run on any attached thread).
std::mutex s_CacheMutex;
std::unordered_map<MonoClass*, OffsetList> s_ReferenceOffsets;
std::unordered_map<MonoImage*, std::vector<StaticRoot>> s_StaticRoots;

// Size of the object header in front of a boxed value's data.
size_t ObjectHeaderSize()
{
    return 2 * sizeof(void*);
}

// The value type a field of this type embeds, or null when the field holds a reference (or nothing
// the walk follows: primitives, enums, pointers, strings).
enum FieldKind
{
    kFieldIgnored,
    kFieldReference,
    kFieldValueType
};

FieldKind ClassifyFieldType(MonoType* type, MonoClass*& valueClass)
{
    valueClass = nullptr;
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_CLASS:
    case MONO_TYPE_OBJECT:
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_ARRAY:
        return kFieldReference;
    case MONO_TYPE_GENERICINST:
    case MONO_TYPE_VALUETYPE:
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        if (klass == nullptr)
            return kFieldIgnored;
        if (!mono_class_is_valuetype(klass))
            return kFieldReference;
        if (mono_class_is_enum(klass))
            return kFieldIgnored;
        valueClass = klass;
        return kFieldValueType;
    }
    default:
        return kFieldIgnored;
    }
}

const OffsetList& ReferenceOffsetsLocked(MonoClass* klass);

// The instance reference slots of klass and its bases, as offsets from the (boxed) object's start.
OffsetList ComputeReferenceOffsets(MonoClass* klass)
{
    OffsetList offsets;
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
        {
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
                continue;
            MonoClass* valueClass;
            FieldKind kind = ClassifyFieldType(mono_field_get_type(field), valueClass);
            uint32_t offset = mono_field_get_offset(field);
            if (kind == kFieldReference)
                offsets.push_back(offset);
            else if (kind == kFieldValueType && valueClass != klass)
            {
                // A value type's own offsets count its (absent) header; embedded, it has none.
                for (uint32_t inner : ReferenceOffsetsLocked(valueClass))
                    offsets.push_back(uint32_t(offset + inner - ObjectHeaderSize()));
            }
        }
    }
    return offsets;
}

const OffsetList& ReferenceOffsetsLocked(MonoClass* klass)
{
    auto found = s_ReferenceOffsets.find(klass);
    if (found != s_ReferenceOffsets.end())
        return found->second;
    OffsetList offsets = ComputeReferenceOffsets(klass);
    return s_ReferenceOffsets.emplace(klass, std::move(offsets)).first->second;
}

// Entries are never removed and the map's nodes never move, so the list stays valid unlocked.
const OffsetList& ReferenceOffsets(MonoClass* klass)
{
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    return ReferenceOffsetsLocked(klass);
}

// ---------------------------------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------------------------------

void Flush(LivenessState& state)
{
    if (!state.newlyFound.empty())
        state.callback(state.newlyFound.data(), int(state.newlyFound.size()), state.userData);
    state.newlyFound.clear();
}

void Reach(LivenessState& state, MonoObject* object)
{
    if (object == nullptr || !state.reached.insert(object).second)
        return;
    state.pins.push_back(mono_gchandle_new(object, 1));
    state.toScan.push_back(object);
    if (state.filter != nullptr && mono_class_is_subclass_of(mono_object_get_class(object), state.filter, 0))
    {
        state.newlyFound.push_back(object);
        if (state.newlyFound.size() >= state.maxCount)
            Flush(state);
    }
}

void ReachSlots(LivenessState& state, const char* base, const OffsetList& offsets)
{
    for (uint32_t offset : offsets)
    {
        MonoObject* target;
        memcpy(&target, base + offset, sizeof(target));
        Reach(state, target);
    }
}

void ScanArray(LivenessState& state, MonoArray* array, MonoClass* elementClass)
{
    uintptr_t length = mono_array_length(array);
    if (length == 0)
        return;
    int32_t elementSize = mono_class_array_element_size(elementClass);
    const char* elements = mono_array_addr_with_size(array, elementSize, 0);
    if (!mono_class_is_valuetype(elementClass))
    {
        for (uintptr_t i = 0; i < length; ++i)
        {
            MonoObject* target;
            memcpy(&target, elements + i * elementSize, sizeof(target));
            Reach(state, target);
        }
        return;
    }
    OffsetList offsets = ReferenceOffsets(elementClass);
    if (offsets.empty())
        return;
    for (uint32_t& offset : offsets)
        offset -= uint32_t(ObjectHeaderSize());
    for (uintptr_t i = 0; i < length; ++i)
        ReachSlots(state, elements + i * elementSize, offsets);
}

void ScanPending(LivenessState& state)
{
    while (!state.toScan.empty())
    {
        MonoObject* object = state.toScan.back();
        state.toScan.pop_back();
        MonoClass* klass = mono_object_get_class(object);
        if (klass == mono_get_string_class())
            continue;
        if (mono_class_get_rank(klass) > 0)
            ScanArray(state, reinterpret_cast<MonoArray*>(object), mono_class_get_element_class(klass));
        else
            ReachSlots(state, reinterpret_cast<const char*>(object), ReferenceOffsets(klass));
    }
    Flush(state);
}

// ---------------------------------------------------------------------------------------------------
// Static roots
// ---------------------------------------------------------------------------------------------------

// Open generic classes (and classes nested in them) have no statics of their own.
bool IsOpenGeneric(MonoClass* klass)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_nesting_type(current))
    {
        if (strchr(mono_class_get_name(current), '`') != nullptr && !mono_class_is_inflated(current))
            return true;
    }
    return false;
}

// The static fields of one class that can hold references.
void CollectClassStatics(MonoDomain* domain, MonoClass* klass, std::vector<StaticRoot>& roots)
{
    std::vector<StaticRoot> classRoots;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        uint32_t flags = mono_field_get_flags(field);
        if ((flags & MONO_FIELD_ATTR_STATIC) == 0 || (flags & MONO_FIELD_ATTR_LITERAL) != 0)
            continue;
        MonoClass* valueClass;
        FieldKind kind = ClassifyFieldType(mono_field_get_type(field), valueClass);
        if (kind == kFieldIgnored || (kind == kFieldValueType && ReferenceOffsetsLocked(valueClass).empty()))
            continue;
        classRoots.push_back(StaticRoot{nullptr, field, valueClass});
    }
    if (classRoots.empty())
        return;
    MonoVTable* vtable = mono_class_vtable(domain, klass);
    if (vtable == nullptr)
        return;
    for (StaticRoot& root : classRoots)
    {
        root.vtable = vtable;
        roots.push_back(root);
    }
}

// The statics of every class the image defines and of the constructed generic classes they derive
// from (the metadata lists no other constructed classes; a game's "Singleton<T>.instance" base is
// the case that matters).
std::vector<StaticRoot> CollectStaticRoots(MonoDomain* domain, MonoImage* image)
{
    std::vector<StaticRoot> roots;
    std::unordered_set<MonoClass*> constructedBases;
    int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 1; row <= rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row));
        if (klass == nullptr || IsOpenGeneric(klass))
            continue;
        CollectClassStatics(domain, klass, roots);
        for (MonoClass* base = mono_class_get_parent(klass); base != nullptr;
             base = mono_class_get_parent(base))
        {
            if (mono_class_is_inflated(base) && constructedBases.insert(base).second)
                CollectClassStatics(domain, base, roots);
        }
    }
    return roots;
}

void CollectImage(void* assembly, void* images)
{
    static_cast<std::vector<MonoImage*>*>(images)->push_back(
        mono_assembly_get_image(static_cast<MonoAssembly*>(assembly)));
}

// Every static root of every loaded assembly, computed once per image (before any object pointer is
// read: creating a class's statics may allocate).
// A static field's value, read in place. The runtime's getter makes a handle on the calling thread
// for every call, outside any frame that frees it: with it each pass over the statics (every
// unloading of unused assets, so every level load) kept about a kilobyte more for good. Thread statics
// live elsewhere (their offset is -1) and still go through the getter.
void ReadStaticField(const StaticRoot& root, void* value, size_t size)
{
    const int offset = mono_field_get_offset(root.field);
    const char* statics = static_cast<const char*>(mono_vtable_get_static_field_data(root.vtable));
    if (offset < 0 || statics == nullptr)
        mono_field_static_get_value(root.vtable, root.field, value);
    else
        std::memcpy(value, statics + offset, size);
}

std::vector<StaticRoot> AllStaticRoots()
{
    std::vector<MonoImage*> images;
    mono_assembly_foreach(CollectImage, &images);
    MonoDomain* domain = mono_get_root_domain();
    std::vector<StaticRoot> all;
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    for (MonoImage* image : images)
    {
        auto found = s_StaticRoots.find(image);
        if (found == s_StaticRoots.end())
            found = s_StaticRoots.emplace(image, CollectStaticRoots(domain, image)).first;
        all.insert(all.end(), found->second.begin(), found->second.end());
    }
    return all;
}
} // namespace

void* mono_zelta_liveness_calculation_begin(MonoClass* filter, uint32_t maxCount,
                                            ZeltaLivenessCallback callback, void* userData)
{
    if (callback == nullptr)
        return nullptr;
    LivenessState* state = new LivenessState;
    state->filter = filter;
    state->maxCount = maxCount > 0 ? maxCount : 1;
    state->callback = callback;
    state->userData = userData;
    return state;
}

void mono_zelta_liveness_calculation_end(void* state)
{
    LivenessState* liveness = static_cast<LivenessState*>(state);
    if (liveness == nullptr)
        return;
    for (uint32_t pin : liveness->pins)
        mono_gchandle_free(pin);
    delete liveness;
}

void mono_zelta_liveness_calculation_from_root(MonoObject* root, void* state)
{
    LivenessState* liveness = static_cast<LivenessState*>(state);
    if (liveness == nullptr)
        return;
    ManagedStateScope managed;
    Reach(*liveness, root);
    ScanPending(*liveness);
}

void mono_zelta_liveness_calculation_from_statics(void* state)
{
    LivenessState* liveness = static_cast<LivenessState*>(state);
    if (liveness == nullptr)
        return;
    ManagedStateScope managed;
    for (const StaticRoot& root : AllStaticRoots())
    {
        if (root.valueClass == nullptr)
        {
            MonoObject* target = nullptr;
            ReadStaticField(root, &target, sizeof(target));
            Reach(*liveness, target);
            continue;
        }
        std::vector<char> value(size_t(mono_class_value_size(root.valueClass, nullptr)));
        ReadStaticField(root, value.data(), value.size());
        OffsetList offsets = ReferenceOffsets(root.valueClass);
        for (uint32_t& offset : offsets)
            offset -= uint32_t(ObjectHeaderSize());
        ReachSlots(*liveness, value.data(), offsets);
    }
    ScanPending(*liveness);
}
