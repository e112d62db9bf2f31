/*
 * Chooses the computing form: the processor is asked once, on first use, while the atomic override
 * takes effect from the next call, with no restart needed.
 */
#include "Platform/OcclusionKit/OcclusionVectorForm.h"

#include <atomic>
#include <cpuid.h>

namespace
{
std::atomic<bool> s_ForceScalar{false};
} // namespace

bool HasSSE2()
{
    unsigned int eax, ebx, ecx, edx;
    if (__get_cpuid_max(0, nullptr) < 1 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx & (1u << 26)) != 0;
}

void ForceOcclusionScalarForm(bool scalar)
{
    s_ForceScalar = scalar;
}

bool UseOcclusionVectorForm()
{
    static const bool s_HasSSE2 = HasSSE2();
    return s_HasSSE2 && !s_ForceScalar;
}
