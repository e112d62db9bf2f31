#pragma once
// Every fuzz target is linked into one executable: one sanitizer link of the engine's libraries instead
// of one per target. Each target's file registers its functions under the target's name, and the
// executable runs the target named by the name it was started under (FuzzTargetDispatch.cpp).

#include <cstddef>
#include <cstdint>

// libFuzzer's own byte mutations, for a target's mutation to fall back on.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

struct FuzzTarget
{
    const char* name;
    int (*initialize)(int* argc, char*** argv);
    int (*testOneInput)(const uint8_t* data, size_t size);
    // A target's own mutation (libFuzzer's custom mutator), or null for libFuzzer's byte mutations.
    size_t (*mutate)(uint8_t* data, size_t size, size_t maxSize, unsigned seed);
    const FuzzTarget* next;
};

// Adds a target at static initialisation, as a namespace-scope object of the target's file; the
// registry is a list through these objects, so it needs no allocation and no initialisation order.
class FuzzTargetRegistration
{
public:
    FuzzTargetRegistration(const char* name, int (*initialize)(int*, char***),
                           int (*testOneInput)(const uint8_t*, size_t),
                           size_t (*mutate)(uint8_t*, size_t, size_t, unsigned) = nullptr);

private:
    FuzzTarget m_Target;
};
