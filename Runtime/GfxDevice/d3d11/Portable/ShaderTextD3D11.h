#pragma once
// The program text of a compiled Direct3D 11 shader as shader assets carry it: a profile name, then the
// DXBC container written as letters, two per byte.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

// Decodes the container of a program text into outBytes (replacing its content) and returns the program
// level its profile gives: 3 for "?s_4_0_level_9_*" on a feature-level-9.x device, 4 for "?s_dx11" and
// "?s_4_0", 5 for "?s_5_0" on 10.0 and above, 0 for any other header (decoded from the first character
// on). Each pair of letters a-p is one byte, high nibble first; where a pair would begin, a character at
// or below the backquote (a line break, a blank, a digit, any byte above 127) is skipped, while the
// character after a pair's first letter is always its second. A first letter with no character after it
// makes no byte.
int DecodeShaderText(const char* text, size_t length, bool featureLevel9, dynamic_array<UInt8>& outBytes);
