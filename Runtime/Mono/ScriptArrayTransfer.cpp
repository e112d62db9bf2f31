/*
 * Resolves a script field that is an array or a List<T> to its backing array, picks the element
 * family and moves managed arrays in and out of that field. GetScriptArrayElementInfo fills the
 * ScriptArrayTarget that the other functions work on, so it has to run first;
 * ClassifyScriptArrayElement then chooses how the elements travel. During a read an array is
 * reused or made and stored with its count, and StoreScriptList comes last, to hang the list
 * object on its owner. A null countField or listOwner in the target is what marks a plain array.
 */
#include "Runtime/Mono/ScriptArrayTransfer.h"

#include "Runtime/Mono/ScriptingTypeCodes.h"

namespace
{
// The engine value and wrapper classes an array may hold, in the order they are tested.
const CommonClassEntry<ScriptArrayFamily> kArrayElementClasses[] = {
    {&CommonScriptingClasses::vector3, kScriptArrayVector3},
    {&CommonScriptingClasses::vector2, kScriptArrayVector2},
    {&CommonScriptingClasses::vector4, kScriptArrayVector4},
    {&CommonScriptingClasses::quaternion, kScriptArrayQuaternion},
    {&CommonScriptingClasses::matrix4x4, kScriptArrayMatrix4x4},
    {&CommonScriptingClasses::color, kScriptArrayColor},
    {&CommonScriptingClasses::color32, kScriptArrayColor32},
    {&CommonScriptingClasses::rect, kScriptArrayRect},
    {&CommonScriptingClasses::layerMask, kScriptArrayLayerMask},
};
const CommonClassEntry<ScriptArrayFamily> kArrayWrapperClasses[] = {
    {&CommonScriptingClasses::rectOffset, kScriptArrayRectOffset},
    {&CommonScriptingClasses::guiStyle, kScriptArrayGUIStyle},
};

// The list's element count lives in this field of List<T>.
const char* const kListCountFieldName = "_size";

void SetListCount(const ScriptArrayTarget& target, int count)
{
    if (target.countField != nullptr)
        mono_field_set_value(target.owner, target.countField, &count);
}

MonoArray* NewScriptArray(const ScriptArrayTarget& target, int count)
{
    return mono_array_new(mono_domain_get(), target.elementClass, uintptr_t(count));
}
} // namespace

bool GetScriptArrayElementInfo(const ScriptFieldInfo& info, MonoObject* owner, ScriptArrayTarget& target)
{
    // This is already the full answer for a plain array; the list branch below overwrites the
    // owner and field and fills the count and list members.
    target = {owner, info.field, nullptr, 0, nullptr, nullptr, nullptr};
    MonoClass* fieldClass = mono_class_from_mono_type(info.type);
    if (fieldClass == nullptr)
        return false;
    if (info.typeCode == kScriptingTypeArray)
        target.elementClass = mono_class_get_element_class(fieldClass);
    else
    {
        MonoClassField* itemsField = GetGenericListItemsField(info.typeCode, info.type);
        MonoClassField* countField = mono_class_get_field_from_name(fieldClass, kListCountFieldName);
        if (itemsField == nullptr || countField == nullptr)
            return false;
        // The backing field is itself an array type, so one more step gives the element: List<int>
        // has an int[] field, whose element class is int.
        target.elementClass = mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(itemsField)));
        target.field = itemsField;
        target.countField = countField;
        target.owner = nullptr;
        if (owner != nullptr)
        {
            MonoObject* list = nullptr;
            mono_field_get_value(owner, info.field, &list);
            // A list made here is held by the target alone until StoreScriptList runs, so a field
            // whose element family turns out unsupported keeps its null.
            target.owner = list != nullptr ? list : NewConstructedScriptObject(fieldClass);
            target.listOwner = owner;
            target.listField = info.field;
        }
    }
    if (target.elementClass == nullptr)
        return false;
    target.elementTypeCode = mono_type_get_type(mono_class_get_type(target.elementClass));
    return true;
}

ScriptArrayFamily ClassifyScriptArrayElement(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                                             const ScriptArrayTarget& target)
{
    const CommonScriptingClasses& common = *context.commonClasses;
    MonoClass* element = target.elementClass;
    ScriptArrayFamily family = kScriptArrayUnsupported;
    // Primitives other than these five, such as short or long, match no later test either and end
    // up unsupported.
    switch (target.elementTypeCode)
    {
    case kScriptingTypeInt32: return kScriptArrayInt;
    case kScriptingTypeSingle: return kScriptArrayFloat;
    case kScriptingTypeUnsignedByte: return kScriptArrayByte;
    case kScriptingTypeString: return kScriptArrayString;
    case kScriptingTypeBoolean: return kScriptArrayBool;
    default: break;
    }
    if (FindCommonClassEntry(kArrayElementClasses, common, element, family) ||
        FindCommonClassEntry(kArrayWrapperClasses, common, element, family))
        return family;
    if (mono_class_is_enum(element))
    {
        const int baseType = GetSupportedEnumBaseType(element, info.name);
        if (baseType == 0)
            return kScriptArrayUnsupported;
        return baseType == kScriptingTypeUnsignedByte ? kScriptArrayByte : kScriptArrayInt;
    }
    if (target.elementTypeCode != kScriptingTypeClass)
        return kScriptArrayUnsupported;
    // Tested before the script class case, so such elements are stored as references and are not
    // walked in place.
    if (IsObjectOrScriptableObjectType(element) != -1)
        return kScriptArrayReference;
    // The depth limit ends the recursion for a class that holds an array of its own type, which
    // would otherwise nest without end while the type tree is built.
    if (context.depth <= kMaximumScriptNestingDepth && IsSerializableScriptClass(element))
        return kScriptArrayScriptClass;
    return kScriptArrayUnsupported;
}

MonoArray* GetScriptArray(const ScriptArrayTarget& target)
{
    MonoArray* array = nullptr;
    if (target.owner != nullptr)
        mono_field_get_value(target.owner, target.field, &array);
    return array;
}

int GetScriptArrayCount(const ScriptArrayTarget& target, MonoArray* array)
{
    if (array == nullptr)
        return 0;
    const int length = GetScriptingArraySize(array);
    if (target.countField == nullptr)
        return length;
    int count = 0;
    mono_field_get_value(target.owner, target.countField, &count);
    // A list never counts more than its backing array holds.
    return count < 0 ? 0 : (count > length ? length : count);
}

MonoArray* ReuseOrNewScriptArray(const ScriptArrayTarget& target, MonoArray* current, int count)
{
    // Counts elements in use, not capacity: a list with 3 used of 8 keeps its array for 3
    // elements, but gets a new one of 4 for 4. A null array is replaced even for a count of 0.
    if (current != nullptr && GetScriptArrayCount(target, current) == count)
        return current;
    return NewScriptArray(target, count);
}

void StoreScriptArray(const ScriptArrayTarget& target, MonoArray* array, int count)
{
    // Needs a non-null owner. The runtime takes a reference field's value as the object pointer
    // itself, while the integer count is passed by address.
    mono_field_set_value(target.owner, target.field, array);
    SetListCount(target, count);
}

MonoArray* ResizeManagedArrayForRead(const ScriptArrayTarget& target, int count)
{
    MonoArray* array = GetScriptArray(target);
    bool keep;
    // With 3 used of 8, reading 5 keeps the array and its first 3 objects; reading 2 makes a new
    // one, so no old elements linger past the count.
    if (target.countField != nullptr)
        keep = array != nullptr && GetScriptingArraySize(array) >= count && count >= GetScriptArrayCount(target, array);
    else
        keep = array != nullptr && GetScriptingArraySize(array) == count;
    if (!keep)
        array = NewScriptArray(target, count);
    StoreScriptArray(target, array, count);
    return array;
}

void StoreScriptList(const ScriptArrayTarget& target)
{
    // Also runs after a writing pass, so a null list field then holds an empty list.
    if (target.listOwner != nullptr)
        mono_field_set_value(target.listOwner, target.listField, target.owner);
}

MonoObject* GetOrCreateScriptArrayElement(MonoArray* array, int index, MonoClass* elementClass)
{
    MonoObject** elements = static_cast<MonoObject**>(GetScriptingArrayStart(array));
    // The index is not checked here. The store goes through the write barrier because the
    // collector must learn of a reference put into an array.
    if (elements[index] == nullptr)
        mono_gc_wbarrier_set_arrayref(array, &elements[index], NewConstructedScriptObject(elementClass));
    return elements[index];
}

std::vector<std::string> ReadScriptStringArray(MonoArray* array, int count)
{
    std::vector<std::string> strings(static_cast<size_t>(count));
    // The array may be null when the count is 0, so its start is taken only for a positive count.
    MonoString** elements = count > 0 ? static_cast<MonoString**>(GetScriptingArrayStart(array)) : nullptr;
    for (int i = 0; i < count; ++i)
        strings[size_t(i)] = ScriptingStringToCpp(elements[i]);
    return strings;
}
