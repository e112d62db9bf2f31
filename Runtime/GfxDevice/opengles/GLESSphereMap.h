#pragma once
// Sphere-map generation as a texture matrix over fed normals, shared by both ES devices: the world-view
// rotation with its scale divided out, mapped from -1..1 to 0..1 in x and y (z dropped).

#include "Runtime/Math/Matrix4x4.h"

Matrix4x4f SphereMapTextureMatrix(const Matrix4x4f& worldView);
