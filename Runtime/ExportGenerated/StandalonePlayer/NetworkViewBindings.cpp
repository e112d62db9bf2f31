// Bindings of ZeltaEngine.NetworkView and NetworkMessageInfo: a view's observed component, mode, view
// ID, group and scope, remote procedure calls, and finding a view by its ID.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NetworkBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

#include <iterator>

namespace
{
// The managed NetworkViewID: identifier, kind, level prefix.
struct ScriptingViewIDFields
{
    // The managed struct keeps its fields in the order id, type, levelPrefix, and the bindings
    // read and write managed memory through it, so this order must match the managed declaration.
    // The braced values handed to SetViewID and FindNetworkView use another order, levelPrefix
    // first.
    UInt32 id;
    UInt32 type;
    UInt32 levelPrefix;
};

// Used by each binding here that acts on an existing view. ResolveSelf may raise instead of
// returning, so callers need no null check, but they should hold nothing that needs cleanup when
// they call it.
NetworkView& View(MonoObject* self)
{
    return ResolveSelf<NetworkView>(self);
}

// The view is resolved before the name is converted: a raise must leave no string behind.
void NetworkView_CUSTOM_Internal_RPC(MonoObject* view, MonoString* name, int mode, MonoArray* arguments)
{
    NetworkView& target = View(view);
    target.RPC(ScriptingStringToCpp(name), UInt32(mode), arguments);
}

void NetworkView_CUSTOM_Internal_RPC_Target(MonoObject* view, MonoString* name, int player,
                                            MonoArray* arguments)
{
    // Resolved on its own line for the same reason as in Internal_RPC: inside the call below, the
    // name could already have been converted when the raise happens.
    NetworkView& target = View(view);
    target.RPCToPlayer(ScriptingStringToCpp(name), player, arguments);
}

MonoObject* NetworkView_Get_observed(MonoObject* self)
{
    return ObjectToScriptingObject(View(self).GetObserved());
}

void NetworkView_Set_observed(MonoObject* self, MonoObject* observed)
{
    // The view comes first, so a raise leaves before the observed wrapper is looked at. That
    // wrapper goes through the resolver that does not raise, and its result is passed on
    // unchecked.
    NetworkView& view = View(self);
    view.SetObserved(ResolveScriptingWrapper<Component>(observed));
}

int NetworkView_Get_stateSynchronization(MonoObject* self)
{
    return View(self).GetStateSynchronization();
}

void NetworkView_Set_stateSynchronization(MonoObject* self, int mode)
{
    View(self).SetStateSynchronization(mode);
}

void NetworkView_CUSTOM_Internal_GetViewID(MonoObject* self, ScriptingViewIDFields* viewID)
{
    // The reference points at the view's own ID; the fields are copied by name into the caller's
    // struct because the two layouts differ. If View raises, the caller's struct stays untouched.
    const NetworkViewID& id = View(self).GetViewID();
    *viewID = {id.m_ID, id.m_Type, id.m_LevelPrefix};
}

void NetworkView_CUSTOM_INTERNAL_CALL_Internal_SetViewID(MonoObject* self,
                                                         const ScriptingViewIDFields* viewID)
{
    // Reorders the fields for the native side: managed {id 7, type 1, levelPrefix 2} is passed as
    // {2, 7, 1}. All three are UInt32, so the compiler would not notice a swap.
    View(self).SetViewID({viewID->levelPrefix, viewID->id, viewID->type});
}

int NetworkView_Get_group(MonoObject* self)
{
    return View(self).GetGroup();
}

void NetworkView_Set_group(MonoObject* self, int group)
{
    View(self).SetGroup(group);
}

ScriptingBool NetworkView_CUSTOM_SetScope(MonoObject* self, int player, ScriptingBool relevancy)
{
    return View(self).SetScope(player, ScriptingBoolIsTrue(relevancy));
}

MonoObject* NetworkView_CUSTOM_INTERNAL_CALL_Find(const ScriptingViewIDFields* viewID)
{
    // There is no self to resolve, so the lookup goes straight to the network manager, with the
    // prefix first as in SetViewID. The result is wrapped without a check of its own.
    return ObjectToScriptingObject(
        GetNetworkManagerPtr()->FindNetworkView({viewID->levelPrefix, viewID->id, viewID->type}));
}

// Gives null whatever is passed; the unnamed parameter only fills the argument slot.
MonoObject* NetworkMessageInfo_CUSTOM_NullNetworkView(void*)
{
    return nullptr;
}

// Paired by index with the function table below: entry 2, get_observed, belongs to
// NetworkView_Get_observed. Add, remove or move entries in both tables together and keep the
// closing nullptr last.
const char* const kNetworkViewBindingNames[] = {
    "ZeltaEngine.NetworkView::Internal_RPC",
    "ZeltaEngine.NetworkView::Internal_RPC_Target",
    "ZeltaEngine.NetworkView::get_observed",
    "ZeltaEngine.NetworkView::set_observed",
    "ZeltaEngine.NetworkView::get_stateSynchronization",
    "ZeltaEngine.NetworkView::set_stateSynchronization",
    "ZeltaEngine.NetworkView::Internal_GetViewID",
    "ZeltaEngine.NetworkView::INTERNAL_CALL_Internal_SetViewID",
    "ZeltaEngine.NetworkView::get_group",
    "ZeltaEngine.NetworkView::set_group",
    "ZeltaEngine.NetworkView::SetScope",
    "ZeltaEngine.NetworkView::INTERNAL_CALL_Find",
    "ZeltaEngine.NetworkMessageInfo::NullNetworkView",
    nullptr,
};

// The entries are stored as const void*, so the compiler cannot tell whether a function's
// parameters fit the managed method it is bound to.
const void* const kNetworkViewBindingFunctions[] = {
    BINDING_FUNCTION(NetworkView_CUSTOM_Internal_RPC),
    BINDING_FUNCTION(NetworkView_CUSTOM_Internal_RPC_Target),
    BINDING_FUNCTION(NetworkView_Get_observed),
    BINDING_FUNCTION(NetworkView_Set_observed),
    BINDING_FUNCTION(NetworkView_Get_stateSynchronization),
    BINDING_FUNCTION(NetworkView_Set_stateSynchronization),
    BINDING_FUNCTION(NetworkView_CUSTOM_Internal_GetViewID),
    BINDING_FUNCTION(NetworkView_CUSTOM_INTERNAL_CALL_Internal_SetViewID),
    BINDING_FUNCTION(NetworkView_Get_group),
    BINDING_FUNCTION(NetworkView_Set_group),
    BINDING_FUNCTION(NetworkView_CUSTOM_SetScope),
    BINDING_FUNCTION(NetworkView_CUSTOM_INTERNAL_CALL_Find),
    BINDING_FUNCTION(NetworkMessageInfo_CUSTOM_NullNetworkView),
    nullptr,
};
// Catches an entry missing from one table, but not two entries in the wrong order.
static_assert(std::size(kNetworkViewBindingNames) == std::size(kNetworkViewBindingFunctions));
} // namespace

void RegisterNetworkViewBindings()
{
    RegisterInternalCallTable(kNetworkViewBindingNames, kNetworkViewBindingFunctions);
}
