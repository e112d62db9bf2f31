#pragma once
// Bakes occlusion data from a description of rooms: axis-aligned boxes (the view cells) whose walls
// hide everything but what doorways between them let through, and object boxes. The rows are
// conservative: a room sees every object that overlaps a room it reaches through doorways (closed or
// open: doors are portals whose state changes at run time), and an object in no room is seen from
// everywhere. The block is the occlusion runtime's native form with one tile, its cell tree split at
// the rooms' walls, in either byte order.

#include <cstdint>
#include <string>
#include <vector>

struct OcclusionWriterBox
{
    float minimum[3], maximum[3];
};

struct OcclusionWriterDoorway
{
    int roomA, roomB;
    int portalUserIndex; // a door (state portal) with this index in the scene's list; -1 for an opening
};

struct OcclusionWriterScene
{
    std::vector<OcclusionWriterBox> rooms;
    std::vector<OcclusionWriterDoorway> doorways;
    std::vector<OcclusionWriterBox> objects;
    std::vector<uint32_t> objectUserIndices; // per object, its index in the scene's renderer list
    bool objectBounds = false;               // store the objects' boxes (queries then cull by the frustum)
    bool bigEndian = false;
    // Compressed rows (groups of four cells coded as XOR deltas in run and literal bytes) and packed cell
    // tables instead of plain ones; with the mask, rows store only the bits some row of the tile sets.
    bool compressed = false;
    bool maskStream = false;
    // With compressed rows: a grid of voxels over the scene bounds, each room seeing the voxels that
    // overlap a room it reaches (or no room); dynamic objects are tested against it. 0 counts: no grid.
    int gridCounts[3] = {0, 0, 0};
    // Portal data for the runtime's portal walk (plain rows only): each room a portal cell, each doorway
    // a portal in both rooms over the wall the two rooms share, a door a state portal. The cell tree then
    // splits at midpoints (the tile field of stored splits holds the portal records).
    bool portals = false;
};

// The data block, or an empty one with the reason in error.
std::vector<unsigned char> WriteOcclusionData(const OcclusionWriterScene& scene, std::string& error);

// Reads the text form, one statement a line ('#' starts a comment):
//   byteorder little|big
//   bounds yes|no
//   rows plain|compressed|masked
//   grid NX NY NZ            (1 to 255 each; compressed rows only)
//   portals yes|no           (plain rows only; doorways must join rooms that share a wall)
//   room MINX MINY MINZ MAXX MAXY MAXZ
//   doorway ROOM ROOM [door PORTALINDEX]
//   object USERINDEX MINX MINY MINZ MAXX MAXY MAXZ
// Rooms count from 0 in the order given. False with the line in error.
bool ReadOcclusionWriterScene(const std::string& text, OcclusionWriterScene& scene, std::string& error);
