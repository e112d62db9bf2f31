#pragma once
// assettool: a NavMesh baked from the description's geometry. Keys of an "object NavMesh" that has
// `geometry` or `boxes`:
//   name = "Walkable"                     the asset's name
//   geometry = [ @1 @2:7 ]                game objects (of this file, or of another file of the data folder
//                                         through the externals): their box colliders, and the meshes of
//                                         their own file their mesh filters show, at their world poses
//   boxes = [ { center = { x = 0 y = 1 z = 0 } size = { x = 1 y = 2 z = 1 } } ]   world boxes
//   radius = 0.5  height = 2  climb = 0.4  slope = 45   the agent the mesh is for (slope in degrees)
//   cellsize = 0.1  tilesize = 64         voxel edge (world units) and tile side (cells)
// Without `geometry` or `boxes` the object is written field by field.

#include "Runtime/Utilities/BaseTypes.h"

#include <functional>
#include <string>

class NavMesh;
struct DescriptionObject;
struct FileDescription;

bool IsNavMeshBakeDescription(const DescriptionObject& object);
// The description of the file a reference's m_FileID names (0: the file being built), or null.
typedef std::function<const FileDescription*(SInt64 fileID)> DescriptionFileLookup;

// A new baked mesh, or null after an error "<file>:<line>: what" on standard error. The caller
// destroys it.
NavMesh* BakeNavMeshFromDescription(const DescriptionObject& object, const DescriptionFileLookup& fileOf,
                                    const std::string& sourceName);
