/*
 * Connects scripts to the network layer through plain function pointers: one that serializes an
 * observed script, one that announces a network instantiation to a hierarchy, and one that
 * destroys a game object. The first two turn the native NetworkMessageInfo into the managed layout
 * and hand it to the script method by address. InstallNetworkViewScripting has to run before the
 * network layer can reach any of these functions.
 */
#include "Runtime/Mono/NetworkViewScripting.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The managed NetworkMessageInfo, passed by value: timestamp, sender, view ID (identifier, kind,
// level prefix).
struct ScriptingMessageInfo
{
    // Field order and sizes must stay those of the managed struct, because the script reads this
    // memory directly: one field of 8 bytes, then four of 4, 24 in all.
    double timestamp;
    SInt32 sender;
    UInt32 viewID;
    UInt32 viewType;
    UInt32 levelPrefix;
};

ScriptingMessageInfo ToScripting(const NetworkMessageInfo& info)
{
    return {info.timestamp, info.sender, info.viewID.m_ID, info.viewID.m_Type, info.viewID.m_LevelPrefix};
}

// Runs the behaviour's method with its arguments (value-type ones by address); exceptions are logged
// with the script as context.
void InvokeOnBehaviour(MonoBehaviour& behaviour, ScriptingMethod* method,
                       std::initializer_list<void*> arguments)
{
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.logContext = &behaviour;
    // The cast only carries the pointer: for a value type it is the address of the raw struct, not
    // a managed object.
    for (void* argument : arguments)
        invocation.arguments.AddObject(static_cast<MonoObject*>(argument));
    invocation.Invoke();
}

// False means that the observed component is no script. True means that it is one, even when it
// lacks the method or its game object is inactive and nothing is serialized.
bool SerializeScriptState(Component& observed, BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(&observed);
    if (behaviour == nullptr)
        return false;
    ScriptingMethod* method = behaviour->FindMethod("OnSerializeNetworkView");
    if (method == nullptr || !behaviour->GetGameObject().IsActive())
        return true;
    // The stream lends the packer for this call only: a stream the script keeps raises afterwards.
    MonoObject* stream = ScriptingObjectNew(GetMonoManager().GetCommonClasses().bitStream);
    SetNativePointerOnScriptingObject(stream, &packer);
    ScriptingMessageInfo managedInfo = ToScripting(info);
    InvokeOnBehaviour(*behaviour, method, {stream, &managedInfo});
    SetNativePointerOnScriptingObject(stream, nullptr);
    return true;
}

void SendNetworkInstantiate(GameObject& gameObject, ScriptingMessageInfo& info)
{
    for (int index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(gameObject.GetComponentPtrAtIndex(index));
        if (behaviour == nullptr)
            continue;
        // A script without a managed instance cannot be called. It is reported and skipped, so the
        // remaining components and the children still hear the message.
        if (behaviour->GetInstance() == nullptr)
        {
            ErrorString(Format("Network instantiated object, %s, has a missing script component attached",
                               gameObject.GetName())
                            .c_str());
            continue;
        }
        if (ScriptingMethod* method = behaviour->FindMethod("OnNetworkInstantiate"))
            InvokeOnBehaviour(*behaviour, method, {&info});
    }
    // Children follow after the game object's own scripts, and all receivers are given the address
    // of the same info struct.
    Transform& transform = gameObject.GetComponent<Transform>();
    for (int child = 0; child < transform.GetChildrenCount(); ++child)
        SendNetworkInstantiate(transform.GetChild(child).GetGameObject(), info);
}

void SendNetworkInstantiateToHierarchy(GameObject& root, const NetworkMessageInfo& info)
{
    ScriptingMessageInfo managedInfo = ToScripting(info);
    SendNetworkInstantiate(root, managedInfo);
}

void DestroyAsScript(GameObject& gameObject)
{
    DestroyObjectFromScripting(gameObject.GetInstanceID(), 0.0f);
}
} // namespace

void InstallNetworkViewScripting()
{
    SetScriptStateSerializer(&SerializeScriptState);
    // The current hooks are read, changed and set again, so the ones from InstallRPCScripting
    // survive whichever of the two runs first.
    NetworkScriptHooks hooks = GetNetworkScriptHooks();
    hooks.sendNetworkInstantiate = &SendNetworkInstantiateToHierarchy;
    hooks.destroyGameObject = &DestroyAsScript;
    SetNetworkScriptHooks(hooks);
}
