#pragma once
// Script fields that are single-dimension arrays or the core library's List<T>: a list is stored
// exactly like an array of its element type. Values, strings and references travel through one
// native vector per transfer; arrays of serializable script classes walk each element in place.
//
// Index
//   - the array behind a field and its element family (ScriptArrayTransfer.cpp)
//   - value and string families through a native vector
//   - arrays of script classes ("Generic Mono")
//   - dispatch

#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>
#include <vector>

// ==== the array behind a field and its element family ====================================================

struct ScriptArrayTarget
{
    MonoObject* owner;          // holds `field`: the field's object, or the list object for lists; null
                                // when the type tree of an array of script classes is built
    MonoClassField* field;      // the array field, or the list's backing-array field
    MonoClass* elementClass;
    int elementTypeCode;        // mono_type_get_type of the element class's type
    MonoClassField* countField; // the list's element count; null for plain arrays
    MonoObject* listOwner;      // the object whose field holds the list; null for plain arrays
    MonoClassField* listField;  // that field
};

enum ScriptArrayFamily
{
    kScriptArrayInt, // ints and int-based enums
    kScriptArrayFloat,
    kScriptArrayByte, // bytes and byte-based enums
    kScriptArrayString,
    kScriptArrayVector3,
    kScriptArrayVector2,
    kScriptArrayVector4,
    kScriptArrayQuaternion,
    kScriptArrayMatrix4x4,
    kScriptArrayColor,
    kScriptArrayColor32,
    kScriptArrayRect,
    kScriptArrayLayerMask,
    kScriptArrayBool,
    kScriptArrayRectOffset,
    kScriptArrayGUIStyle,
    kScriptArrayReference,
    kScriptArrayScriptClass,
    kScriptArrayUnsupported // not serialized in any pass
};

// Finds the array behind the field; for a list the list object (created and constructed when the
// field is null and there is an owner). False for generic types other than List<T>.
bool GetScriptArrayElementInfo(const ScriptFieldInfo& info, MonoObject* owner, ScriptArrayTarget& target);
// The element family; logs "Unsupported enum type: " for enums that are neither byte- nor int-based.
ScriptArrayFamily ClassifyScriptArrayElement(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                                             const ScriptArrayTarget& target);
// The managed array (null when none) and the number of its elements in use (the list count for lists).
MonoArray* GetScriptArray(const ScriptArrayTarget& target);
int GetScriptArrayCount(const ScriptArrayTarget& target, MonoArray* array);
// The array to read `count` elements into: the given one when it holds exactly `count` in use, else a
// new one of exactly `count` elements.
MonoArray* ReuseOrNewScriptArray(const ScriptArrayTarget& target, MonoArray* current, int count);
// Stores the array into the field (the list's backing array) and sets the list count.
void StoreScriptArray(const ScriptArrayTarget& target, MonoArray* array, int count);
// For arrays of script classes: a list keeps its backing array when it holds at least `count` and
// `count` is not below the list's count, an array when its length is `count`; else a new array.
MonoArray* ResizeManagedArrayForRead(const ScriptArrayTarget& target, int count);
// Stores the list object into its owner's field (nothing for plain arrays).
void StoreScriptList(const ScriptArrayTarget& target);
// The element object at the index; a null one is replaced by a new constructed object of the class.
MonoObject* GetOrCreateScriptArrayElement(MonoArray* array, int index, MonoClass* elementClass);
// The first `count` strings, null ones as empty texts.
std::vector<std::string> ReadScriptStringArray(MonoArray* array, int count);

// ==== value and string families through a native vector ==================================================

// A scalar array element under its node type name ("int", "float", "UInt8").
template <class V, const char* kTypeName> struct ScriptArrayScalar
{
    V value;
};

template <class V, const char* kTypeName>
struct SerializeTraits<ScriptArrayScalar<V, kTypeName>> : SerializeTraitsBase<ScriptArrayScalar<V, kTypeName>>
{
    static const char* GetTypeString() { return kTypeName; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr UInt32 GetMinimumByteSize() { return UInt32(sizeof(V)); }
    template <class TransferFunction>
    static void Transfer(ScriptArrayScalar<V, kTypeName>& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data.value);
    }
};

inline constexpr char kScriptIntTypeName[] = "int";
inline constexpr char kScriptFloatTypeName[] = "float";
inline constexpr char kScriptByteTypeName[] = "UInt8";

// Elements whose managed memory is the native element's: copied in bulk both ways.
template <class Element, class TransferFunction>
void TransferScriptValueArray(const ScriptArrayTarget& target, const char* name, int metaFlags, bool alignAfter,
                              TransferFunction& transfer)
{
    if constexpr (!kIsRemapPPtrTransfer<TransferFunction>)
    {
        if (mono_class_array_element_size(target.elementClass) != int(sizeof(Element)))
            return;
        std::vector<Element> values;
        MonoArray* array = nullptr;
        if (target.owner != nullptr && transfer.IsWriting())
        {
            array = GetScriptArray(target);
            values.resize(size_t(GetScriptArrayCount(target, array)));
            if (!values.empty())
                std::memcpy(values.data(), GetScriptingArrayStart(array), values.size() * sizeof(Element));
        }
        transfer.TransferWithTypeString(values, name, "vector", metaFlags);
        if (alignAfter)
            transfer.Align();
        if (target.owner == nullptr || !transfer.IsReading())
            return;
        if constexpr (std::is_same_v<Element, ScriptArrayScalar<UInt8, kScriptByteTypeName>>)
            if (metaFlags == kScriptBoolFieldMetaFlag)
                for (Element& value : values)
                    value.value = value.value != 0 ? 1 : 0;
        array = ReuseOrNewScriptArray(target, array, int(values.size()));
        if (!values.empty())
            std::memcpy(GetScriptingArrayStart(array), values.data(), values.size() * sizeof(Element));
        StoreScriptArray(target, array, int(values.size()));
    }
}

template <class TransferFunction>
void TransferScriptStringArray(const ScriptArrayTarget& target, const char* name, TransferFunction& transfer)
{
    if constexpr (!kIsRemapPPtrTransfer<TransferFunction>)
    {
        std::vector<std::string> strings;
        if (target.owner != nullptr && transfer.IsWriting())
        {
            MonoArray* array = GetScriptArray(target);
            strings = ReadScriptStringArray(array, GetScriptArrayCount(target, array));
        }
        transfer.TransferWithTypeString(strings, name, "vector", kScriptFieldMetaFlag);
        if (target.owner != nullptr && transfer.IsReading())
            StoreScriptArray(target, StringVectorToScriptingArray(strings), int(strings.size()));
    }
}

// ==== arrays of script classes ("Generic Mono") ==========================================================

// Every element walked with its own context at the array's depth (the owner's + 1).
template <class TransferFunction>
void TransferScriptClassArrayElements(const ScriptArrayTarget& target, MonoArray* array, int count,
                                      const ScriptTransferContext& owner, TransferFunction& transfer)
{
    ScriptTransferContext element = MakeChildScriptTransferContext(nullptr, target.elementClass, owner);
    for (int i = 0; i < count; ++i)
    {
        element.object = GetOrCreateScriptArrayElement(array, i, target.elementClass);
        if constexpr (kIsSafeBinaryRead<TransferFunction>)
            SafeReadScriptObjectNode("data", "Generic Mono", element, transfer);
        else
            TransferScriptClassFields(element, transfer);
    }
}

template <class TransferFunction>
void TransferScriptClassArray(const ScriptArrayTarget& target, const char* name, const ScriptTransferContext& owner,
                              TransferFunction& transfer)
{
    const char* className = mono_class_get_name(target.elementClass);
    if constexpr (kIsProxyTransfer<TransferFunction>)
    {
        transfer.BeginTransfer(name, className, nullptr, kScriptFieldMetaFlag);
        SInt32 size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
        const ScriptTransferContext element = MakeChildScriptTransferContext(nullptr, target.elementClass, owner);
        TransferScriptClassFields(element, transfer);
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (kIsSafeBinaryRead<TransferFunction>)
    {
        ConversionFunction* converter = nullptr;
        const int match = transfer.BeginTransfer(name, className, &converter);
        if (match <= 0)
        {
            if (match < 0 && converter != nullptr)
                converter(const_cast<ScriptArrayTarget*>(&target), transfer);
            if (match != 0)
                transfer.EndTransfer();
            return;
        }
        SInt32 count = GetScriptArrayCount(target, GetScriptArray(target));
        if (transfer.BeginArrayTransfer("Array", "Array", count))
        {
            MonoArray* array = ResizeManagedArrayForRead(target, count);
            TransferScriptClassArrayElements(target, array, count, owner, transfer);
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemapPPtrTransfer<TransferFunction>)
    {
        MonoArray* array = GetScriptArray(target);
        transfer.PushMetaFlag(kScriptFieldMetaFlag);
        TransferScriptClassArrayElements(target, array, GetScriptArrayCount(target, array), owner, transfer);
        transfer.PopMetaFlag();
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>> ||
                       std::is_same_v<TransferFunction, StreamedBinaryRead<true>>)
    {
        // A count that cannot fit in the bytes left makes no managed array.
        SInt32 count = 0;
        if (!transfer.ReadArrayCount(count, 1))
            count = 0;
        MonoArray* array = ResizeManagedArrayForRead(target, count);
        TransferScriptClassArrayElements(target, array, count, owner, transfer);
    }
    else
    {
        MonoArray* array = GetScriptArray(target);
        SInt32 count = GetScriptArrayCount(target, array);
        transfer.Transfer(count, "size");
        TransferScriptClassArrayElements(target, array, count, owner, transfer);
    }
}

// ==== dispatch ===========================================================================================

template <class TransferFunction>
void TransferScriptPPtrArray(const ScriptArrayTarget& target, const char* name, TransferFunction& transfer);
template <class Record, class TransferFunction>
void TransferScriptWrapperArray(const ScriptArrayTarget& target, const char* name, TransferFunction& transfer);

template <class TransferFunction>
void TransferScriptArrayFamily(ScriptArrayFamily family, const ScriptArrayTarget& target, const char* name,
                               const ScriptTransferContext& owner, TransferFunction& transfer)
{
    const int flags = kScriptFieldMetaFlag;
    switch (family)
    {
    case kScriptArrayInt:
        TransferScriptValueArray<ScriptArrayScalar<SInt32, kScriptIntTypeName>>(target, name, flags, false, transfer);
        break;
    case kScriptArrayFloat:
        TransferScriptValueArray<ScriptArrayScalar<float, kScriptFloatTypeName>>(target, name, flags, false, transfer);
        break;
    case kScriptArrayByte:
        TransferScriptValueArray<ScriptArrayScalar<UInt8, kScriptByteTypeName>>(target, name, flags, true, transfer);
        break;
    case kScriptArrayBool:
        TransferScriptValueArray<ScriptArrayScalar<UInt8, kScriptByteTypeName>>(target, name, kScriptBoolFieldMetaFlag,
                                                                                true, transfer);
        break;
    case kScriptArrayString: TransferScriptStringArray(target, name, transfer); break;
    case kScriptArrayVector3: TransferScriptValueArray<Vector3f>(target, name, flags, false, transfer); break;
    case kScriptArrayVector2: TransferScriptValueArray<Vector2f>(target, name, flags, false, transfer); break;
    case kScriptArrayVector4: TransferScriptValueArray<Vector4f>(target, name, flags, false, transfer); break;
    case kScriptArrayQuaternion: TransferScriptValueArray<Quaternionf>(target, name, flags, false, transfer); break;
    case kScriptArrayMatrix4x4: TransferScriptValueArray<Matrix4x4f>(target, name, flags, false, transfer); break;
    case kScriptArrayColor: TransferScriptValueArray<ColorRGBAf>(target, name, flags, false, transfer); break;
    case kScriptArrayColor32: TransferScriptValueArray<ColorRGBA32>(target, name, flags, false, transfer); break;
    case kScriptArrayRect: TransferScriptValueArray<Rectf>(target, name, flags, false, transfer); break;
    case kScriptArrayLayerMask: TransferScriptValueArray<BitField>(target, name, flags, false, transfer); break;
    case kScriptArrayReference: TransferScriptPPtrArray(target, name, transfer); break;
    case kScriptArrayRectOffset: TransferScriptWrapperArray<RectOffset>(target, name, transfer); break;
    case kScriptArrayGUIStyle: TransferScriptWrapperArray<GUIStyle>(target, name, transfer); break;
    case kScriptArrayScriptClass: TransferScriptClassArray(target, name, owner, transfer); break;
    default: break;
    }
}

template <class TransferFunction>
void TransferScriptArrayField(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                              TransferFunction& transfer)
{
    ScriptArrayTarget target;
    if (!GetScriptArrayElementInfo(info, context.object, target))
        return;
    const ScriptArrayFamily family = ClassifyScriptArrayElement(context, info, target);
    if (family == kScriptArrayUnsupported)
        return;
    TransferScriptArrayFamily(family, target, info.name, context, transfer);
    StoreScriptList(target);
}
