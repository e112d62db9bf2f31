/*
 * Lists the navigation binding groups in one static table, which can be handed out for reading or
 * walked to run each group's export function.
 */
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"

#include <iterator>

namespace
{
const BindingGroup kNavigationBindingGroups[] = {
    {"ZeltaEngineNavMesh", &Export_ZeltaEngineNavMesh},
    {"ZeltaEngineNavMeshPath", &Export_ZeltaEngineNavMeshPath},
    {"ZeltaEngineNavMeshAgent", &Export_ZeltaEngineNavMeshAgent},
    {"ZeltaEngineNavMeshObstacle", &Export_ZeltaEngineNavMeshObstacle},
};
} // namespace

// The table has no terminator; count gives its length.
const BindingGroup* GetNavigationBindingGroups(size_t& count)
{
    count = std::size(kNavigationBindingGroups);
    return kNavigationBindingGroups;
}

void RegisterNavigationBindingGroups()
{
    for (const BindingGroup& group : kNavigationBindingGroups)
        group.exportFunction();
}
