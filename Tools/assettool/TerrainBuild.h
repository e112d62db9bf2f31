#pragma once
// assettool: a terrain's heightmap from a 16-bit greyscale PNG or a RAW file, with its splats and an
// alphamap. Keys of an "object TerrainData" that has `png` or `raw`:
//   name = "Ground"                    the asset's name
//   png = "height.png"                 16-bit greyscale samples (relative to the description's folder);
//                                      the bottom row is y 0, as in texture data
//   raw = "height.raw"                 or square 16-bit little-endian samples, row by row, y 0 first
//   size = { x = 100 y = 20 z = 100 }  the terrain's size in world units (default 1, 1, 1)
//   splats = [ { texture = @30 tileSize = { x = 10 y = 10 } } ... ]
//                                      the splat prototypes (texture, normalMap, tileSize (default 15,
//                                      15), tileOffset)
//   alphamap = "alpha.png"             the weights of splats 0 to 3 in red, green, blue and alpha: a
//   alphamapTexture = @62              square PNG of 16 to 2048 pixels, written as the alpha texture at
//                                      that path ID
//   details = [ { prototypeTexture = @40 renderMode = 0 minHeight = 0.2 } ... ]
//                                      the detail prototypes (the fields of DetailPrototype; a new
//                                      prototype's defaults first)
//   detailResolution = 64              the detail cells per side and per patch side (default 8), and
//   detailResolutionPerPatch = 8       the instances each cell wants of details 0 to 3 in the red,
//   detailLayers = "grass.png"         green, blue and alpha of a square PNG of that side (bottom row
//                                      first, as the alphamap)
//   treePrototypes = [ { prefab = @50 bendFactor = 1 } ... ]
//                                      the tree prototypes (the fields of TreePrototype)
//   trees = [ { position = { x = 0.25 y = 0 z = 0.75 } index = 0 } ... ]
//                                      the tree instances (the fields of TreeInstance; the position in
//                                      fractions of the terrain's size)
// A side other than 16 * 2^L + 1 (L at least 1: 33, 65, 129, ...) is refused. Without `png` or `raw` the
// object is written field by field.

#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

class TerrainData;
class Texture2D;
struct DescriptionAssignment;
struct DescriptionObject;

// What a heightmap description becomes: the terrain the engine built, the splat, detail prototype and
// tree fields to write over its own (they hold references of the file, which the built object cannot),
// and the alpha texture, if any. The caller writes and destroys both objects.
struct BuiltTerrain
{
    TerrainData* terrain = nullptr;
    std::vector<DescriptionAssignment> referenceFields;
    Texture2D* alphaTexture = nullptr;
    SInt32 alphaTexturePathID = 0;
};

bool IsHeightmapFileDescription(const DescriptionObject& object);
// False after an error "<file>:<line>: what" on standard error; nothing is left to destroy then.
bool BuildTerrainFromDescription(const DescriptionObject& object, const std::string& sourceName,
                                 BuiltTerrain& built);
