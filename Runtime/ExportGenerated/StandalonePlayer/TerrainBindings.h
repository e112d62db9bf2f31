#pragma once
// The terrain binding group: the terrain renderer, the detail renderer, the terrain data, the tree renderer,
// wind zones, tree components and the terrain collider, in the group's order.

void RegisterTerrainRendererBindings();
void RegisterDetailRendererBindings();
void RegisterTerrainDataBindings();
void RegisterTreeRendererBindings();
void RegisterWindZoneBindings();
void RegisterTreeBindings();
void RegisterTerrainColliderBindings();
