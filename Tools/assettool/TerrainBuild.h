#pragma once
// assettool: a terrain's heightmap from a 16-bit greyscale PNG or a RAW file. Keys of an
// "object TerrainData" that has `png` or `raw`:
//   name = "Ground"                    the asset's name
//   png = "height.png"                 16-bit greyscale samples (relative to the description's folder);
//                                      the bottom row is y 0, as in texture data
//   raw = "height.raw"                 or square 16-bit little-endian samples, row by row, y 0 first
//   size = { x = 100 y = 20 z = 100 }  the terrain's size in world units (default 1, 1, 1)
// A side other than 16 * 2^L + 1 (L at least 1: 33, 65, 129, ...) is refused. Without `png` or `raw` the object is written field by field.

#include <string>

class TerrainData;
struct DescriptionObject;

bool IsHeightmapFileDescription(const DescriptionObject& object);
// A new terrain, or null after an error "<file>:<line>: what" on standard error. The caller destroys it.
TerrainData* BuildTerrainFromDescription(const DescriptionObject& object, const std::string& sourceName);
