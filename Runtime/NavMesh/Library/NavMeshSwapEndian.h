#pragma once
// In-place byte-order conversion of tile blobs and tile sets written on a machine of the other byte
// order. One routine serves both directions. None of them reads or writes past the size it is given.

#include <cstddef>

// Reverses the 26 header fields when the magic and version read right in either order.
bool SwapTileHeaderEndian(unsigned char* data, size_t size);
// Converts the sections behind a header in this machine's order; true when they end exactly at size.
bool SwapTileDataEndian(unsigned char* data, size_t size);
// Converts a whole tile set; true when every tile converted and the entries end exactly at size.
bool dtNavMeshSetSwapEndian(unsigned char* data, size_t size);
