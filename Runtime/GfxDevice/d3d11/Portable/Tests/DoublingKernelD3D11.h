#pragma once
// A cs_5_0 compute kernel written token by token: u0[vThreadID.x] *= 2 over a structured buffer of 32-bit
// integers, one thread per group. The Direct3D 11 device's compute test runs it, and the sample game's
// build writes it into its compute shader asset.

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

// The kernel as a DXBC container (empty signatures, the SHEX program).
std::vector<UInt8> BuildDoublingKernel();
