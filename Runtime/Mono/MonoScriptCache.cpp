/*
 * Turns a managed class into the shared cache that script behaviours run from.
 * CreateMonoScriptCache first classifies the class, and a negative verdict ends the work there.
 * Otherwise it maps method names to methods, fills the message method table from that map, and
 * reports the RPC methods found in it. The order matters, since the table and the RPC pass both
 * read the finished map. Methods with an unsuitable signature are logged against the script and
 * left out of the table, though they stay in the map and can still be found by name.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingTypeCodes.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
// Indexed by MethodIndex, so the order must match that enum. "Start" and "Main" appear twice
// because each has a plain entry (4 and 5) and a coroutine entry (10 and 11), which
// CheckFixedMethod fills by different rules.
const char* const kFixedMethodNames[MonoScriptCache::kFixedMethodCount] = {"Update",
                                                                           "LateUpdate",
                                                                           "FixedUpdate",
                                                                           "Awake",
                                                                           "Start",
                                                                           "Main",
                                                                           "OnRenderObject",
                                                                           "OnEnable",
                                                                           "OnDisable",
                                                                           "OnDisableINTERNAL",
                                                                           "Start",
                                                                           "Main",
                                                                           "OnRenderImage",
                                                                           "OnDrawGizmos",
                                                                           "OnGUI",
                                                                           "OnValidate",
                                                                           "OnSerializeNetworkView",
                                                                           "OnNetworkInstantiate",
                                                                           "OnDestroy",
                                                                           "OnAudioFilterRead"};

const int kClassAbstractFlag = 0x80;

// Null until a callback is set, and RPC methods are then passed over. A cache reports its methods
// only while it is being built, so a callback set later does not hear of classes cached before.
RPCRegistrationCallback s_RPCRegistrationCallback = nullptr;

void LogScriptError(const std::string& message, int scriptInstanceID)
{
    DebugStringToFile(message.c_str(), 0, "", 0, kScriptingError, scriptInstanceID);
}

int RuntimeTypeCode(MonoClass* klass)
{
    return mono_type_get_type(mono_class_get_type(klass));
}

// The parameter classes in declaration order. The iterator starts null and is advanced by Mono
// until it returns null at the end; a method without a signature yields an empty list.
std::vector<MonoClass*> ParameterClasses(ScriptingMethod* method)
{
    std::vector<MonoClass*> classes;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    void* iterator = nullptr;
    while (MonoType* type = signature != nullptr ? mono_signature_get_params(signature, &iterator) : nullptr)
        classes.push_back(mono_class_from_mono_type(type));
    return classes;
}

// The parameter must be System.Object or a base of (or equal to) the expected class.
bool ParameterFits(MonoClass* parameter, MonoClass* expected)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    if (parameter == common.systemObject)
        return true;
    // With the expected class missing from the engine assembly, only a System.Object parameter
    // fits. The final 0 leaves interfaces out of the test.
    return expected != nullptr &&
           (expected == parameter || mono_class_is_subclass_of(expected, parameter, 0));
}

// Demands the exact number of parameters, then tests them by position. The first mismatch logs one
// error that names the whole expected list, so a script gets a single message however many
// parameters are wrong.
bool CheckFixedMethodParameters(ScriptingMethod* method, const std::vector<MonoClass*>& expected,
                                const std::vector<const char*>& expectedNames, int scriptInstanceID)
{
    const std::string prefix = std::string("Script error: ") + ScriptingMethodGetName(method) + ".\n";
    std::vector<MonoClass*> parameters = ParameterClasses(method);
    if (parameters.size() != expected.size())
    {
        LogScriptError(prefix + "The function must have exactly " + std::to_string(expected.size()) +
                           " parameters.\nThe function will be ignored.",
                       scriptInstanceID);
        return false;
    }
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (ParameterFits(parameters[i], expected[i]))
            continue;
        // Joins the names for the message: two entries give "BitStream and NetworkMessageInfo".
        std::string names;
        for (size_t j = 0; j < expectedNames.size(); ++j)
            names += (j == 0 ? "" : " and ") + std::string(expectedNames[j]);
        LogScriptError(prefix + "The function parameters have to be of type: " + names +
                           "\nThe function will be ignored.",
                       scriptInstanceID);
        return false;
    }
    return true;
}

// The special parameter lists of four fixed messages; false for the others.
bool CheckSpecialFixedMethod(int index, ScriptingMethod* method, int scriptInstanceID, bool& accepted)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    switch (index)
    {
    case MonoScriptCache::kSerializeNetView:
        // Both a one-parameter and a two-parameter form are allowed. Any other count is tested
        // against the longer form, so a method with three parameters is told that it needs exactly
        // 2.
        if (ScriptingMethodGetParamCount(method) == 1)
            accepted =
                CheckFixedMethodParameters(method, {common.bitStream}, {"BitStream"}, scriptInstanceID);
        else
            accepted = CheckFixedMethodParameters(method, {common.bitStream, common.networkMessageInfo},
                                                  {"BitStream", "NetworkMessageInfo"}, scriptInstanceID);
        return true;
    case MonoScriptCache::kNetworkInstantiate:
        accepted = CheckFixedMethodParameters(method, {common.networkMessageInfo}, {"NetworkMessageInfo"},
                                              scriptInstanceID);
        return true;
    case MonoScriptCache::kRenderImageFilter:
        accepted = CheckFixedMethodParameters(method, {common.renderTexture, common.renderTexture},
                                              {"RenderTexture", "RenderTexture"}, scriptInstanceID);
        return true;
    case MonoScriptCache::kAudioFilterRead:
        accepted = CheckFixedMethodParameters(method, {common.floatSingleArray, common.int32},
                                              {"Single[]", "Int32"}, scriptInstanceID);
        return true;
    default:
        return false;
    }
}

// Returns the method to store in the slot, or null to leave the message unhandled. Outside the
// four special messages a method must take no parameters, and only Start and Main may be
// coroutines.
ScriptingMethod* CheckFixedMethod(int index, ScriptingMethod* method, int scriptInstanceID)
{
    bool accepted = false;
    if (CheckSpecialFixedMethod(index, method, scriptInstanceID, accepted))
        return accepted ? method : nullptr;
    const std::string name = kFixedMethodNames[index];
    if (ScriptingMethodGetParamCount(method) != 0)
    {
        LogScriptError("Script error: " + name + "() can not take parameters.", scriptInstanceID);
        return nullptr;
    }
    if (ScriptingMethodGetReturnClass(method) != GetMonoManager().GetCommonClasses().iEnumerator)
        return method;
    // The coroutine slots take either kind. A void Start fills slots 4 and 10, while a Start
    // returning IEnumerator fills slot 10 only.
    if (index == MonoScriptCache::kCoroutineStart || index == MonoScriptCache::kCoroutineMain)
        return method;
    // A coroutine Start or Main is refused quietly in its plain slot because its coroutine slot
    // accepts it. For other names, such as Update, this is an error.
    if (index != MonoScriptCache::kPlainStart && index != MonoScriptCache::kPlainMain)
        LogScriptError("Script error: " + name + "() can not be a coroutine.", scriptInstanceID);
    return nullptr;
}

// Decides whether a script method can receive a registered message. No parameter always passes,
// since the argument can be dropped; one parameter must suit the data the message carries. The
// tests run from the declared script type name through System.Object to native classes and simple
// values, and falling through them all logs the expected type.
bool CheckMessageMethodParameters(ScriptingMethod* method, const MessageIdentifier& message,
                                  int scriptInstanceID)
{
    const std::string prefix = std::string("Script error: ") + message.messageName + "\n";
    const char* const suffix = "The message will be ignored.";
    std::vector<MonoClass*> parameters = ParameterClasses(method);
    if (parameters.size() > 1)
    {
        LogScriptError(prefix + "The message must have 0 or 1 parameters.\n" + suffix, scriptInstanceID);
        return false;
    }
    if (parameters.empty())
        return true;
    const int argumentType = message.argumentType;
    if (argumentType == kMessageDataNone)
    {
        LogScriptError(prefix + "The message may not have any parameters.\n" + suffix, scriptInstanceID);
        return false;
    }
    MonoClass* parameter = parameters[0];
    const int typeCode = RuntimeTypeCode(parameter);
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    std::string expected = message.scriptArgumentTypeName != nullptr ? message.scriptArgumentTypeName : "";
    // The class is looked up as optional, so a name that the engine assembly lacks is not logged
    // here and the later tests decide.
    if (!expected.empty() && parameter == GetEngineClass(expected.c_str(), true))
        return true;
    if (parameter == common.systemObject)
        return true;
    if (argumentType == kMessageDataCollision)
    {
        if (common.collision != nullptr && parameter == common.collision)
            return true;
        expected = "Collision";
    }
    else
    {
        // For a parameter that stands for a native class, the message's class may be the same or a
        // derived one: a method taking a base class can receive any message whose argument derives
        // from it.
        const int classID = IsObjectOrScriptableObjectType(parameter);
        if (classID != -1 && ClassDerivesFrom(argumentType, classID))
            return true;
        // Values below kMessageDataInt are native class IDs, so the error can name the class. This
        // replaces the declared script type name in the text.
        if (argumentType < kMessageDataInt)
            expected = Object::ClassIDToString(argumentType);
        if (argumentType == kMessageDataControllerColliderHit)
            return true;
        // Simple values must match exactly, without widening: an Int32 parameter does not fit a
        // message that carries a float.
        if ((typeCode == kScriptingTypeBoolean && argumentType == kMessageDataBool) ||
            (typeCode == kScriptingTypeInt32 && argumentType == kMessageDataInt) ||
            (typeCode == kScriptingTypeSingle && argumentType == kMessageDataFloat))
            return true;
    }
    LogScriptError(prefix + "This message parameter has to be of type: " + expected + "\n" + suffix,
                   scriptInstanceID);
    return false;
}

void BuildScriptMethodMap(MonoScriptCache& cache)
{
    cache.methodMap.clear();
    std::vector<ScriptingMethod*> methods;
    GetMonoManager().GetMethodRegistry().AllMethods(cache.klass, kScriptingMethodInstanceOnly, methods);
    // emplace keeps the first method stored under a name, so the registry has to list the most
    // derived class's methods first for an override to win over its base. Overloads share one
    // entry in the same way.
    for (ScriptingMethod* method : methods)
        cache.methodMap.emplace(ScriptingMethodGetName(method), method);
}

void BuildMessageMethodTable(MonoScriptCache& cache, int scriptInstanceID)
{
    const MessageHandler& handler = Zelta::GameObject::GetMessageHandler();
    const int messageCount = handler.GetMessageCount();
    // All slots start null, which means the script does not handle the message. With 20 fixed
    // entries, message ID 3 lands in slot 23. The size follows the messages registered at this
    // moment, so a message registered later has no slot in this cache.
    cache.methods.assign(size_t(MonoScriptCache::kFixedMethodCount + messageCount), nullptr);
    for (int i = 0; i < MonoScriptCache::kFixedMethodCount; ++i)
    {
        if (ScriptingMethod* method = cache.FindMethod(kFixedMethodNames[i]))
            cache.methods[i] = CheckFixedMethod(i, method, scriptInstanceID);
    }
    for (int j = 0; j < messageCount; ++j)
    {
        const MessageIdentifier& message = handler.MessageIDToMessageIdentifier(j);
        // Messages not meant for scripts keep their null slot, so message IDs still index the
        // table directly and a script method that happens to share the name raises no error.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        ScriptingMethod* method = cache.FindMethod(message.messageName);
        if (method != nullptr && CheckMessageMethodParameters(method, message, scriptInstanceID))
            cache.methods[MonoScriptCache::kFixedMethodCount + j] = method;
    }
}

void RegisterRPCMethods(const MonoScriptCache& cache)
{
    MonoClass* rpc = GetMonoManager().GetCommonClasses().rpc;
    if (s_RPCRegistrationCallback == nullptr || rpc == nullptr)
        return;
    // Walks the map rather than the table, because RPC methods carry names of the script's own
    // choosing. Inherited methods are in the map too and are reported again for each derived class
    // cached.
    for (const auto& entry : cache.methodMap)
    {
        if (ScriptingMethodHasAttribute(entry.second, rpc))
            s_RPCRegistrationCallback(entry.first.c_str(), entry.second);
    }
}

// The first matching verdict wins, so an abstract generic class counts as abstract. A C# static
// class is abstract in its metadata and gets that verdict as well.
int ClassifyScriptClass(MonoClass* klass)
{
    if (klass == nullptr)
        return MonoScript::kScriptTypeClassNotFound;
    if ((mono_class_get_flags(klass) & kClassAbstractFlag) != 0)
        return MonoScript::kScriptTypeClassIsAbstract;
    if (mono_class_is_generic(klass) || mono_class_is_inflated(klass))
        return MonoScript::kScriptTypeClassIsGeneric;
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    if (common.monoBehaviour != nullptr && mono_class_is_subclass_of(klass, common.monoBehaviour, 0))
        return MonoScript::kScriptTypeMonoBehaviourDerived;
    if (common.scriptableObject != nullptr && mono_class_is_subclass_of(klass, common.scriptableObject, 0))
        return MonoScript::kScriptTypeScriptableObjectDerived;
    return MonoScript::kScriptTypeNothingDerived;
}
} // namespace

MonoScriptCache::MonoScriptCache(MonoClass* klass_)
    : klass(klass_), scriptType(MonoScript::kScriptTypeNotInitialized), m_RefCount(1)
{
}

void MonoScriptCache::Release()
{
    // fetch_sub returns the count before the decrement: from 2, the first release sees 2 and keeps
    // the cache, the second sees 1 and deletes it. The acquire-release order makes earlier use on
    // other threads complete before the deletion.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

ScriptingMethod* MonoScriptCache::FindMethod(const char* name) const
{
    auto found = methodMap.find(name);
    return found != methodMap.end() ? found->second : nullptr;
}

// The index must be from 0 to 19. Slots from kFixedMethodCount on belong to registered messages,
// whose names come from the message handler.
const char* GetFixedScriptMethodName(int index)
{
    return kFixedMethodNames[index];
}

MonoScriptCache* CreateMonoScriptCache(MonoClass* klass, bool /*isEditorScript*/, int scriptInstanceID)
{
    MonoScriptCache* cache = new MonoScriptCache(klass);
    cache->scriptType = ClassifyScriptClass(klass);
    // Leaves methods and methodMap empty, so readers must check the verdict or the table's size
    // before indexing. The caller still owns one reference and can read why the class is unusable.
    if (cache->scriptType < 0)
        return cache;
    BuildScriptMethodMap(*cache);
    BuildMessageMethodTable(*cache, scriptInstanceID);
    RegisterRPCMethods(*cache);
    return cache;
}

// Null removes the callback, and the hook table record is updated to match.
void SetRPCRegistrationCallback(RPCRegistrationCallback callback)
{
    RecordHookTableInstalled("RPCRegistrationCallback", callback != nullptr);
    s_RPCRegistrationCallback = callback;
}
