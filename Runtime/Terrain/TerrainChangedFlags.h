#pragma once
// The value of the OnTerrainChanged message a terrain data sends its users: one flag per sender.

enum TerrainChangedFlags
{
    kHeightsChanged = 1,
    kTreesChanged = 2,
    kHeightsChangedLodPending = 4, // heights written with the patch errors postponed
    kDataReloaded = 8,
    kDetailsChanged = 16,
    kTerrainDataDestroyed = 256
};
