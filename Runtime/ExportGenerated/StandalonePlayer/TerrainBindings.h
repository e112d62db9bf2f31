#pragma once
// The terrain binding group: the terrain renderer, the terrain data and the terrain collider, in the
// group's order.

void RegisterTerrainRendererBindings();
void RegisterTerrainDataBindings();
void RegisterTerrainColliderBindings();
