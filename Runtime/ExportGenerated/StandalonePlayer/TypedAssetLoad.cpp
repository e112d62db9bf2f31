/*
 * Decides whether a loaded asset satisfies the managed type a script asked for, and which wrapper
 * to hand back. The first function turns the type into the class the second compares with, so
 * klass and type must describe the same type.
 */
#include "Runtime/ExportGenerated/StandalonePlayer/TypedAssetLoad.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"

MonoClass* RequestedScriptingClassOrRaise(MonoObject* type)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    return ScriptingTypeRegistry::GetTypeFromReflectionType(type);
}

MonoObject* MatchAssetToScriptingType(Object& asset, MonoClass* klass, MonoObject* type)
{
    MonoObject* wrapper = ObjectToScriptingObject(&asset);
    if (wrapper != nullptr)
    {
        MonoClass* assetClass = mono_object_get_class(wrapper);
        if (assetClass == klass || mono_class_is_subclass_of(assetClass, klass, 1))
            return wrapper;
    }
    // Tried after the asset's own class, so a request for the game object class gets the object
    // itself.
    if (asset.IsDerivedFrom(ClassID(GameObject)))
        return GetComponentOfScriptingType(static_cast<Zelta::GameObject&>(asset), type);
    return nullptr;
}
