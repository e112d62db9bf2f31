/*
 * Two macro lists name the managed classes and methods, and each list is expanded twice: here into
 * the fields of CommonScriptingClasses, and in FillCommonScriptingClasses into the lookups that
 * set them. One list line therefore yields both the field and its lookup, and the two cannot drift
 * apart. Other code reads the filled table through the MonoManager, for instance to compare the
 * class of a yielded value or a method parameter with a known one. The pointers hold only from a
 * fill to the next clear, so they should be read from the table when needed and not kept
 * elsewhere.
 */
#pragma once
// The managed classes and methods the engine calls by name, looked up once after every assembly load
// (FillCommonScriptingClasses) and zeroed when the assemblies go. Callers test an entry for null where
// a class may be missing (the optional ones below).

struct MonoClass;
// Method entries point to the engine's own records, not to the runtime's MonoMethod, which a
// record carries in its monoMethod member. The table owns neither these records nor the classes:
// clearing it drops the pointers and frees nothing. To add an entry, put one line in the matching
// list below; the field and the lookup follow from it. Choose kOptional only if each user of the
// entry copes with null, as ConvertCollisionToScripting does by returning null when collision or
// contactPoint is missing.
struct ScriptingMethod;

// COMMON_CLASS(field, namespace, name, kind), kind: kRequired logs "Unable to find type" when missing,
// kOptional stays silent, kEngineAttribute is an engine class looked up with GetEngineClass.
#define COMMON_SCRIPTING_CLASS_LIST(COMMON_CLASS)                                                            \
    COMMON_CLASS(monoBehaviour, "ZeltaEngine", "MonoBehaviour", kRequired)                                   \
    COMMON_CLASS(component, "ZeltaEngine", "Component", kRequired)                                           \
    COMMON_CLASS(scriptableObject, "ZeltaEngine", "ScriptableObject", kRequired)                             \
    COMMON_CLASS(vector2, "ZeltaEngine", "Vector2", kRequired)                                               \
    COMMON_CLASS(vector3, "ZeltaEngine", "Vector3", kRequired)                                               \
    COMMON_CLASS(vector4, "ZeltaEngine", "Vector4", kRequired)                                               \
    COMMON_CLASS(rect, "ZeltaEngine", "Rect", kRequired)                                                     \
    COMMON_CLASS(rectOffset, "ZeltaEngine", "RectOffset", kRequired)                                         \
    COMMON_CLASS(quaternion, "ZeltaEngine", "Quaternion", kRequired)                                         \
    COMMON_CLASS(matrix4x4, "ZeltaEngine", "Matrix4x4", kRequired)                                           \
    COMMON_CLASS(bounds, "ZeltaEngine", "Bounds", kRequired)                                                 \
    COMMON_CLASS(resolution, "ZeltaEngine", "Resolution", kRequired)                                         \
    COMMON_CLASS(particle, "ZeltaEngine", "Particle", kRequired)                                             \
    COMMON_CLASS(color, "ZeltaEngine", "Color", kRequired)                                                   \
    COMMON_CLASS(color32, "ZeltaEngine", "Color32", kRequired)                                               \
    COMMON_CLASS(camera, "ZeltaEngine", "Camera", kRequired)                                                 \
    COMMON_CLASS(renderTexture, "ZeltaEngine", "RenderTexture", kRequired)                                   \
    COMMON_CLASS(layerMask, "ZeltaEngine", "LayerMask", kRequired)                                           \
    COMMON_CLASS(serializeField, "ZeltaEngine", "SerializeField", kRequired)                                 \
    COMMON_CLASS(waitForSeconds, "ZeltaEngine", "WaitForSeconds", kRequired)                                 \
    COMMON_CLASS(waitForFixedUpdate, "ZeltaEngine", "WaitForFixedUpdate", kRequired)                         \
    COMMON_CLASS(waitForEndOfFrame, "ZeltaEngine", "WaitForEndOfFrame", kRequired)                           \
    COMMON_CLASS(characterInfo, "ZeltaEngine", "CharacterInfo", kRequired)                                   \
    COMMON_CLASS(assetBundleCreateRequest, "ZeltaEngine", "AssetBundleCreateRequest", kRequired)             \
    COMMON_CLASS(coroutine, "ZeltaEngine", "Coroutine", kRequired)                                           \
    COMMON_CLASS(event, "ZeltaEngine", "Event", kRequired)                                                   \
    COMMON_CLASS(eventMaster, "ZeltaEngine", "Event", kRequired)                                             \
    COMMON_CLASS(engineObject, "ZeltaEngine", "Object", kRequired)                                           \
    COMMON_CLASS(guiStyle, "ZeltaEngine", "GUIStyle", kRequired)                                             \
    COMMON_CLASS(animationCurve, "ZeltaEngine", "AnimationCurve", kRequired)                                 \
    COMMON_CLASS(keyframe, "ZeltaEngine", "Keyframe", kRequired)                                             \
    COMMON_CLASS(boneWeight, "ZeltaEngine", "BoneWeight", kRequired)                                         \
    COMMON_CLASS(animationEvent, "ZeltaEngine", "AnimationEvent", kRequired)                                 \
    COMMON_CLASS(assetBundleRequest, "ZeltaEngine", "AssetBundleRequest", kRequired)                         \
    COMMON_CLASS(asyncOperation, "ZeltaEngine", "AsyncOperation", kRequired)                                 \
    COMMON_CLASS(cacheIndex, "ZeltaEngine", "CacheIndex", kRequired)                                         \
    COMMON_CLASS(gradient, "ZeltaEngine", "Gradient", kRequired)                                             \
    COMMON_CLASS(gradientColorKey, "ZeltaEngine", "GradientColorKey", kRequired)                             \
    COMMON_CLASS(gradientAlphaKey, "ZeltaEngine", "GradientAlphaKey", kRequired)                             \
    COMMON_CLASS(animatorStateInfo, "ZeltaEngine", "AnimatorStateInfo", kRequired)                           \
    COMMON_CLASS(animatorTransitionInfo, "ZeltaEngine", "AnimatorTransitionInfo", kRequired)                 \
    COMMON_CLASS(animationInfo, "ZeltaEngine", "AnimationInfo", kRequired)                                   \
    COMMON_CLASS(webCamDevice, "ZeltaEngine", "WebCamDevice", kRequired)                                     \
    COMMON_CLASS(raycastHit, "ZeltaEngine", "RaycastHit", kOptional)                                         \
    COMMON_CLASS(animationState, "ZeltaEngine", "AnimationState", kOptional)                                 \
    COMMON_CLASS(collider, "ZeltaEngine", "Collider", kOptional)                                             \
    COMMON_CLASS(www, "ZeltaEngine", "WWW", kOptional)                                                       \
    COMMON_CLASS(mesh, "ZeltaEngine", "Mesh", kOptional)                                                     \
    COMMON_CLASS(collision, "ZeltaEngine", "Collision", kOptional)                                           \
    COMMON_CLASS(contactPoint, "ZeltaEngine", "ContactPoint", kOptional)                                     \
    COMMON_CLASS(controllerColliderHit, "ZeltaEngine", "ControllerColliderHit", kOptional)                   \
    COMMON_CLASS(rpc, "ZeltaEngine", "RPC", kOptional)                                                       \
    COMMON_CLASS(hostData, "ZeltaEngine", "HostData", kOptional)                                             \
    COMMON_CLASS(bitStream, "ZeltaEngine", "BitStream", kOptional)                                           \
    COMMON_CLASS(networkPlayer, "ZeltaEngine", "NetworkPlayer", kOptional)                                   \
    COMMON_CLASS(networkViewID, "ZeltaEngine", "NetworkViewID", kOptional)                                   \
    COMMON_CLASS(networkMessageInfo, "ZeltaEngine", "NetworkMessageInfo", kOptional)                         \
    COMMON_CLASS(detailPrototype, "ZeltaEngine", "DetailPrototype", kOptional)                               \
    COMMON_CLASS(treePrototype, "ZeltaEngine", "TreePrototype", kOptional)                                   \
    COMMON_CLASS(treeInstance, "ZeltaEngine", "TreeInstance", kOptional)                                     \
    COMMON_CLASS(splatPrototype, "ZeltaEngine", "SplatPrototype", kOptional)                                 \
    COMMON_CLASS(cachedFile, "ZeltaEngine", "CachedFile", kOptional)                                         \
    COMMON_CLASS(imageEffectOpaque, "ZeltaEngine", "ImageEffectOpaque", kOptional)                           \
    COMMON_CLASS(imageEffectTransformsToLDR, "ZeltaEngine", "ImageEffectTransformsToLDR", kOptional)         \
    COMMON_CLASS(proceduralPropertyDescription, "ZeltaEngine", "ProceduralPropertyDescription", kOptional)   \
    COMMON_CLASS(hideInInspector, "ZeltaEngine", "HideInInspector", kEngineAttribute)                        \
    COMMON_CLASS(serializePrivateVariables, "ZeltaEngine", "SerializePrivateVariables", kEngineAttribute)    \
    COMMON_CLASS(iEnumerator, "System.Collections", "IEnumerator", kOptional)                                \
    COMMON_CLASS(systemObject, "System", "Object", kOptional)                                                \
    COMMON_CLASS(uInt16, "System", "UInt16", kOptional)                                                      \
    COMMON_CLASS(uInt32, "System", "UInt32", kOptional)                                                      \
    COMMON_CLASS(int16, "System", "Int16", kOptional)                                                        \
    COMMON_CLASS(multicastDelegate, "System", "MulticastDelegate", kOptional)                                \
    COMMON_CLASS(byteClass, "System", "Byte", kOptional)                                                     \
    COMMON_CLASS(int32, "System", "Int32", kOptional)                                                        \
    COMMON_CLASS(string, "System", "String", kOptional)                                                      \
    COMMON_CLASS(floatSingle, "System", "Single", kOptional)                                                 \
    COMMON_CLASS(floatDouble, "System", "Double", kOptional)

// COMMON_METHOD(field, namespace, class, method, kind), kind kRequired or kOptional.
#define COMMON_SCRIPTING_METHOD_LIST(COMMON_METHOD)                                                          \
    COMMON_METHOD(fontTextureRebuildCallback, "ZeltaEngine", "Font",                                         \
                  "InvokeFontTextureRebuildCallback_Internal", kRequired)                                    \
    COMMON_METHOD(invokeMember, "ZeltaEngine", "SetupCoroutine", "InvokeMember", kRequired)                  \
    COMMON_METHOD(invokeStatic, "ZeltaEngine", "SetupCoroutine", "InvokeStatic", kRequired)                  \
    COMMON_METHOD(getRequiredComponents, "ZeltaEngine", "AttributeHelperEngine", "GetRequiredComponents",    \
                  kRequired)                                                                                 \
    COMMON_METHOD(checkIsEditorScript, "ZeltaEngine", "AttributeHelperEngine", "CheckIsEditorScript",        \
                  kRequired)                                                                                 \
    COMMON_METHOD(extractStackTrace, "ZeltaEngine", "StackTraceUtility", "ExtractStackTrace", kRequired)     \
    COMMON_METHOD(extractStringFromException, "ZeltaEngine", "StackTraceUtility",                            \
                  "ExtractStringFromExceptionInternal", kRequired)                                           \
    COMMON_METHOD(postprocessStacktrace, "ZeltaEngine", "StackTraceUtility", "PostprocessStacktrace",        \
                  kRequired)                                                                                 \
    COMMON_METHOD(callLogCallback, "ZeltaEngine", "Application", "CallLogCallback", kRequired)               \
    COMMON_METHOD(iEnumeratorMoveNext, "System.Collections", "IEnumerator", "MoveNext", kRequired)           \
    COMMON_METHOD(beginGUI, "ZeltaEngine", "GUIUtility", "BeginGUI", kRequired)                              \
    COMMON_METHOD(endGUI, "ZeltaEngine", "GUIUtility", "EndGUI", kRequired)                                  \
    COMMON_METHOD(callGUIWindowDelegate, "ZeltaEngine", "GUI", "CallWindowDelegate", kRequired)              \
    COMMON_METHOD(makeMasterEventCurrent, "ZeltaEngine", "Event", "Internal_MakeMasterEventCurrent",         \
                  kRequired)                                                                                 \
    COMMON_METHOD(doSendMouseEvents, "ZeltaEngine", "SendMouseEvents", "DoSendMouseEvents", kRequired)       \
    COMMON_METHOD(iEnumeratorCurrent, "System.Collections", "IEnumerator", "get_Current", kOptional)         \
    COMMON_METHOD(iDisposableDispose, "System", "IDisposable", "Dispose", kOptional)                         \
    COMMON_METHOD(cullAllTerrains, "ZeltaEngine", "Terrain", "CullAllTerrains", kOptional)                   \
    COMMON_METHOD(cullAllTerrainsShadowCaster, "ZeltaEngine", "Terrain", "CullAllTerrainsShadowCaster",      \
                  kOptional)

// One pointer for each list entry, plus two class pointers the fill works out itself. The struct
// has no constructor that sets them, so a table is not readable before a fill or a clear has run
// on it. Keep the members plain pointers: ClearCommonScriptingClasses overwrites the whole struct
// with zero bytes, which would break a member with a constructor or with memory of its own. Two
// fields may hold the same class: event and eventMaster both name ZeltaEngine.Event and get the
// same lookup.
struct CommonScriptingClasses
{
// Only the field name is used here; the namespace, class name and kind are dropped. The line for
// vector3 becomes "MonoClass* vector3;" in the struct, while the fill turns the same line into a
// call with "ZeltaEngine", "Vector3" and kRequired. Because the kind is dropped, this header needs
// no declaration of kRequired, kOptional or kEngineAttribute. They are declared only inside
// CommonScriptingClasses.cpp, so another file that expands a list and uses the kind has to supply
// its own.
#define COMMON_SCRIPTING_CLASS_FIELD(field, nameSpace, name, kind) MonoClass* field;
// The fill looks a method up by namespace, class and method name, without a parameter list, so an
// entry cannot say which overload it wants. Entries such as iEnumeratorMoveNext name the method of
// an interface. Before such a method is invoked, it has to be resolved to the one the object at
// hand implements, as VirtualMethodOf does in Coroutine.cpp. For methods any kind other than
// kRequired means the silent lookup, so kEngineAttribute would act just like kOptional here.
#define COMMON_SCRIPTING_METHOD_FIELD(field, nameSpace, className, name, kind) ScriptingMethod* field;
    // Field names must be valid C++ identifiers and differ across both lists, since both expand
    // into this one struct; a name used twice does not compile. That is why System.Single is
    // called floatSingle and not float. A missing class leaves a null here. A plain comparison
    // with a real class then just fails, as in AddAnimationEventArgument, but code that passes the
    // entry on to the runtime should test it first, as IsOfClass does in Coroutine.cpp.
    COMMON_SCRIPTING_CLASS_LIST(COMMON_SCRIPTING_CLASS_FIELD)
    MonoClass* enumClass;        // the runtime's enumeration base
    // Not in the list because it is not found by name: the fill asks the runtime for the rank 1
    // array class of floatSingle, which is float[] and not float[,]. It therefore depends on the
    // class list having been filled first, and it is null whenever floatSingle is. Another derived
    // class would go the same way: a field here and an assignment after the class list. The clear
    // needs no change for it, as it covers the whole struct.
    MonoClass* floatSingleArray; // one-dimensional array of Single
    // The fill reaches these after the classes and the two derived fields. A missing optional
    // method is silent at load and shows only where it is used: without iEnumeratorCurrent,
    // Coroutine::Create finds no method to read the yielded value with, logs that the coroutine
    // couldn't be started and returns null. A missing iEnumeratorMoveNext ends the same way there,
    // but has already been logged during the fill because it is required.
    COMMON_SCRIPTING_METHOD_LIST(COMMON_SCRIPTING_METHOD_FIELD)
#undef COMMON_SCRIPTING_CLASS_FIELD
#undef COMMON_SCRIPTING_METHOD_FIELD
};

// Looks every entry up in the list's order; missing required ones are logged and stay null.
void FillCommonScriptingClasses(CommonScriptingClasses& common);
// Sets every entry to null, the required ones and the two derived ones included, and frees
// nothing. Code that uses a required entry without a null test therefore relies on running after a
// fill and before this call. The next assembly load has to fill the table again before such code
// runs. A fill assigns every field, so it does not need a clear before it, and clearing twice does
// no harm.
void ClearCommonScriptingClasses(CommonScriptingClasses& common);
