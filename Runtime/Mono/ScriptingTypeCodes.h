#pragma once
// The managed runtime's type codes (mono_type_get_type) that the engine tests.

enum ScriptingTypeCode
{
    kScriptingTypeBoolean = 2,
    kScriptingTypeUnsignedByte = 5,
    kScriptingTypeInt32 = 8,
    kScriptingTypeSingle = 12,
    kScriptingTypeDouble = 13,
    kScriptingTypeString = 14,
    kScriptingTypeValueType = 17,
    kScriptingTypeClass = 18,
    kScriptingTypeGenericInstance = 21,
    kScriptingTypeObject = 28,
    kScriptingTypeArray = 29 // single-dimension
};
