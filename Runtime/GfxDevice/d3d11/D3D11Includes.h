#pragma once
// Wine's Direct3D 11 and DXGI headers, as every file of the Direct3D 11 device includes them (compiled
// with wineg++; see CMakeLists.txt).

#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>
