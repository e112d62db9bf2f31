#pragma once

// Two rooms side by side with no doorway, lower than they are deep, and a cube in the east one, baked by
// our writer in each form with a query mode that can cull by it: a camera in the west room must not see
// the cube through the wall, one in the east room must.

#include "Tools/occlusionwriter/OcclusionWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace occlusiontest
{
// The cube, entry 0 of the scene's renderer list: a unit box around (15, 2, 5).
constexpr float kWalledCubeMinimum[3] = {14.5f, 1.5f, 4.5f}, kWalledCubeMaximum[3] = {15.5f, 2.5f, 5.5f};

struct WalledRoomsBake
{
    const char* keywords; // added to the rooms' description
    uint32_t queryMode;
};

// Plain rows (the default; with and without bounds or portal data) and compressed rows with and without
// a grid, by their cells' rows; the portal data also by the portal walk and its rays.
constexpr WalledRoomsBake kWalledRoomsBakes[] = {{"", 1},
                                                 {"bounds yes\n", 1},
                                                 {"portals yes\n", 1},
                                                 {"portals yes\n", 2},
                                                 {"portals yes\nbounds yes\n", 3},
                                                 {"portals yes\n", 4},
                                                 {"rows compressed\n", 1},
                                                 {"rows compressed\ngrid 8 2 8\n", 1}};

// The bake's data block, or an empty one with the writer's reason in error.
inline std::vector<unsigned char> BakeWalledRooms(const WalledRoomsBake& bake, std::string& error)
{
    OcclusionWriterScene scene;
    const std::string description = std::string("room 0 0 0 10 4 10\n"
                                                "room 10 0 0 20 4 10\n"
                                                "object 0 14.5 1.5 4.5 15.5 2.5 5.5\n") +
                                    bake.keywords;
    if (!ReadOcclusionWriterScene(description, scene, error))
        return {};
    return WriteOcclusionData(scene, error);
}
} // namespace occlusiontest
