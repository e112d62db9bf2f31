#pragma once
// The navigation module's binding groups: registered when the module registers its internal calls,
// after the engine's groups, not from the engine's group list.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"

void Export_ZeltaEngineNavMesh();     // OffMeshLinkData, NavMesh and OffMeshLink
void Export_ZeltaEngineNavMeshPath();
void Export_ZeltaEngineNavMeshAgent();
void Export_ZeltaEngineNavMeshObstacle();

// The navigation groups in registration order.
const BindingGroup* GetNavigationBindingGroups(size_t& count);

// Registers every navigation group in order; the module's internal-call callback.
void RegisterNavigationBindingGroups();
