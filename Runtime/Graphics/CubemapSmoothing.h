#pragma once
// Makes the six faces of a cube map meet without seams: the three texels of every cube corner become
// their mean, the texels across every edge their pair's mean, and a band of regionWidth texels inside
// each edge blends towards it.

// faces: six buffers of size x size texels of `components` floats, in the device's cube-face order.
// blendMode 1 and 2 move inner texels by the edge texel's offset (linear, smooth-step weights), 3 and 4
// move them towards the edge mean (linear, smooth-step weights).
void SmoothCubemapFaces(float* faces[6], int size, int components, int blendMode, int regionWidth);
