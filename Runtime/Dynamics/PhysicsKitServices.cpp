/*
 * Routes the physics kit's error reports and prints into the engine log and its memory requests
 * into the engine's allocator, through two static objects that the getters hand out by reference.
 */
#include "Runtime/Dynamics/PhysicsKitServices.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The kit's debug warnings are too chatty for the log.
const int kKitDebugWarning = 206;

class PhysicsOutputStream final : public KitOutputStream
{
public:
    void ReportError(int code, const char* message, const char* file, int line) override
    {
        // Code 206 is dropped before it is logged; reports with other codes are all logged as
        // errors.
        if (code == kKitDebugWarning)
            return;
        DebugStringToFile(message, 0, file, line, kError);
    }
    void Print(const char* message) override { DebugStringToFile(message, 0, "", 0, kLog); }
};

class PhysicsAllocator final : public KitAllocator
{
public:
    void* Allocate(size_t size) override
    {
        return malloc_internal(size, 4, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
    }
    // Must name the label that Allocate uses, since both calls account to kMemPhysics.
    void Free(void* memory) override { free_alloc_internal(memory, kMemPhysics); }
};

PhysicsOutputStream s_PhysicsOutputStream;
PhysicsAllocator s_PhysicsAllocator;
} // namespace

KitOutputStream& GetPhysicsOutputStream()
{
    return s_PhysicsOutputStream;
}

KitAllocator& GetPhysicsAllocator()
{
    return s_PhysicsAllocator;
}
