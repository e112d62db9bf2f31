#pragma once
// Loading assets by managed type, as Resources and AssetBundle do: an asset is taken when its wrapper is
// of the requested class, and a game object (a prefab) stands for its first component of that class.

struct MonoClass;
struct MonoObject;
class Object;

// The script class of the requested type; a null type raises the null-reference exception "(null)" into
// the script.
MonoClass* RequestedScriptingClassOrRaise(MonoObject* type);

// The asset's wrapper when its class is klass or derives from it (interfaces included); else, when the
// asset is a game object, its first component of the type; else null.
MonoObject* MatchAssetToScriptingType(Object& asset, MonoClass* klass, MonoObject* type);
