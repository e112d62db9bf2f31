#pragma once
// The terrain binding group: the terrain renderer, the detail renderer, the terrain data, wind zones, tree components and the
// terrain collider, in the group's order.

void RegisterTerrainRendererBindings();
void RegisterDetailRendererBindings();
void RegisterTerrainDataBindings();
void RegisterWindZoneBindings();
void RegisterTreeBindings();
void RegisterTerrainColliderBindings();
