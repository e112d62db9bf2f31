/*
 * Pins down the open hash map's growth, shrinking, reserved keys and bucket reuse, first with
 * small traced cases and then by running random operations beside std::unordered_map. A map needs
 * an empty key before it can store anything, and a deleted key to mark erased buckets, so most
 * tests call MakeMap first. The test keys avoid -1 and -2 except where those reserved values are
 * the subject.
 */
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/HashFunctions.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace
{
typedef DenseHashMap<int, int, IntegerHashFunctor> IntMap;

// The two markers must differ from each other and from the keys stored later, because a bucket's
// key alone tells whether it is empty, deleted or live.
void MakeMap(IntMap& map)
{
    map.set_empty_key(-1);
    map.set_deleted_key(-2);
}

// Every key lands on bucket 0 of any table: the longest possible probe chains.
struct CollidingHash
{
    // With one shared bucket, finding a key depends wholly on probing past live and deleted
    // neighbours.
    size_t operator()(int) const { return 0; }
};
} // namespace

TEST(DenseHashMapTests, GrowsPastHalfFullAndShrinksBelowAFifthAtTheNextInsertion)
{
    IntMap map;
    MakeMap(map);
    EXPECT_EQ(map.bucket_count(), 32u);
    for (int i = 0; i < 16; ++i)
        map.insert(std::make_pair(i * 2, i));
    // Sixteen elements in 32 buckets are exactly half, which is still allowed; the seventeenth
    // insertion doubles the table.
    EXPECT_EQ(map.bucket_count(), 32u);
    map.insert(std::make_pair(100, 100));
    EXPECT_EQ(map.bucket_count(), 64u);

    // Removes keys 0 to 20 and leaves 22, 24, 26, 28, 30 and 100. Six live elements are below a
    // fifth of 64 buckets (12.8), but the table waits for an insertion to act on it.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(map.erase(i * 2), 1u);
    EXPECT_EQ(map.size(), 6u);
    EXPECT_EQ(map.bucket_count(), 64u) << "erasing alone never shrinks";
    map.insert(std::make_pair(200, 200));
    EXPECT_EQ(map.bucket_count(), 32u);
    EXPECT_EQ(map.size(), 7u);
    // The survivors must still be found after being rehashed into the smaller table.
    for (int key : {22, 24, 26, 28, 30, 100, 200})
        EXPECT_NE(map.find(key), map.end()) << key;
}

TEST(DenseHashMapTests, InsertKeepsTheExistingElementAndEraseReusesItsBucket)
{
    IntMap map;
    MakeMap(map);
    EXPECT_TRUE(map.insert(std::make_pair(10, 1)).second);
    // A duplicate insertion returns an iterator to the stored element and leaves its value at 1;
    // it does not overwrite.
    auto again = map.insert(std::make_pair(10, 2));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, 1);

    EXPECT_EQ(map.erase(10), 1u);
    EXPECT_EQ(map.erase(10), 0u);
    EXPECT_EQ(map.find(10), map.end());
    // The key counts as new again after erasure, and the size ends at 1 rather than 2.
    EXPECT_TRUE(map.insert(std::make_pair(10, 3)).second);
    EXPECT_EQ(map.find(10)->second, 3);
    EXPECT_EQ(map.size(), 1u);
}

TEST(DenseHashMapTests, ReservedKeysAreNeitherStoredNorFound)
{
    IntMap map;
    MakeMap(map);
    map.insert(std::make_pair(4, 4));
    EXPECT_FALSE(map.insert(std::make_pair(-1, 0)).second);
    EXPECT_FALSE(map.insert(std::make_pair(-2, 0)).second);
    // Erasing leaves a bucket marked with -2, so the lookup of -2 below would hit that marker if
    // reserved keys were not refused.
    map.erase(4);
    EXPECT_EQ(map.find(-1), map.end());
    EXPECT_EQ(map.find(-2), map.end());
    EXPECT_EQ(map.size(), 0u);
}

TEST(DenseHashMapTests, UseBeforeTheEmptyKeyIsSetFindsNothingAndInsertsNothing)
{
    IntMap map;
    // With no empty key there is no way to recognise a free bucket, so lookup and insertion must
    // give up rather than probe.
    EXPECT_EQ(map.find(3), map.end());
    EXPECT_FALSE(map.insert(std::make_pair(3, 3)).second);
    EXPECT_EQ(map.size(), 0u);
}

TEST(DenseHashMapTests, ChangingTheDeletedKeyDropsTheOldDeletedBuckets)
{
    IntMap map;
    MakeMap(map);
    for (int i = 0; i < 10; ++i)
        map.insert(std::make_pair(i, i));
    // Leaves five live keys, 5 to 9, and five buckets marked with -2.
    for (int i = 0; i < 5; ++i)
        map.erase(i);
    map.set_deleted_key(-3);
    // -2 is an ordinary key now; the buckets that held it as a marker must be gone.
    EXPECT_EQ(map.find(-2), map.end());
    EXPECT_TRUE(map.insert(std::make_pair(-2, 7)).second);
    EXPECT_EQ(map.size(), 6u);
    int visited = 0;
    // Five old keys count 1 each and the new -2 counts 100, giving 105. A leftover marker shown as
    // an element would add another 100.
    for (auto& element : map)
        visited += element.first == -2 ? 100 : 1;
    EXPECT_EQ(visited, 105);
}

TEST(DenseHashMapTests, ResizeMakesRoomAndClearReturnsToTheSmallestTable)
{
    IntMap map;
    MakeMap(map);
    map.resize(1000);
    size_t buckets = map.bucket_count();
    // 1000 elements may fill at most half the table: 1024 buckets would hold 512, so 2048 are
    // needed.
    EXPECT_EQ(buckets, 2048u);
    for (int i = 0; i < 1000; ++i)
        map.insert(std::make_pair(i, i));
    // Reserving up front means that none of the 1000 insertions grows the table.
    EXPECT_EQ(map.bucket_count(), buckets);
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.bucket_count(), 32u);
    EXPECT_EQ(map.find(5), map.end());
}

TEST(DenseHashMapTests, ValuesWithOwnedStorageAreCopiedAndFreed)
{
    DenseHashMap<int, EngineString, IntegerHashFunctor> map(kMemString);
    map.set_empty_key(-1);
    map.set_deleted_key(-2);
    for (int i = 0; i < 200; ++i)
        map.insert(std::make_pair(i, EngineString(100, char('a' + i % 26))));
    for (int i = 0; i < 190; ++i)
        map.erase(i);
    // Ten live strings remain, few enough for this insertion to shrink the table, so the strings
    // must survive being moved to new buckets.
    map.insert(std::make_pair(1000, EngineString("last")));
    EXPECT_EQ(map.find(199)->second, EngineString(100, char('a' + 199 % 26)));
    EXPECT_EQ(map.find(1000)->second, "last");
}

// Applies the same random operations to both maps and stops at the first difference. The fixed
// seed makes a failure repeatable. It returns void because the ASSERT macros leave the function
// with a plain return.
template <typename Hash> void CompareWithUnorderedMap(unsigned seed, int keyRange, int operations)
{
    DenseHashMap<int, int, Hash> map;
    map.set_empty_key(-1);
    map.set_deleted_key(-2);
    std::unordered_map<int, int> reference;
    std::mt19937 random(seed);
    for (int step = 0; step < operations; ++step)
    {
        // Doubling gives even keys from 0 to 2 * (keyRange - 1), which can never equal the
        // reserved -1 and -2.
        int key = int(random() % unsigned(keyRange)) * 2;
        switch (random() % 3)
        {
        case 0:
        {
            bool inserted = map.insert(std::make_pair(key, step)).second;
            ASSERT_EQ(inserted, reference.insert(std::make_pair(key, step)).second);
            break;
        }
        case 1:
            ASSERT_EQ(map.erase(key), reference.erase(key));
            break;
        default:
        {
            auto found = map.find(key);
            auto expected = reference.find(key);
            ASSERT_EQ(found == map.end(), expected == reference.end());
            if (expected != reference.end())
            {
                ASSERT_EQ(found->second, expected->second);
            }
        }
        }
        ASSERT_EQ(map.size(), reference.size());
        // The table never fills beyond half with live and deleted buckets together.
        ASSERT_LE(map.size(), map.bucket_count() / 2);
    }
    // The iteration must skip empty and deleted buckets, so the count is compared as well as the
    // contents.
    size_t visited = 0;
    for (const auto& element : map)
    {
        ++visited;
        auto expected = reference.find(element.first);
        ASSERT_NE(expected, reference.end());
        EXPECT_EQ(element.second, expected->second);
    }
    EXPECT_EQ(visited, reference.size());
}

TEST(DenseHashMapTests, AgreesWithUnorderedMapOnRandomOperations)
{
    CompareWithUnorderedMap<IntegerHashFunctor>(1, 5000, 200000);
    CompareWithUnorderedMap<IntegerHashFunctor>(2, 40, 20000); // constant churn: many deleted buckets
    CompareWithUnorderedMap<CollidingHash>(3, 300, 20000);
}
