#include "Runtime/Serialize/Persistent/LoadingSetHash.h"

#include "Runtime/Utilities/DenseHashMap.h"

#include <gtest/gtest.h>

namespace
{
// Counts the key comparisons the set makes: the length of the probe chains its inserts walk.
struct CountingEqual
{
    static inline long s_Calls = 0;
    bool operator()(SInt32 a, SInt32 b) const
    {
        ++s_Calls;
        return a == b;
    }
};

typedef DenseHashMap<SInt32, bool, LoadingSetHash, CountingEqual> CountingSet;

// Comparisons per insert of 20,000 IDs first + stride * k into a set sized for them, as a threaded read does.
double ComparisonsPerInsert(SInt32 first, SInt32 stride)
{
    const int count = 20000;
    CountingSet set;
    set.set_empty_key(0);
    set.resize(count);
    CountingEqual::s_Calls = 0;
    for (int k = 0; k < count; ++k)
        set.insert(std::make_pair(first + stride * k, true));
    EXPECT_EQ(size_t(count), set.size());
    return double(CountingEqual::s_Calls) / count;
}
} // namespace

// The instance IDs of a read are two apart when a file's path IDs are consecutive, but a file may number
// its objects a large power of two apart; neither may put the IDs on a few buckets.
TEST(LoadingSetHash, IDsOfOneReadSpreadOverTheBucketsWhateverTheirStride)
{
    for (SInt32 stride : {2, 4, 128, 2 * 4096, 2 * 32768})
        EXPECT_LT(ComparisonsPerInsert(10000, stride), 10.0) << "stride " << stride;
    EXPECT_LT(ComparisonsPerInsert(-2000000, 2), 10.0) << "negative IDs";
}
