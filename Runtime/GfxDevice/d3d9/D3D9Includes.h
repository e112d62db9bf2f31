#pragma once
// Wine's Direct3D 9 headers, as every file of the Direct3D 9 device includes them (compiled with
// wineg++; see CMakeLists.txt).

#include <windows.h>

#include <d3d9.h>
