// Bindings of ZeltaEngine.AsyncOperation: the script's handle on a background load.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingAsyncOperation.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <iterator>

namespace
{
// Gives scripts a handle on a native background operation. CreateScriptingAsyncOperationOfClass
// stores the operation's pointer in a new managed wrapper, and the bindings read it back through
// ResolveAsyncOperation, which raises a null exception when the wrapper or its pointer is null and
// counts on that raise not returning. The wrapper holds one reference from its creation until
// InternalDestroy releases it. Export_ZeltaEngineAsyncOperation registers the bindings from two
// parallel tables.
AsyncOperation& ResolveAsyncOperation(MonoObject* self)
{
    AsyncOperation* operation =
        self != nullptr ? static_cast<AsyncOperation*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    if (operation == nullptr)
        RaiseNullException("%s", "");
    return *operation;
}

// Drops the wrapper's reference; the operation goes with its last one.
void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    ResolveAsyncOperation(self).Release();
}

ScriptingBool AsyncOperation_Get_isDone(MonoObject* self)
{
    return ResolveAsyncOperation(self).IsDone() ? 1 : 0;
}

float AsyncOperation_Get_progress(MonoObject* self)
{
    return ResolveAsyncOperation(self).GetProgress();
}

int AsyncOperation_Get_priority(MonoObject* self)
{
    return ResolveAsyncOperation(self).GetPriority();
}

// The value is checked before the operation is looked at.
void AsyncOperation_Set_priority(MonoObject* self, int priority)
{
    if (priority < 0)
    {
        // A negative value is logged and then stored as 0 rather than refused: -3 replaces an old
        // priority of 5 with 0. On a null wrapper the error is logged before the exception is
        // raised.
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    ResolveAsyncOperation(self).SetPriority(priority);
}

ScriptingBool AsyncOperation_Get_allowSceneActivation(MonoObject* self)
{
    return ResolveAsyncOperation(self).GetAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_Set_allowSceneActivation(MonoObject* self, ScriptingBool value)
{
    ResolveAsyncOperation(self).SetAllowSceneActivation(ScriptingBoolIsTrue(value));
}

// Paired by position with the function table below; both end in a null entry.
const char* const kAsyncOperationBindingNames[] = {
    "ZeltaEngine.AsyncOperation::InternalDestroy",
    "ZeltaEngine.AsyncOperation::get_isDone",
    "ZeltaEngine.AsyncOperation::get_progress",
    "ZeltaEngine.AsyncOperation::get_priority",
    "ZeltaEngine.AsyncOperation::set_priority",
    "ZeltaEngine.AsyncOperation::get_allowSceneActivation",
    "ZeltaEngine.AsyncOperation::set_allowSceneActivation",
    nullptr,
};

const void* const kAsyncOperationBindingFunctions[] = {
    BINDING_FUNCTION(AsyncOperation_CUSTOM_InternalDestroy),
    BINDING_FUNCTION(AsyncOperation_Get_isDone),
    BINDING_FUNCTION(AsyncOperation_Get_progress),
    BINDING_FUNCTION(AsyncOperation_Get_priority),
    BINDING_FUNCTION(AsyncOperation_Set_priority),
    BINDING_FUNCTION(AsyncOperation_Get_allowSceneActivation),
    BINDING_FUNCTION(AsyncOperation_Set_allowSceneActivation),
    nullptr,
};
// Catches a row missing from one table, not rows in a different order.
static_assert(std::size(kAsyncOperationBindingNames) == std::size(kAsyncOperationBindingFunctions));
} // namespace

MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation)
{
    return CreateScriptingAsyncOperationOfClass(operation,
                                                GetMonoManager().GetCommonClasses().asyncOperation);
}

// Takes over the caller's reference whatever the outcome: it passes to the wrapper, or is released
// when there is no class or no wrapper. Callers must not release the operation after a null
// result.
MonoObject* CreateScriptingAsyncOperationOfClass(AsyncOperation* operation, MonoClass* klass)
{
    if (operation == nullptr)
        return nullptr;
    MonoObject* wrapper = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (wrapper == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    // Stored as the base AsyncOperation*, so code that needs a derived request must cast back to
    // the base before casting down.
    SetNativePointerOnScriptingObject(wrapper, operation);
    return wrapper;
}

void Export_ZeltaEngineAsyncOperation()
{
    RegisterInternalCallTable(kAsyncOperationBindingNames, kAsyncOperationBindingFunctions);
}
