// The terrain binding group. The detail renderer takes its place between these once its native side
// exists.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TerrainBindings.h"

void Export_ZeltaEngineTerrain()
{
    RegisterTerrainRendererBindings();
    RegisterTerrainDataBindings();
    RegisterTreeRendererBindings();
    RegisterWindZoneBindings();
    RegisterTreeBindings();
    RegisterTerrainColliderBindings();
}
