// The navigation module's registration. Its classes stand in as placeholders until the navigation
// subsystem is built; that subsystem then owns RegisterModule_Navigation and this file goes.
#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/BaseClasses/PlaceholderCppBases.h"
#include "Runtime/BaseClasses/PlaceholderObject.h"

// clang-format off
#define NAVIGATION_CLASS_LIST(CLASS, PLACEHOLDER) \
    PLACEHOLDER(NavMeshLayers, GlobalGameManager, kConcreteClass)  \
    PLACEHOLDER(OffMeshLink, Component, kConcreteClass)            \
    PLACEHOLDER(NavMesh, NamedObject, kConcreteClass)              \
    PLACEHOLDER(NavMeshAgent, Behaviour, kConcreteClass)           \
    PLACEHOLDER(NavMeshSettings, LevelGameManager, kConcreteClass) \
    PLACEHOLDER(NavMeshObstacle, Behaviour, kConcreteClass)
// clang-format on

NAVIGATION_CLASS_LIST(CLASS_LIST_DECLARE_CLASS, CLASS_LIST_SKIP_PLACEHOLDER)

namespace
{
constexpr PlaceholderBase kPlaceholderBases[] = {
    NAVIGATION_CLASS_LIST(CLASS_LIST_SKIP_CLASS, CLASS_LIST_PLACEHOLDER_BASE)};

NAVIGATION_CLASS_LIST(CLASS_LIST_SKIP_CLASS, CLASS_LIST_DEFINE_PLACEHOLDER)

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
