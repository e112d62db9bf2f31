#pragma once
// SubstanceData: the linked data one linking pass produced and the kit handle over it, shared by every
// material linked in that pass.

#include "Runtime/Utilities/BaseTypes.h"

struct SubstanceHandle;

struct SubstanceData
{
    UInt8* linkedData = nullptr; // owned, unless it is the archive's stored copy
    SubstanceHandle* handle = nullptr;
    int generationCacheLevel = 0; // 0..3, raised when the kit asks for more memory
    int cacheSizeLevel = 4;       // 4: none
    int referenceCount = 0;
};

// Awake modes that carry it come from the loading thread.
constexpr int kLoadedOnAThreadBit = 2;
