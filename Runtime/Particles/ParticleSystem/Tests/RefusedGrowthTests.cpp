// A particle system whose buffer cannot get the memory to grow logs one error and keeps the particles
// it had.
#include "Runtime/Particles/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// The process's address space as it is now, from /proc.
size_t AddressSpaceInUse()
{
    unsigned long pages = 0;
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    if (std::fscanf(file, "%lu", &pages) != 1)
        pages = 0;
    std::fclose(file);
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}

// Under an address space capped a few hundred megabytes above what is in use, growth by gigabytes is
// refused (emission stops at the particle cap, far below; scripts and merges grow the same buffer):
// true when the ten particles before stay and one error says so.
bool RefusedGrowthKeepsWhatWasThere(ParticleSystem& system)
{
    ParticleSimulationData& data = system.GetData();
    system.EmitCount(10);
    LogListenerCapture log;
    rlimit cap;
    cap.rlim_cur = AddressSpaceInUse() + (size_t(512) << 20);
    cap.rlim_max = RLIM_INFINITY;
    if (setrlimit(RLIMIT_AS, &cap) != 0)
        return false;
    const bool grown = data.particles.Resize(size_t(INT_MAX));
    return !grown && data.particles.Count() == 10 && data.particles.lifetime[9] > 0.0f &&
           log.GetEntries().size() == 1 &&
           log.Contains("could not grow to 2147483647 particles: out of memory");
}

TEST_F(ParticleSystemTest, AGrowthWhoseMemoryIsRefusedKeepsTheParticles)
{
#if defined(ENGINE_SANITIZE) || defined(ENGINE_SANITIZE_THREAD)
    GTEST_SKIP() << "the sanitizers' allocators end the process when the address space runs out";
#endif
    // The cap is set in a child process of its own, so no other test runs under it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RefusedGrowthKeepsWhatWasThere(MakeSystem(0)) ? 0 : 1), testing::ExitedWithCode(0),
                "");
}
} // namespace
