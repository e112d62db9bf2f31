// Bindings that refuse a call by raising a managed exception. The raise returns to the script without
// running the destructors of the native frames it leaves, so a binding must not own anything (a vector
// of records, say) at the moment it raises: what it owned would be lost at every refused call.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

namespace
{
class RaisingBindings : public BindingTest
{
};

TEST_F(RaisingBindings, RefusedCallsLeaveNothingAllocatedBehind)
{
    int times = 1;
    Call("RaiseLeakFixture", "RefusedSetters", {&times}); // the first call fills caches of its own
    times = 200;
    const size_t allocatedBefore = GetMemoryManager().GetTotalAllocatedSize();
    Call("RaiseLeakFixture", "RefusedSetters", {&times});
    const size_t allocatedAfter = GetMemoryManager().GetTotalAllocatedSize();
    // Each refused call that lost its records would leave tens of bytes or more, 200 times over.
    EXPECT_LT(allocatedAfter, allocatedBefore + 2000) << allocatedAfter - allocatedBefore << " bytes stayed";
}
} // namespace
