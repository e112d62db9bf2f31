#pragma once
// Processor feature flags, detected before main; the player refuses to run without SSE2.

#include "Runtime/Utilities/BaseTypes.h"

struct ProcessorFeatures
{
    UInt32 featureWord; // EDX of CPUID leaf 1; zero until detected or when leaf 1 is not available
    bool hasSSE;        // bit 25 of the feature word
    bool hasSSE2;       // bit 26 of the feature word
    bool detected;      // detection has run
};

extern ProcessorFeatures gProcessorFeatures;

// Reads CPUID into gProcessorFeatures.
void DetectCPUFeatures();

// The flags for a processor whose CPUID leaf 0 reports highestStandardLeaf and whose leaf 1 reports
// the feature word leaf1Edx (ignored when leaf 1 does not exist).
ProcessorFeatures ProcessorFeaturesFromCPUID(UInt32 highestStandardLeaf, UInt32 leaf1Edx);
