// The constant-blob writer: block placement and alignment, self-relative offsets, null pointers,
// offset widths by target platform and byte swapping.

#include "Runtime/Serialize/TransferFunctions/BlobWrite.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
SInt32 WordAt(const BlobWrite::container_type& blob, size_t position)
{
    SInt32 word;
    std::memcpy(&word, blob.data() + position, 4);
    return word;
}

struct BlobLeaf
{
    SInt32 a = 0x11111111;
    SInt32 b = 0x22222222;
    template <class T> void Transfer(T& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
    }
};

// A pointer to a leaf, a pointer to `count` floats, the count and a trailing word: 24 bytes, no padding.
struct BlobRoot
{
    BlobLeaf* leaf = nullptr;
    float* values = nullptr;
    UInt32 count = 0;
    SInt32 tail = 0x7777;
    template <class T> void Transfer(T& transfer)
    {
        transfer.TransferPointee(leaf, "leaf");
        transfer.TransferPointeeArray(values, count, "values");
        TRANSFER(count);
        TRANSFER(tail);
    }
};
static_assert(sizeof(BlobRoot) == 24, "the root block is the structure's size");

struct alignas(16) BlobVector
{
    float x = 1, y = 2, z = 3, w = 4;
    template <class T> void Transfer(T& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(w);
    }
};

// One 4-byte field, then two pointers to 16-byte aligned blocks.
struct BlobAligned
{
    SInt32 first = 5;
    BlobVector* one = nullptr;
    BlobVector* two = nullptr;
    template <class T> void Transfer(T& transfer)
    {
        TRANSFER(first);
        transfer.TransferPointee(one, "one");
        transfer.TransferPointee(two, "two");
    }
};

TEST(BlobWriteTest, PointersWithoutTargetTakeEightBytesWithTheOffsetFirst)
{
    BlobLeaf leaf;
    float values[3] = {1.0f, 2.0f, 3.0f};
    BlobRoot root;
    root.leaf = &leaf;
    root.count = 3;
    root.values = values;

    BlobWrite::container_type blob;
    BlobWrite writer(blob, 0, -2);
    EXPECT_TRUE(writer.HasNoTargetPlatform());
    EXPECT_EQ(writer.GetOffsetPtrSize(), 8u);
    writer.Transfer(root, "root");

    // Root block: leaf pointer (8), values pointer (8), count (4), tail (4) = 24 bytes, then the leaf
    // block at 24 (8 bytes) and the values block at 32 (12 bytes).
    ASSERT_EQ(blob.size(), 44u);
    EXPECT_EQ(WordAt(blob, 0), 24 - 0);
    EXPECT_EQ(WordAt(blob, 4), 0);
    EXPECT_EQ(WordAt(blob, 8), 32 - 8);
    EXPECT_EQ(WordAt(blob, 12), 0);
    EXPECT_EQ(WordAt(blob, 16), 3);
    EXPECT_EQ(WordAt(blob, 20), 0x7777);
    EXPECT_EQ(WordAt(blob, 24), 0x11111111);
    EXPECT_EQ(WordAt(blob, 28), 0x22222222);
    float stored[3];
    std::memcpy(stored, blob.data() + 32, sizeof(stored));
    EXPECT_EQ(stored[2], 3.0f);
}

TEST(BlobWriteTest, NullPointerWritesZeroAndMarksItsRecord)
{
    BlobWrite::container_type blob;
    BlobWrite writer(blob, 0, -2);
    writer.WriteAlignedData(16, nullptr, 4);
    std::memset(blob.data(), 0xAB, blob.size());
    ReduceCopyData record;
    writer.Push(false, &record, 4);
    EXPECT_EQ(WordAt(blob, 0), 0);
    EXPECT_EQ(record.ptrPosition, 0xfffffu);
    EXPECT_EQ(record.dataStart, 0xfffffu);
    EXPECT_EQ(record.blobSize, 0xfffffu);
    EXPECT_FALSE(writer.IsBlockPending());

    writer.Push(true, &record, 4);
    EXPECT_EQ(WordAt(blob, 8), 16 - 8);
    EXPECT_EQ(record.ptrPosition, 8u);
    EXPECT_EQ(record.dataStart, 16u);
    EXPECT_EQ(record.blobSize, 16u);
    EXPECT_TRUE(writer.IsBlockPending());
}

TEST(BlobWriteTest, SixteenByteBlocksStartOnTheNextMultipleWithAZeroGap)
{
    BlobVector one, two;
    BlobAligned root;
    root.one = &one;
    root.two = &two;
    BlobWrite::container_type blob;
    BlobWrite writer(blob, 0, -2);
    writer.Transfer(root, "root");
    // Root: 4 + 8 + 8 = 20 bytes; the blocks at 32 and 48.
    ASSERT_EQ(blob.size(), 64u);
    EXPECT_EQ(WordAt(blob, 4), 32 - 4);
    EXPECT_EQ(WordAt(blob, 12), 48 - 12);
    for (size_t gap = 20; gap < 32; ++gap)
        EXPECT_EQ(blob[gap], 0) << gap;
    float x;
    std::memcpy(&x, blob.data() + 48, 4);
    EXPECT_EQ(x, 1.0f);
}

TEST(BlobWriteTest, OffsetWidthFollowsTheTargetAndSwappingSwapsEachWord)
{
    struct Case
    {
        int target;
        int options;
        UInt32 pointerSize;
    };
    const Case cases[] = {{5, 0, 4}, {19, 0, 8}, {24, kTransferSwapEndian, 8}, {5, kTransferSwapEndian, 4}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.target);
        BlobLeaf leaf;
        BlobRoot root;
        root.leaf = &leaf;
        BlobWrite::container_type blob;
        BlobWrite writer(blob, test.options, test.target);
        EXPECT_EQ(writer.GetOffsetPtrSize(), test.pointerSize);
        writer.Transfer(root, "root");
        // The block is the structure's size; the fields fill it from the start.
        const SInt32 rootSize = SInt32(sizeof(BlobRoot));
        const bool swapped = test.options != 0;
        SInt32 offset = WordAt(blob, 0);
        SInt32 tail = WordAt(blob, 2 * test.pointerSize + 4);
        if (swapped)
        {
            offset = SInt32(__builtin_bswap32(UInt32(offset)));
            tail = SInt32(__builtin_bswap32(UInt32(tail)));
        }
        EXPECT_EQ(offset, rootSize);
        EXPECT_EQ(tail, 0x7777);
        EXPECT_EQ(WordAt(blob, test.pointerSize), 0); // the null values pointer
        if (test.pointerSize == 8)
        {
            EXPECT_EQ(WordAt(blob, 4), 0);
        }
    }
}
} // namespace
