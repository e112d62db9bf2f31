/*
 * Decides which fields of a managed class are serialized and as what kind, and prepares the
 * contexts and objects that the header's templated walk runs on. Classification asks Mono's
 * reflection when a class's layout is made; later walks read the kept layout. A script instance
 * starts at depth 0, and an object nested in it gets a child context one deeper that shares the
 * owner's class table. Smaller helpers create nested objects, lend scratch memory and store
 * strings.
 */
#include "Runtime/Mono/ScriptFieldTransfer.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingTypeCodes.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// Field attribute bits (ECMA-335).
const uint32_t kFieldAccessMask = 0x0007;
const uint32_t kFieldFamilyAccess = 0x0004;
const uint32_t kFieldNeverSerialized = 0x00B0; // static, init-only, not-serialized
const uint32_t kClassSerializable = 0x2000;

// Takes ownership of the attribute list and frees it on either outcome, so callers must not use it
// afterwards. A null list means no attributes; a null attributeClass gives false.
bool HasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attributeClass)
{
    if (attributes == nullptr)
        return false;
    const bool has = attributeClass != nullptr && mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return has;
}

bool FieldHasSerializeField(const ScriptTransferContext& context, MonoClassField* field)
{
    return HasAttribute(mono_custom_attrs_from_field(context.klass, field), context.commonClasses->serializeField);
}

bool IsFieldSelected(const ScriptTransferContext& context, MonoClassField* field)
{
    const uint32_t flags = mono_field_get_flags(field);
    if ((flags & kFieldNeverSerialized) != 0)
        return false;
    // Private, assembly, family-or-assembly and family fields need the class's or the field's consent.
    const uint32_t access = flags & kFieldAccessMask;
    // The low three bits hold the access level: private is 1, assembly 3 and family-or-assembly 5,
    // all odd, while family is 4 and needs its own test. Public is 6 and passes without consent.
    const bool restricted = (access & 1u) != 0 || (flags & 0xFu) == kFieldFamilyAccess;
    // The attribute lookup comes last because it has the runtime build a list.
    return !restricted || context.serializePrivate || FieldHasSerializeField(context, field);
}

// The engine value types in the order they are tested.
const CommonClassEntry<ScriptFieldKind> kValueTypeKinds[] = {
    {&CommonScriptingClasses::vector3, kScriptFieldVector3},
    {&CommonScriptingClasses::vector2, kScriptFieldVector2},
    {&CommonScriptingClasses::vector4, kScriptFieldVector4},
    {&CommonScriptingClasses::rect, kScriptFieldRect},
    {&CommonScriptingClasses::quaternion, kScriptFieldQuaternion},
    {&CommonScriptingClasses::matrix4x4, kScriptFieldMatrix4x4},
    {&CommonScriptingClasses::bounds, kScriptFieldBounds},
    {&CommonScriptingClasses::color, kScriptFieldColor},
    {&CommonScriptingClasses::color32, kScriptFieldColor32},
    {&CommonScriptingClasses::layerMask, kScriptFieldLayerMask},
};
// The engine classes held by scripts as their native objects, in the order they are tested.
const CommonClassEntry<ScriptFieldKind> kWrapperKinds[] = {
    {&CommonScriptingClasses::animationCurve, kScriptFieldAnimationCurve},
    {&CommonScriptingClasses::gradient, kScriptFieldGradient},
    {&CommonScriptingClasses::rectOffset, kScriptFieldRectOffset},
    {&CommonScriptingClasses::guiStyle, kScriptFieldGUIStyle},
};

int EnumBaseType(MonoClass* enumClass)
{
    return mono_type_get_type(mono_class_enum_basetype(enumClass));
}

// A struct that is neither in the table nor an enum is not serialized, even if marked
// serializable.
bool ClassifyValueTypeField(const ScriptTransferContext& context, ScriptFieldInfo& info)
{
    if (FindCommonClassEntry(kValueTypeKinds, *context.commonClasses, info.itemClass, info.kind))
        return true;
    if (!mono_class_is_enum(info.itemClass))
        return false;
    switch (EnumBaseType(info.itemClass))
    {
    case kScriptingTypeUnsignedByte: info.kind = kScriptFieldByte; break;
    case kScriptingTypeInt32: info.kind = kScriptFieldInt; break;
    // The result is still true, so the field stays in the layout and each walk can log it by name.
    // An enum based on short ends up here.
    default: info.kind = kScriptFieldUnsupportedEnum; break;
    }
    return true;
}

bool ClassifyClassField(const ScriptTransferContext& context, ScriptFieldInfo& info)
{
    const CommonScriptingClasses& common = *context.commonClasses;
    // Delegates are classes to the runtime too; without this test they would fall through to the
    // nested kind.
    if (common.multicastDelegate != nullptr && mono_class_is_subclass_of(info.itemClass, common.multicastDelegate, 0))
        return false;
    info.classID = IsObjectOrScriptableObjectType(info.itemClass);
    if (info.classID != -1)
    {
        info.kind = kScriptFieldReference;
        return true;
    }
    if (FindCommonClassEntry(kWrapperKinds, common, info.itemClass, info.kind))
        return true;
    // Drops a field of the class's own type, such as a list node's next. Longer cycles, A holding
    // B holding A, pass here and are cut by the walk's depth limit.
    if (info.itemClass == context.klass)
        return false;
    info.kind = kScriptFieldNested;
    return true;
}

} // namespace

ScriptTransferContext MakeScriptTransferContext(MonoObject* instance, MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    const CommonScriptingClasses* common = manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    ScriptTransferContext context = {instance, klass, false, common, 0, nullptr};
    if (common != nullptr)
    {
        // The cache owns the layout on the heap, so this pointer holds until the layouts are
        // cleared; a context must not be kept across an assembly reload.
        context.layout = &GetScriptClassLayout(klass, *common);
        context.serializePrivate = context.layout->serializePrivate;
    }
    return context;
}

// The owner's class table must not be null. An owner at depth 2 gives a child at depth 3, which
// the walk checks against the nesting limit.
ScriptTransferContext MakeChildScriptTransferContext(MonoObject* object, MonoClass* klass,
                                                     const ScriptTransferContext& owner)
{
    const ScriptClassLayout& layout = GetScriptClassLayout(klass, *owner.commonClasses);
    return {object, klass, layout.serializePrivate, owner.commonClasses, owner.depth + 1, &layout};
}

int GetSupportedEnumBaseType(MonoClass* enumClass, const char* fieldName)
{
    const int baseType = EnumBaseType(enumClass);
    if (baseType == kScriptingTypeUnsignedByte || baseType == kScriptingTypeInt32)
        return baseType;
    LogUnsupportedEnumType(fieldName);
    return 0;
}

void LogUnsupportedEnumType(const char* fieldName)
{
    ErrorString(Format("Unsupported enum type: %s", fieldName));
}

bool ClassHasSerializePrivateVariables(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    return GetScriptClassLayout(klass, manager->GetCommonClasses()).serializePrivate;
}

// Goes to the attributes themselves because the layout being made takes its flag from here; asking
// for the kept layout instead would recurse without end.
bool ReadClassSerializePrivateVariables(MonoClass* klass, const CommonScriptingClasses& common)
{
    return HasAttribute(mono_custom_attrs_from_class(klass), common.serializePrivateVariables);
}

bool ClassifyScriptField(const ScriptTransferContext& context, MonoClassField* field, ScriptFieldInfo& info)
{
    if (!IsFieldSelected(context, field))
        return false;
    info.field = field;
    info.name = mono_field_get_name(field);
    // Counted from the start of the object, header included, so GetScriptFieldData can add it
    // straight to the object pointer.
    info.offset = int(mono_field_get_offset(field));
    info.type = mono_field_get_type(field);
    info.typeCode = mono_type_get_type(info.type);
    info.itemClass = nullptr;
    info.classID = -1;
    switch (info.typeCode)
    {
    case kScriptingTypeBoolean: info.kind = kScriptFieldBool; return true;
    case kScriptingTypeUnsignedByte: info.kind = kScriptFieldByte; return true;
    case kScriptingTypeInt32: info.kind = kScriptFieldInt; return true;
    case kScriptingTypeSingle: info.kind = kScriptFieldFloat; return true;
    case kScriptingTypeDouble: info.kind = kScriptFieldDouble; return true;
    case kScriptingTypeString: info.kind = kScriptFieldString; return true;
    case kScriptingTypeValueType:
        info.itemClass = mono_type_get_class(info.type);
        return ClassifyValueTypeField(context, info);
    case kScriptingTypeClass:
        info.itemClass = mono_type_get_class(info.type);
        return ClassifyClassField(context, info);
    case kScriptingTypeGenericInstance:
    case kScriptingTypeArray: info.kind = kScriptFieldArray; return true;
    default: return false;
    }
}

// One block per thread, cleared on each call: a second call wipes what the first pointer refers
// to, so finish with one field before asking for the next. A matrix of 16 floats takes 64 of the
// 128 bytes.
char* ScratchScriptFieldData()
{
    alignas(16) static thread_local char s_Scratch[128];
    std::memset(s_Scratch, 0, sizeof(s_Scratch));
    return s_Scratch;
}

bool IsSerializableScriptClass(MonoClass* klass)
{
    if (klass == nullptr || (mono_class_get_flags(klass) & kClassSerializable) == 0)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    MonoManager* manager = GetMonoManagerPtr();
    return image != mono_get_corlib() && manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

MonoObject* NewConstructedScriptObject(MonoClass* klass)
{
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    if (object != nullptr)
        RunDefaultConstructorLogged(object);
    return object;
}

bool PrepareNestedScriptObject(const ScriptFieldInfo& info, const ScriptTransferContext& parent,
                               ScriptTransferContext& child)
{
    if (!IsSerializableScriptClass(info.itemClass))
        return false;
    MonoObject* object = nullptr;
    if (parent.object != nullptr)
    {
        mono_field_get_value(parent.object, info.field, &object);
        if (object == nullptr)
        {
            // Happens in writing passes as well, so a null field is replaced in the live object
            // and its fields can be walked like those of a filled one.
            object = NewConstructedScriptObject(info.itemClass);
            mono_field_set_value(parent.object, info.field, object);
        }
    }
    else
        object = mono_object_new(mono_domain_get(), info.itemClass);
    // Filled in even when the object is null; the return value alone tells the caller whether to
    // walk the child.
    child = MakeChildScriptTransferContext(object, info.itemClass, parent);
    return object != nullptr;
}

void WriteScriptStringField(MonoString** slot, const std::string& text)
{
    MonoString* string = ScriptingStringNewWithLength(text.data(), int(text.size()));
    // A generational collector can miss a plain pointer store into an older object and then free
    // or move the string; the barrier records the new reference.
    mono_gc_wbarrier_generic_store(slot, reinterpret_cast<MonoObject*>(string));
}
