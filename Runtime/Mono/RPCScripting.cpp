/*
 * Carries remote procedure calls between scripts and the network layer. On sending, the managed
 * arguments are checked against the declaration of the script method and written to a bit stream
 * without type tags. On arrival, the receiving method's own declaration decides how the bits are
 * read back, so both ends must declare the same parameters in the same order. Both directions find
 * their methods through VisitRPCMethods, and InstallRPCScripting hooks them into the network
 * layer.
 */
#include "Runtime/Mono/RPCScripting.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingTypeCodes.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkScriptHooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Longer strings are cut to what the string form carries.
const size_t kMaxRPCStringBytes = 4095;

// The kinds an RPC parameter can have on the wire. kMessageInfo is the exception: it may be
// declared by the receiver but is never sent, as its value comes from the delivery itself.
enum ParameterKind
{
    kUnsupported,
    kBool,
    kInt,
    kFloat,
    kString,
    kPlayer,
    kViewID,
    kVector,
    kRotation,
    kBytes,
    kMessageInfo
};

// Sending and receiving both classify with this function, so a new kind needs a case in
// WriteArgument and in DecodeArgument as well.
ParameterKind KindOf(MonoClass* klass)
{
    const CommonScriptingClasses& classes = GetMonoManager().GetCommonClasses();
    const int type = mono_type_get_type(mono_class_get_type(klass));
    if (type == kScriptingTypeBoolean)
        return kBool;
    if (type == kScriptingTypeInt32)
        return kInt;
    if (type == kScriptingTypeSingle)
        return kFloat;
    if (type == kScriptingTypeString)
        return kString;
    // Of the arrays, only those with byte elements are supported; an int array, for example, ends
    // up as kUnsupported.
    if (type == kScriptingTypeArray && mono_class_get_element_class(klass) == mono_get_byte_class())
        return kBytes;
    // The engine structs share a general type code, so they are recognized by comparing the class
    // itself.
    if (klass == classes.networkPlayer)
        return kPlayer;
    if (klass == classes.networkViewID)
        return kViewID;
    if (klass == classes.vector3)
        return kVector;
    if (klass == classes.quaternion)
        return kRotation;
    if (klass == classes.networkMessageInfo)
        return kMessageInfo;
    return kUnsupported;
}

std::vector<MonoClass*> ParameterClasses(const ScriptingMethod* method)
{
    std::vector<MonoClass*> classes;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    // Mono keeps its position in the iterator: it must start as null, and the walk ends when no
    // further type comes back. The instance a method is called on is not among the parameters.
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        classes.push_back(mono_class_from_mono_type(type));
    return classes;
}

const char* MethodName(const ScriptingMethod* method)
{
    return mono_method_get_name(method->monoMethod);
}

// The managed NetworkViewID: identifier, kind, level prefix.
struct ViewIDFields
{
    // The managed field order, which differs from that of the native NetworkViewID; values are
    // therefore copied field by field and not as one block.
    UInt32 id, type, levelPrefix;
};

// Writes one argument of a supported kind.
void WriteArgument(BitstreamPacker& packer, ParameterKind kind, MonoObject* argument)
{
    // Numbers and structs arrive boxed and are unboxed to the address of their data. Strings and
    // byte arrays are references and must not be unboxed, so their cases use the argument itself.
    void* value = kind == kString || kind == kBytes ? nullptr : mono_object_unbox(argument);
    switch (kind)
    {
    case kBool:
    {
        // The managed bool is read as one byte and turned into a C++ bool, so that any value other
        // than 0 is written as true.
        bool flag = *static_cast<UInt8*>(value) != 0;
        packer.Serialize(flag);
        break;
    }
    case kInt:
    case kPlayer:
        packer.Serialize(*static_cast<SInt32*>(value));
        break;
    case kFloat:
        packer.Serialize(*static_cast<float*>(value), 0.0f);
        break;
    case kString:
    {
        std::string text = ScriptingStringToCpp(reinterpret_cast<MonoString*>(argument));
        // A longer string does not stop the call: the error is logged and the first 4095 bytes are
        // sent.
        if (text.size() > kMaxRPCStringBytes)
        {
            ErrorString("Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
            text.resize(kMaxRPCStringBytes);
        }
        packer.Serialize(text);
        break;
    }
    case kViewID:
    {
        const ViewIDFields& fields = *static_cast<ViewIDFields*>(value);
        // The native struct starts with the level prefix: managed fields id 7, type 1, levelPrefix
        // 2 become {2, 7, 1}.
        NetworkViewID viewID = {fields.levelPrefix, fields.id, fields.type};
        packer.Serialize(viewID);
        break;
    }
    case kVector:
        packer.Serialize(*static_cast<Vector3f*>(value), 0.0f);
        break;
    case kRotation:
        packer.Serialize(*static_cast<Quaternionf*>(value), 0.0f);
        break;
    // The caller has already refused kUnsupported and kMessageInfo, so a byte array is what
    // remains here. A new kind without its own case would be treated as an array.
    default: // kBytes
    {
        MonoArray* bytes = reinterpret_cast<MonoArray*>(argument);
        SInt32 length = GetScriptingArraySize(bytes);
        packer.Serialize(static_cast<char*>(GetScriptingArrayStart(bytes)), length);
        break;
    }
    }
}

bool PackMethodParameters(const ScriptingMethod* method, const std::string& name, BitStream& payload,
                          MonoArray* arguments, bool write)
{
    const std::vector<MonoClass*> declared = ParameterClasses(method);
    const int supplied = GetScriptingArraySizeOrZero(arguments);
    const int expected = int(declared.size());
    // A trailing NetworkMessageInfo may be left out by the sender. For a method declared with
    // (int, NetworkMessageInfo), expected is 2 and one supplied argument passes; for (int, int) a
    // single argument is refused.
    const bool trailingInfo = !declared.empty() && KindOf(declared.back()) == kMessageInfo;
    if (supplied != expected && !(trailingInfo && supplied == expected - 1))
    {
        ErrorString(
            Format(supplied == expected - 1
                       ? "Sending RPC '%s' failed because the number of supplied parameters doesn't match "
                         "the RPC declaration. Expected %d but got %d parameters."
                       : "Sending RPC '%s' failed because the number of supplied parameters doesn't match "
                         "the rpc declaration. Expected %d but got %d parameters.",
                   name.c_str(), expected, supplied)
                .c_str());
        return false;
    }
    // The second argument picks the direction: false writes to the stream, while InvokeRPCMethod
    // passes true to read from it.
    BitstreamPacker packer(payload, false);
    MonoObject** elements =
        supplied > 0 ? static_cast<MonoObject**>(GetScriptingArrayStart(arguments)) : nullptr;
    // Arguments are checked and written one after the other. When argument 2 is refused, arguments
    // 0 and 1 may already be in the payload, so after a false answer its content is incomplete.
    for (int i = 0; i < supplied; ++i)
    {
        MonoObject* argument = elements[i];
        // Null has no class to check and no form on the wire, so it is refused even for strings
        // and arrays.
        if (argument == nullptr)
        {
            ErrorString(
                Format("Sending RPC failed because '%s' parameter %d was null", name.c_str(), i).c_str());
            return false;
        }
        MonoClass* given = mono_object_get_class(argument);
        const ParameterKind kind = KindOf(given);
        // An explicitly passed NetworkMessageInfo is refused here, even where the count of
        // arguments allows it.
        if (kind == kUnsupported || kind == kMessageInfo)
        {
            ErrorString(Format("Sending RPC failed because '%s' parameter %d (%s) is not supported.",
                               name.c_str(), i, mono_class_get_name(given))
                            .c_str());
            return false;
        }
        // The classes must be identical; no conversion takes place. The stream carries no type
        // tags, so an int sent for a float parameter would be read as a wrong number. The index is
        // valid because supplied never exceeds expected at this point.
        if (given != declared[i])
        {
            ErrorString(
                Format("Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. "
                       "Expected '%s' but got '%s'",
                       name.c_str(), i, mono_class_get_name(declared[i]), mono_class_get_name(given))
                    .c_str());
            return false;
        }
        // Without write the loop only validates, which PackRPCParameters uses for the second
        // script and those after it.
        if (write)
            WriteArgument(packer, kind, argument);
    }
    return true;
}

// The script's RPC method of that name; null, with the error, when the call must stop here.
enum MethodLookup
{
    // Absent and refused differ in their effect: an absent method lets the walk go on to the next
    // script, a refused one ends the whole call with its error already logged.
    kMethodFound,
    kMethodAbsent,
    kMethodRefused
};

MethodLookup FindRPCMethod(MonoBehaviour& behaviour, const std::string& name, ScriptingMethod*& method)
{
    if (behaviour.GetInstance() == nullptr)
    {
        ErrorString(Format("RPC call failed because the script couldn't be loaded. The function was '%s'.",
                           name.c_str())
                        .c_str());
        return kMethodRefused;
    }
    method = behaviour.FindMethod(name.c_str());
    if (method == nullptr)
        return kMethodAbsent;
    // The attribute is the permission to be called over the network: a method that merely has the
    // right name is refused, both when sending and when a call arrives.
    if (!ScriptingMethodHasAttribute(method, GetMonoManager().GetCommonClasses().rpc))
    {
        ErrorString(
            Format("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You "
                   "need to add the RPC attribute in front of the function declaration",
                   name.c_str(), behaviour.GetScriptClassName().c_str())
                .c_str());
        return kMethodRefused;
    }
    return kMethodFound;
}

// How a walk over the scripts with the RPC method ended.
enum WalkEnd
{
    kWalkRefused,  // a script refused the call (its error is reported)
    kWalkStopped,  // the visit asked to stop
    kWalkFinished, // every script with the method was visited
};

// Visits, in component order, every script of the game object that has the RPC method of that name;
// visit answers true to stop the walk. The second member of the answer tells whether any had it.
template <class Visit>
std::pair<WalkEnd, bool> VisitRPCMethods(GameObject& gameObject, const std::string& name, Visit visit)
{
    bool any = false;
    for (int index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(gameObject.GetComponentPtrAtIndex(index));
        ScriptingMethod* method = nullptr;
        // Components that are no scripts are passed over without counting as a failure.
        if (behaviour == nullptr)
            continue;
        const MethodLookup lookup = FindRPCMethod(*behaviour, name, method);
        if (lookup == kMethodRefused)
            return {kWalkRefused, any};
        if (lookup == kMethodAbsent)
            continue;
        // Set before the visit, so the answer tells that a method was found even when the visit
        // stops the walk at once.
        any = true;
        if (visit(*behaviour, method))
            return {kWalkStopped, any};
    }
    return {kWalkFinished, any};
}

bool PackRPCParameters(GameObject& gameObject, const std::string& name, BitStream& payload,
                       const void* arguments)
{
    MonoArray* managedArguments = static_cast<MonoArray*>(const_cast<void*>(arguments));
    // The payload must hold the arguments once, however many scripts have the method. With two
    // such scripts the first one writes, and the second only checks that its declaration fits the
    // same arguments.
    bool written = false;
    bool failed = false;
    const auto [end, any] =
        VisitRPCMethods(gameObject, name,
                        [&](MonoBehaviour&, ScriptingMethod* method)
                        {
                            failed = !PackMethodParameters(method, name, payload, managedArguments, !written);
                            written = true;
                            // A mismatch in any one script stops the walk and makes the whole call
                            // fail.
                            return failed;
                        });
    // The error has been logged where the refusal happened, so nothing is added here.
    if (end == kWalkRefused || failed)
        return false;
    if (!any)
        ErrorString(
            Format("RPC call failed because the function '%s' does not exist in the any script attached "
                   "to'%s'",
                   name.c_str(), gameObject.GetName())
                .c_str());
    return any;
}

// Decoded values live here until the call returns; value-type arguments go by address.
struct DecodedArgument
{
    // Sized for the largest value type, the message info: 8 bytes of timestamp, 4 of sender and 12
    // of view ID make 24. The alignment of 8 is there for the timestamp.
    alignas(8) UInt8 value[24];
    // Stays null for value types; InvokeRPCMethod uses this to choose between passing the object
    // and passing the address of value.
    MonoObject* object = nullptr;
};

bool DecodeArgument(BitstreamPacker& packer, ParameterKind kind, const NetworkMessageInfo& info,
                    DecodedArgument& argument)
{
    // Cleared first so that bytes a smaller value does not fill, such as those behind a bool, are
    // zero.
    std::memset(argument.value, 0, sizeof(argument.value));
    switch (kind)
    {
    case kBool:
    {
        bool flag = false;
        packer.Serialize(flag);
        argument.value[0] = flag ? 1 : 0;
        break;
    }
    case kInt:
    case kPlayer:
        packer.Serialize(*reinterpret_cast<SInt32*>(argument.value));
        break;
    case kFloat:
        packer.Serialize(*reinterpret_cast<float*>(argument.value), 0.0f);
        break;
    case kString:
    {
        std::string text;
        packer.Serialize(text);
        // Strings and byte arrays need a managed object of their own, unlike the value types that
        // stay in the buffer.
        argument.object = reinterpret_cast<MonoObject*>(ScriptingStringNew(text.c_str()));
        break;
    }
    case kViewID:
    {
        NetworkViewID viewID;
        packer.Serialize(viewID);
        const ViewIDFields fields = {viewID.m_ID, viewID.m_Type, viewID.m_LevelPrefix};
        std::memcpy(argument.value, &fields, sizeof(fields));
        break;
    }
    case kVector:
        packer.Serialize(*reinterpret_cast<Vector3f*>(argument.value), 0.0f);
        break;
    case kRotation:
        packer.Serialize(*reinterpret_cast<Quaternionf*>(argument.value), 0.0f);
        break;
    case kBytes:
    {
        // The length cannot pass the bits left, so nothing larger than the packet is made.
        std::vector<char> bytes(4096);
        // The length goes in as the size of the buffer and is used afterwards as the number of
        // bytes received.
        SInt32 length = SInt32(bytes.size());
        packer.Serialize(bytes.data(), length);
        // Tested before the array is made, because after a failed read the length cannot be relied
        // on.
        if (!packer.HasReadNoErrors())
            return false;
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(length));
        std::memcpy(GetScriptingArrayStart(array), bytes.data(), size_t(length));
        argument.object = reinterpret_cast<MonoObject*>(array);
        break;
    }
    // Nothing is read from the packet here: the values come from the delivery, which is why the
    // sender may leave this parameter out.
    case kMessageInfo:
    {
        struct
        {
            double timestamp;
            SInt32 sender;
            ViewIDFields viewID;
        } fields = {
            info.timestamp, info.sender, {info.viewID.m_ID, info.viewID.m_Type, info.viewID.m_LevelPrefix}};
        // Stops the build if the struct ever outgrows the buffer it is copied into.
        static_assert(sizeof(fields) <= sizeof(argument.value));
        std::memcpy(argument.value, &fields, sizeof(fields));
        break;
    }
    default:
        return false;
    }
    // One test after the switch covers the cases that read: a packet that ended too early turns
    // the argument into a failure.
    return packer.HasReadNoErrors();
}

bool InvokeRPCMethod(MonoBehaviour& behaviour, ScriptingMethod* method, BitStream& payload,
                     const NetworkMessageInfo& info)
{
    const std::vector<MonoClass*> declared = ParameterClasses(method);
    // The invocation has room for a fixed number of arguments, so a method that declares more is
    // given up before anything is read.
    if (declared.size() > ScriptingArguments::kMaxArguments)
        return false;
    // Made at full size up front and never grown: the invocation stores addresses into these
    // elements, and a reallocation would leave them dangling. The vector must also outlive the
    // invocation below.
    std::vector<DecodedArgument> decoded(declared.size());
    BitstreamPacker packer(payload, true);
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.logContext = &behaviour;
    // Arguments are read in declaration order, which is the order PackMethodParameters wrote them
    // in.
    for (size_t i = 0; i < declared.size(); ++i)
    {
        if (!DecodeArgument(packer, KindOf(declared[i]), info, decoded[i]))
        {
            ErrorString(Format("Failed to invoke arriving RPC method because the parameters didn't match the "
                               "function declaration. '%s' of '%s'.",
                               MethodName(method), behaviour.GetScriptClassName().c_str())
                            .c_str());
            // The script method is not called with part of its arguments; one failed read gives up
            // the invocation.
            return false;
        }
        invocation.arguments.AddObject(decoded[i].object != nullptr
                                           ? decoded[i].object
                                           : reinterpret_cast<MonoObject*>(decoded[i].value));
    }
    // The exception is taken here instead of being left to the invocation, so that a method that
    // threw can be told from one that returned null.
    MonoObject* exception = nullptr;
    MonoObject* result = invocation.InvokeWithException(&exception);
    if (exception != nullptr)
        return false;
    // An RPC method returning IEnumerator goes on as a coroutine of its script.
    if (result != nullptr)
        TryCreateAndRunCoroutine(behaviour, method, result);
    // True ends the walk in InvokeRPC, while the false answers above let it go on to the next
    // script that has the method.
    return true;
}

void InvokeRPC(GameObject& gameObject, const std::string& name, BitStream& payload,
               const NetworkMessageInfo& info)
{
    // The position where the arguments begin, behind whatever the network layer has already read
    // from the payload.
    const size_t parameters = payload.GetReadOffset();
    const auto [end, any] = VisitRPCMethods(gameObject, name,
                                            [&](MonoBehaviour& behaviour, ScriptingMethod* method)
                                            {
                                                // A script tried earlier has moved the read
                                                // position, possibly to the middle of an argument,
                                                // so each attempt starts again at the first one.
                                                payload.SetReadOffset(parameters);
                                                // The first successful invocation stops the walk, so
                                                // scripts further down the component list are not
                                                // called for the same packet.
                                                return InvokeRPCMethod(behaviour, method, payload, info);
                                            });
    if (end == kWalkFinished)
        ErrorString(
            Format("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                   name.c_str(), gameObject.GetName())
                .c_str());
}

// Adapts to the callback's signature: only the name is registered, and the method is not needed.
void RegisterRPCName(const char* name, ScriptingMethod*)
{
    RegisterScriptRPCName(name);
}
} // namespace

void InstallRPCScripting()
{
    // Starting from the current hooks keeps those that InstallNetworkViewScripting sets; a fresh
    // struct would drop them.
    NetworkScriptHooks hooks = GetNetworkScriptHooks();
    hooks.packParameters = &PackRPCParameters;
    hooks.invoke = &InvokeRPC;
    SetNetworkScriptHooks(hooks);
    SetRPCRegistrationCallback(&RegisterRPCName);
}
