#pragma once
// The Direct3D 11 feature levels the device asks for, and what each level lets the device do: the part
// of the capability record that follows from the level alone (the device's own answers, such as its
// multisampling and timer queries, are filled on the device).

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

struct GraphicsCaps;

// Feature levels as Direct3D writes them.
enum D3D11FeatureLevelValue
{
    kD3D11FeatureLevel9_1 = 0x9100,
    kD3D11FeatureLevel9_2 = 0x9200,
    kD3D11FeatureLevel9_3 = 0x9300,
    kD3D11FeatureLevel10_0 = 0xA000,
    kD3D11FeatureLevel10_1 = 0xA100,
    kD3D11FeatureLevel11_0 = 0xB000
};

// The feature-level indices of GraphicsCaps::featureLevelIndex.
enum D3D11FeatureLevelIndex
{
    kD3D11LevelIndex9_1 = 0,
    kD3D11LevelIndex9_2 = 1,
    kD3D11LevelIndex9_3 = 2,
    kD3D11LevelIndex10_0 = 3,
    kD3D11LevelIndex10_1 = 4,
    kD3D11LevelIndex11_0 = 5
};

// The levels to create the device with, best first: each "force-feature-level-*" option on the command
// line, in the fixed order 9-1, 9-2, 9-3, 10-0, 10-1, 11-0 whatever their order there, then always 11_0,
// 10_1 and 10_0. So 9.x-only hardware gets no device unless a 9.x level is forced.
std::vector<UInt32> BuildFeatureLevelList();

// The index of a level value; a level outside the six counts as 9_1 (0).
int GetFeatureLevelIndex(UInt32 level);

// Fills the limits and flags of caps that follow from the feature-level index alone, featureLevelIndex
// included; rendererString, the masks and hasTimerQuery are the device's to fill.
void FillFeatureLevelCaps(GraphicsCaps& caps, int levelIndex);
