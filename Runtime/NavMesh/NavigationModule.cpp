// The navigation module's registration: its classes.
#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/BaseClasses/PlaceholderCppBases.h"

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
    NAVIGATION_CLASS_LIST(CLASS_LIST_CALL_CLASS, CLASS_LIST_CALL_PLACEHOLDER)
}
} // namespace

void RegisterModule_Navigation()
{
    // The navigation bindings belong to the script-binding layer, which registers them itself.
    ModuleRegistrationInfo info = {&RegisterNavigationClasses, nullptr};
    RegisterModuleInfo(info);
}
