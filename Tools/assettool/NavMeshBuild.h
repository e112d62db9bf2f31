#pragma once
// assettool: the NavMeshes baked from the description's geometry. Keys of an "object NavMesh" that has
// `geometry` or `boxes`:
//   name = "Walkable"                     the asset's name
//   geometry = [ @1 @2:7 ]                game objects (of this file, or of another file of the data folder
//                                         through the externals): their box colliders, and the meshes of
//                                         their own file their mesh filters show, at their world poses
//   boxes = [ { center = { x = 0 y = 1 z = 0 } size = { x = 1 y = 2 z = 1 } } ]   world boxes
//   links = [ @9 @2:12 ]                  OffMeshLinks (of this file or another, as for geometry): each
//                                         becomes an off-mesh connection from its m_Start transform's world
//                                         position to its m_End's, on its m_NavMeshLayer, one way unless
//                                         m_BiDirectional; its file is written with the m_DtPolyRef it got
//   radius = 0.5  height = 2  climb = 0.4  slope = 45   the agent the mesh is for (slope in degrees)
//   cellsize = 0.1  tilesize = 64         voxel edge (world units) and tile side (cells)
// Without `geometry` or `boxes` the object is written field by field.
//
// Every bake of a data folder (or of a file built alone) is done before any of its files is written,
// since an off-mesh link's file needs the polygon reference the bake gave the link.

#include "Runtime/Utilities/BaseTypes.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class NavMesh;
struct DescriptionObject;
struct FileDescription;

bool IsNavMeshBakeDescription(const DescriptionObject& object);

class NavMeshBakes
{
public:
    // The bakes of a data folder's serialized-file descriptions, by file name. A file that does not parse
    // is passed over (its own build reports it). False after an error "<sourceName>:<line>: what" on
    // standard error.
    bool BakeFolder(const std::map<std::string, std::string>& files, const std::string& sourceName);
    // The bakes of one file built alone, whose name is "".
    bool BakeFile(const FileDescription& description, const std::string& sourceName);

    // A new NavMesh holding the bake of the file's object, or null when it was not baked. The caller
    // destroys it.
    NavMesh* MakeMesh(const std::string& file, SInt64 pathID) const;
    // The m_DtPolyRef a bake gave the file's off-mesh link; 0 when no bake names it.
    UInt32 LinkRef(const std::string& file, SInt64 pathID) const;

private:
    typedef std::pair<std::string, SInt64> ObjectKey;
    struct BakedMesh
    {
        std::string name;
        std::vector<UInt8> tileSet;
    };

    bool BakeObjectsOf(const std::string& file, const std::string& sourceName);
    bool Bake(const std::string& file, const DescriptionObject& object, const std::string& sourceName);
    // The description and name of the file a reference's m_FileID names from the given file (0: itself);
    // null when there is none.
    const FileDescription* FileOf(const std::string& from, SInt64 fileID, std::string& name) const;

    std::map<std::string, std::unique_ptr<FileDescription>> m_Owned;
    std::map<std::string, const FileDescription*> m_Files;
    std::map<ObjectKey, BakedMesh> m_Meshes;
    std::map<ObjectKey, UInt32> m_LinkRefs;
};
