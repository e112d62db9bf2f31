#pragma once
// Script fields: the serialized fields of a script instance, found at run time by walking its managed
// class through the runtime's reflection, in every transfer pass. What the reflection says of a class
// (which fields are serialized, as what) is kept per class (ScriptClassLayout.cpp); each transfer
// walks that list, so every pass sees the same fields in the same order.
//
// Index
//   - the walk's context and the field kinds (the selection lives in ScriptFieldTransfer.cpp)
//   - scalars, strings and engine value types, transferred in place in the managed object's memory
//   - nested serializable classes
//   - the walk: base classes first, then the class's own fields in declaration order

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <string>
#include <type_traits>
#include <vector>

// ==== the walk's context and the field kinds =============================================================

// Every node of a script field carries this flag; bools carry 0x100 as well.
const int kScriptFieldMetaFlag = 0x800;
const int kScriptBoolFieldMetaFlag = 0x900;
// A class walked at this depth or deeper stops at its first nested-class field.
const int kMaximumScriptNestingDepth = 7;

struct ScriptClassLayout;
struct ScriptTransferContext
{
    MonoObject* object;                          // whose field memory is addressed; null only when the
                                                 // type tree of an array of script classes is built
    MonoClass* klass;                            // the class whose own fields are walked
    bool serializePrivate;                       // klass carries SerializePrivateVariables
    const CommonScriptingClasses* commonClasses; // the manager's table of engine classes
    int depth;                                   // 0 for the script instance, +1 per nesting
    const ScriptClassLayout* layout;             // klass's kept layout, looked up once per object (and
                                                 // once per array of objects) rather than per walk;
                                                 // null only while the layout itself is being made
};

enum ScriptFieldKind
{
    kScriptFieldBool,
    kScriptFieldByte, // bytes and byte-based enums
    kScriptFieldInt,  // ints and int-based enums
    kScriptFieldFloat,
    kScriptFieldDouble,
    kScriptFieldString,
    kScriptFieldVector3,
    kScriptFieldVector2,
    kScriptFieldVector4,
    kScriptFieldRect,
    kScriptFieldQuaternion,
    kScriptFieldMatrix4x4,
    kScriptFieldBounds,
    kScriptFieldColor,
    kScriptFieldColor32,
    kScriptFieldLayerMask,
    kScriptFieldReference, // an engine object or a script
    kScriptFieldAnimationCurve,
    kScriptFieldGradient,
    kScriptFieldRectOffset,
    kScriptFieldGUIStyle,
    kScriptFieldNested, // any other class: walked when serializable
    kScriptFieldArray,  // a single-dimension array or a generic list
    kScriptFieldUnsupportedEnum // an enum neither byte- nor int-based: logged and skipped by each walk
};

struct ScriptFieldInfo
{
    MonoClassField* field;
    const char* name;
    int offset; // of the field's data from the start of the managed object
    ScriptFieldKind kind;
    MonoType* type;
    int typeCode;         // mono_type_get_type of the field's type
    MonoClass* itemClass; // the class of value types, classes and arrays; null for primitives
    int classID;          // the engine class a reference stands for
};

// One row of a table that maps engine classes of the common-class table to values.
template <class Value> struct CommonClassEntry
{
    MonoClass* CommonScriptingClasses::*klass;
    Value value;
};
// The value of the row whose class is klass; false when none is.
template <class Value, size_t N>
bool FindCommonClassEntry(const CommonClassEntry<Value> (&table)[N], const CommonScriptingClasses& common,
                          MonoClass* klass, Value& value)
{
    for (const CommonClassEntry<Value>& entry : table)
    {
        if (common.*entry.klass != nullptr && common.*entry.klass == klass)
        {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// A class's serialized fields in declaration order, and the base class walked before them (null when
// the base is the engine's script base class or there is none). Made on the class's first walk and
// kept until the assemblies are reloaded: a loaded class's fields do not change, and classifying
// them through the reflection (custom attribute lists allocated and freed per field) was most of the
// cost of reading a script's fields.
struct ScriptClassLayout
{
    MonoClass* klass;
    bool serializePrivate; // klass carries SerializePrivateVariables
    const ScriptClassLayout* base;
    std::vector<ScriptFieldInfo> fields;
};
// The layout of klass; safe to call from the loading thread and the main thread at once.
const ScriptClassLayout& GetScriptClassLayout(MonoClass* klass, const CommonScriptingClasses& common);

// The top-level context of a script instance.
ScriptTransferContext MakeScriptTransferContext(MonoObject* instance, MonoClass* klass);
// The context of an object of klass walked inside owner (a nested field or an array element).
ScriptTransferContext MakeChildScriptTransferContext(MonoObject* object, MonoClass* klass,
                                                     const ScriptTransferContext& owner);
// Whether the class carries SerializePrivateVariables: from its kept layout, or (Read...) from the
// class's attributes themselves.
bool ClassHasSerializePrivateVariables(MonoClass* klass);
bool ReadClassSerializePrivateVariables(MonoClass* klass, const CommonScriptingClasses& common);
// The base type code of a byte- or int-based enum; 0, with "Unsupported enum type: " and the field's
// name logged, for any other.
int GetSupportedEnumBaseType(MonoClass* enumClass, const char* fieldName);
void LogUnsupportedEnumType(const char* fieldName);
// Whether the field is serialized, and how; an enum neither byte- nor int-based is of the kind
// kScriptFieldUnsupportedEnum, logged by the walk.
bool ClassifyScriptField(const ScriptTransferContext& context, MonoClassField* field, ScriptFieldInfo& info);
// A zeroed block standing for the field memory of an object that does not exist (type trees of arrays
// of script classes); large enough for the biggest value type, a 4x4 matrix.
char* ScratchScriptFieldData();
// The address of the field's data in the object; a zeroed scratch block when there is no object.
// Inline: it runs once for every field of every object read.
inline char* GetScriptFieldData(MonoObject* object, const ScriptFieldInfo& info)
{
    if (object == nullptr)
        return ScratchScriptFieldData();
    return reinterpret_cast<char*>(object) + info.offset;
}

// A serializable class (flag 0x2000) of one of the loaded script assemblies, not of the core library.
bool IsSerializableScriptClass(MonoClass* klass);
// A new object of the class with its parameterless constructor run (a throw is logged).
MonoObject* NewConstructedScriptObject(MonoClass* klass);
// The child context of a nested field: the field's object (created and stored when null), or, with
// no owner, an unconstructed object that is not stored. False when the field is not walked.
bool PrepareNestedScriptObject(const ScriptFieldInfo& info, const ScriptTransferContext& parent,
                               ScriptTransferContext& child);

// A new managed string of the text stored into the string field at slot, inside a managed object.
void WriteScriptStringField(MonoString** slot, const std::string& text);

template <class T> constexpr bool kIsProxyTransfer = std::is_same_v<T, ProxyTransfer>;
template <class T> constexpr bool kIsSafeBinaryRead = std::is_same_v<T, SafeBinaryRead>;
template <class T> constexpr bool kIsRemapPPtrTransfer = std::is_same_v<T, RemapPPtrTransfer>;

template <class TransferFunction>
void TransferScriptClassFields(const ScriptTransferContext& context, TransferFunction& transfer);
// Arrays and lists, and references (ScriptArrayTransfer.h, ScriptReferenceTransfer.h; ScriptInstanceTransfer.h
// brings every part together).
template <class TransferFunction>
void TransferScriptArrayField(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                              TransferFunction& transfer);
template <class TransferFunction>
void TransferScriptPPtrField(MonoObject* owner, const ScriptFieldInfo& info, TransferFunction& transfer);
// Native records behind wrappers (ScriptWrapperTransfer.h).
template <class Record, class TransferFunction>
void TransferScriptWrapperField(MonoObject* owner, const ScriptFieldInfo& info, const char* typeName,
                                TransferFunction& transfer);

// ==== scalars, strings and engine value types ============================================================

// The value type V at the field's memory, under the node type name; nothing to remap.
template <class V, class TransferFunction>
void TransferScriptValue(char* data, const char* name, const char* typeName, TransferFunction& transfer)
{
    if constexpr (!kIsRemapPPtrTransfer<TransferFunction>)
        transfer.TransferWithTypeString(*reinterpret_cast<V*>(data), name, typeName, kScriptFieldMetaFlag);
}

// One byte ("UInt8"), then alignment to 4. A bool read from data holds 0 or 1 afterwards.
template <class TransferFunction>
void TransferScriptByte(char* data, const char* name, bool isBool, TransferFunction& transfer)
{
    if constexpr (!kIsRemapPPtrTransfer<TransferFunction>)
    {
        UInt8& byte = *reinterpret_cast<UInt8*>(data);
        transfer.TransferWithTypeString(byte, name, "UInt8",
                                        isBool ? kScriptBoolFieldMetaFlag : kScriptFieldMetaFlag);
        transfer.Align();
        if (isBool && transfer.IsReading())
            byte = byte != 0 ? 1 : 0;
    }
}

// The text crosses as UTF-8; reading always leaves a managed string in the field, so a null string or
// a field missing from the stored data comes out as a string (empty for null). A field that already
// holds the text read keeps its string (strings are immutable): reading unchanged text allocates nothing.
template <class TransferFunction>
void TransferScriptString(MonoObject* object, char* data, const char* name, TransferFunction& transfer)
{
    if constexpr (!kIsRemapPPtrTransfer<TransferFunction>)
    {
        MonoString** slot = reinterpret_cast<MonoString**>(data);
        std::string text;
        if (object != nullptr && (transfer.IsWriting() || kIsSafeBinaryRead<TransferFunction>))
            text = ScriptingStringToCpp(*slot);
        transfer.Transfer(text, name, kScriptFieldMetaFlag);
        if (object != nullptr && transfer.IsReading() && !ScriptingStringEqualsAscii(*slot, text))
            WriteScriptStringField(slot, text);
    }
}

// ==== nested serializable classes ========================================================================

// Safe reading of an object walked as one node: missing from the stored data, nothing is read; of the
// stored type, its class is walked; of another stored type, the converter (if any) gets the context.
inline void SafeReadScriptObjectNode(const char* name, const char* typeName, const ScriptTransferContext& context,
                                     SafeBinaryRead& transfer)
{
    ConversionFunction* converter = nullptr;
    const int match = transfer.BeginTransfer(name, typeName, &converter);
    if (match == 0)
        return;
    if (match > 0)
        TransferScriptClassFields(context, transfer);
    else if (converter != nullptr)
        converter(const_cast<ScriptTransferContext*>(&context), transfer);
    transfer.EndTransfer();
}

template <class TransferFunction>
void TransferNestedScriptObject(const ScriptFieldInfo& info, const ScriptTransferContext& child,
                                TransferFunction& transfer)
{
    const char* className = mono_class_get_name(child.klass);
    if constexpr (kIsProxyTransfer<TransferFunction>)
    {
        transfer.BeginTransfer(info.name, className, nullptr, kScriptFieldMetaFlag);
        TransferScriptClassFields(child, transfer);
        transfer.EndTransfer();
    }
    else if constexpr (kIsSafeBinaryRead<TransferFunction>)
        SafeReadScriptObjectNode(info.name, className, child, transfer);
    else if constexpr (kIsRemapPPtrTransfer<TransferFunction>)
    {
        transfer.PushMetaFlag(kScriptFieldMetaFlag);
        TransferScriptClassFields(child, transfer);
        transfer.PopMetaFlag();
    }
    else
        TransferScriptClassFields(child, transfer);
}

// ==== the walk ===========================================================================================

template <class TransferFunction>
void TransferScriptField(const ScriptTransferContext& context, const ScriptFieldInfo& info, TransferFunction& transfer)
{
    char* data = GetScriptFieldData(context.object, info);
    const char* name = info.name;
    switch (info.kind)
    {
    case kScriptFieldBool: TransferScriptByte(data, name, true, transfer); break;
    case kScriptFieldByte: TransferScriptByte(data, name, false, transfer); break;
    case kScriptFieldInt: TransferScriptValue<SInt32>(data, name, "int", transfer); break;
    case kScriptFieldFloat: TransferScriptValue<float>(data, name, "float", transfer); break;
    case kScriptFieldDouble: TransferScriptValue<double>(data, name, "double", transfer); break;
    case kScriptFieldString: TransferScriptString(context.object, data, name, transfer); break;
    case kScriptFieldVector3: TransferScriptValue<Vector3f>(data, name, "Vector3f", transfer); break;
    case kScriptFieldVector2: TransferScriptValue<Vector2f>(data, name, "Vector2f", transfer); break;
    case kScriptFieldVector4: TransferScriptValue<Vector4f>(data, name, "Vector4f", transfer); break;
    case kScriptFieldRect: TransferScriptValue<Rectf>(data, name, "Rectf", transfer); break;
    case kScriptFieldQuaternion: TransferScriptValue<Quaternionf>(data, name, "Quaternionf", transfer); break;
    case kScriptFieldMatrix4x4: TransferScriptValue<Matrix4x4f>(data, name, "Matrix4x4f", transfer); break;
    case kScriptFieldBounds: TransferScriptValue<AABB>(data, name, "AABB", transfer); break;
    case kScriptFieldColor: TransferScriptValue<ColorRGBAf>(data, name, "ColorRGBA", transfer); break;
    case kScriptFieldColor32: TransferScriptValue<ColorRGBA32>(data, name, "ColorRGBA", transfer); break;
    case kScriptFieldLayerMask: TransferScriptValue<BitField>(data, name, "BitField", transfer); break;
    case kScriptFieldArray: TransferScriptArrayField(context, info, transfer); break;
    case kScriptFieldReference: TransferScriptPPtrField(context.object, info, transfer); break;
    case kScriptFieldAnimationCurve:
        TransferScriptWrapperField<AnimationCurve>(context.object, info, "AnimationCurve", transfer);
        break;
    case kScriptFieldGradient:
        TransferScriptWrapperField<GradientNEW>(context.object, info, "GradientNEW", transfer);
        break;
    case kScriptFieldRectOffset:
        TransferScriptWrapperField<RectOffset>(context.object, info, "RectOffset", transfer);
        break;
    case kScriptFieldGUIStyle: TransferScriptWrapperField<GUIStyle>(context.object, info, "GUIStyle", transfer); break;
    case kScriptFieldNested:
    {
        ScriptTransferContext child;
        if (PrepareNestedScriptObject(info, context, child))
            TransferNestedScriptObject(info, child, transfer);
        break;
    }
    default: break;
    }
}

template <class TransferFunction>
void TransferScriptLayoutFields(const ScriptClassLayout& layout, const ScriptTransferContext& context,
                                TransferFunction& transfer)
{
    // The most distant base class first, stopping below the engine's script base classes.
    if (layout.base != nullptr)
    {
        ScriptTransferContext base = context;
        base.klass = layout.base->klass;
        base.serializePrivate = layout.base->serializePrivate;
        base.layout = layout.base;
        TransferScriptLayoutFields(*layout.base, base, transfer);
    }
    for (const ScriptFieldInfo& info : layout.fields)
    {
        if (info.kind == kScriptFieldUnsupportedEnum)
        {
            LogUnsupportedEnumType(info.name);
            continue;
        }
        // Too deep: this class ends at its first class-typed field in every pass alike, so the layout
        // stays the same for reading and writing.
        if (info.kind == kScriptFieldNested && context.depth > kMaximumScriptNestingDepth)
            return;
        TransferScriptField(context, info, transfer);
    }
}

template <class TransferFunction>
void TransferScriptClassFields(const ScriptTransferContext& context, TransferFunction& transfer)
{
    TransferScriptLayoutFields(*context.layout, context, transfer);
}
