// The navigation module's registration: its classes and its script bindings.
#include "Runtime/NavMesh/NavigationModule.h"

#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/BaseClasses/PlaceholderCppBases.h"
#include "Runtime/Utilities/HookTables.h"

// clang-format off
#define NAVIGATION_CLASS_LIST(CLASS, PLACEHOLDER) \
    CLASS(NavMeshLayers)                                           \
    CLASS(NavMesh)                                                 \
    CLASS(NavMeshAgent)                                            \
    CLASS(NavMeshSettings)                                         \
    CLASS(OffMeshLink)                                             \
    CLASS(NavMeshObstacle)
// clang-format on

CLASS_LIST_DEFINE_REGISTRATIONS(NAVIGATION_CLASS_LIST)

namespace
{
void RegisterNavigationClasses()
{
    // Expands to a registration for each entry of the class list. The same list produces the
    // definitions above, so one new entry covers both.
    NAVIGATION_CLASS_LIST(CLASS_LIST_CALL_CLASS, CLASS_LIST_CALL_PLACEHOLDER)
}

// Stays null until the binding layer installs its function.
NavigationBindingsRegistration s_BindingsRegistration = nullptr;

void RegisterNavigationInternalCalls()
{
    // With no bindings installed the module still registers its classes, and this callback does
    // nothing.
    if (s_BindingsRegistration != nullptr)
        s_BindingsRegistration();
}
} // namespace

void SetNavigationBindingsRegistration(NavigationBindingsRegistration registration)
{
    // Null is accepted: it takes the bindings out again and is recorded as not installed.
    RecordHookTableInstalled("NavigationBindingsRegistration", registration != nullptr);
    s_BindingsRegistration = registration;
}

void RegisterModule_Navigation()
{
    // The wrapper is registered, not the installed pointer, so the pointer is read when the
    // callback runs. The bindings must be installed by then, though not necessarily before this
    // call.
    ModuleRegistrationInfo info = {&RegisterNavigationClasses, &RegisterNavigationInternalCalls};
    RegisterModuleInfo(info);
}
