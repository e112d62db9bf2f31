/*
 * Fills the global feature flags during static initialization: a file-local object's constructor
 * runs the detection, which queries CPUID and passes the raw numbers to a separate decoding
 * function.
 */
#include "Runtime/Utilities/ProcessorFeatures.h"

#include "Runtime/Utilities/StartupOrder.h"

#include <cpuid.h>

namespace
{
const UInt32 kSSEBit = 1U << 25;
const UInt32 kSSE2Bit = 1U << 26;

struct ProcessorFeaturesDetector
{
    ProcessorFeaturesDetector() { DetectCPUFeatures(); }
};
// gProcessorFeatures is zeroed before any constructor runs, so its later definition does not wipe
// what this object stores.
ProcessorFeaturesDetector s_ProcessorFeaturesDetector
    __attribute__((init_priority(kStartupProcessorFeatures)));
} // namespace

// Zero (not detected) until the detector above has run.
ProcessorFeatures gProcessorFeatures;

ProcessorFeatures ProcessorFeaturesFromCPUID(UInt32 highestStandardLeaf, UInt32 leaf1Edx)
{
    ProcessorFeatures features = {};
    if (highestStandardLeaf >= 1)
        features.featureWord = leaf1Edx;
    features.hasSSE = (features.featureWord & kSSEBit) != 0;
    features.hasSSE2 = (features.featureWord & kSSE2Bit) != 0;
    features.detected = true;
    return features;
}

void DetectCPUFeatures()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    const UInt32 highestStandardLeaf = eax;
    UInt32 leaf1Edx = 0;
    // Leaf 1 is queried only if leaf 0 reports it; otherwise both flags end up false.
    if (highestStandardLeaf >= 1)
    {
        __cpuid(1, eax, ebx, ecx, edx);
        leaf1Edx = edx;
    }
    gProcessorFeatures = ProcessorFeaturesFromCPUID(highestStandardLeaf, leaf1Edx);
}
