// The terrain binding group.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TerrainBindings.h"

// Registers the script bindings of the terrain types, one register call per type, in the order in
// which TerrainBindings.h declares them.
void Export_ZeltaEngineTerrain()
{
    RegisterTerrainRendererBindings();
    RegisterDetailRendererBindings();
    RegisterTerrainDataBindings();
    RegisterTreeRendererBindings();
    RegisterWindZoneBindings();
    RegisterTreeBindings();
    RegisterTerrainColliderBindings();
}
