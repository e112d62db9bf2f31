// libFuzzer's entry points for the executable that holds every fuzz target. fuzzers/<name> is a
// symbolic link to it, so the name it was started under picks the target; libFuzzer starts the same
// path again for its own child processes, which then pick the same target.

#include "Runtime/Testing/FuzzTargetRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const FuzzTarget* s_FirstTarget = nullptr;
const FuzzTarget* s_SelectedTarget = nullptr;

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

const FuzzTarget* FindFuzzTarget(const char* name)
{
    for (const FuzzTarget* target = s_FirstTarget; target != nullptr; target = target->next)
        if (std::strcmp(target->name, name) == 0)
            return target;
    return nullptr;
}
} // namespace

FuzzTargetRegistration::FuzzTargetRegistration(const char* name, int (*initialize)(int*, char***),
                                               int (*testOneInput)(const uint8_t*, size_t),
                                               size_t (*mutate)(uint8_t*, size_t, size_t, unsigned))
    : m_Target{name, initialize, testOneInput, mutate, s_FirstTarget}
{
    s_FirstTarget = &m_Target;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* name = BaseName((*argv)[0]);
    s_SelectedTarget = FindFuzzTarget(name);
    if (s_SelectedTarget == nullptr)
    {
        std::fprintf(
            stderr, "no fuzz target is named \"%s\"; start one of these names (links to this file):\n", name);
        for (const FuzzTarget* target = s_FirstTarget; target != nullptr; target = target->next)
            std::fprintf(stderr, "  %s\n", target->name);
        std::exit(1);
    }
    return s_SelectedTarget->initialize(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return s_SelectedTarget->testOneInput(data, size);
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    if (s_SelectedTarget->mutate != nullptr)
        return s_SelectedTarget->mutate(data, size, maxSize, seed);
    return LLVMFuzzerMutate(data, size, maxSize);
}
