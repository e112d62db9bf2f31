// The terrain binding group. The detail and tree renderers take their places between these once their
// native sides exist.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TerrainBindings.h"

void Export_ZeltaEngineTerrain()
{
    RegisterTerrainRendererBindings();
    RegisterTerrainDataBindings();
    RegisterWindZoneBindings();
    RegisterTreeBindings();
    RegisterTerrainColliderBindings();
}
