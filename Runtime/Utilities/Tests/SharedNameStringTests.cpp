/*
 * Checks SharedNameString, which points either at a shared common name or at an owned,
 * reference-counted block. In a block, a 32-bit header in front of the text holds the memory label
 * in its upper 16 bits and the count in its lower 16. Copies share the block and raise the count
 * until it is full.
 */
#include "Runtime/Utilities/SharedNameString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Reads the word just before the text; used here for owned names only.
UInt32 HeaderOf(const SharedNameString& name)
{
    UInt32 header;
    std::memcpy(&header, name.c_str() - sizeof(UInt32), sizeof(header));
    return header;
}
} // namespace

TEST(SharedNameStringTests, CommonNamesAreSharedWithoutCounting)
{
    SharedNameString a, b;
    a.Assign("TextMesh", kMemBaseObject);
    b.Assign("TextMesh", kMemBaseObject);
    EXPECT_FALSE(a.IsOwned());
    EXPECT_EQ(a.c_str(), b.c_str());
    b.Assign("", kMemBaseObject);
    EXPECT_FALSE(b.IsOwned());
    SharedNameString empty;
    empty.AssignEmpty();
    EXPECT_EQ(empty.c_str(), b.c_str());
    EXPECT_STREQ(empty.c_str(), "");
}

TEST(SharedNameStringTests, OwnedTextCarriesCountAndLabelInItsHeader)
{
    SharedNameString name;
    name.Assign("Main Camera", kMemBaseObject);
    ASSERT_TRUE(name.IsOwned());
    EXPECT_STREQ(name.c_str(), "Main Camera");
    EXPECT_EQ(HeaderOf(name), UInt32(kMemBaseObjectId) << 16 | 1);
    {
        SharedNameString copy(name);
        SharedNameString assigned;
        assigned = copy;
        EXPECT_EQ(copy.c_str(), name.c_str());
        // Three holders: name, copy and assigned. The last two let go at the end of this scope,
        // which brings the count back to 1.
        EXPECT_EQ(HeaderOf(name) & 0xFFFF, 3u);
    }
    EXPECT_EQ(HeaderOf(name) & 0xFFFF, 1u);
    name.Release();
    EXPECT_FALSE(name.IsOwned());
    EXPECT_STREQ(name.c_str(), "");
}

TEST(SharedNameStringTests, SelfAssignmentAndReassignmentKeepTheText)
{
    SharedNameString name;
    name.Assign("Player", kMemBaseObject);
    SharedNameString& alias = name;
    name = alias;
    EXPECT_STREQ(name.c_str(), "Player");
    name.Assign(name.c_str(), kMemBaseObject); // the old block is released only after the copy
    EXPECT_STREQ(name.c_str(), "Player");
}

TEST(SharedNameStringTests, TheCountNeverRunsIntoTheLabelBits)
{
    SharedNameString name;
    name.Assign("Enemy", kMemBaseObject);
    // 0xFFFE copies plus name itself make 0xFFFF, the most 16 bits can hold. One more would carry
    // into the label, so the next copy gets its own block with count 1.
    std::vector<SharedNameString> copies(0xFFFE, name);
    EXPECT_EQ(HeaderOf(name), UInt32(kMemBaseObjectId) << 16 | 0xFFFF);
    SharedNameString extra(name);
    EXPECT_NE(extra.c_str(), name.c_str()) << "a full count gives a fresh copy";
    EXPECT_STREQ(extra.c_str(), "Enemy");
    EXPECT_EQ(HeaderOf(extra), UInt32(kMemBaseObjectId) << 16 | 1);
    EXPECT_EQ(HeaderOf(name), UInt32(kMemBaseObjectId) << 16 | 0xFFFF);
}
