// The constant-blob writer: block placement and alignment, self-relative offsets, null pointers,
// offset widths by target platform, byte swapping, and the running process's memory layout.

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

// A pointer field as the running process lays it out: a pointer-sized offset, then a pointer-sized
// cache. The test keeps the pointee's address in the offset's place until the writer writes it.
template <class T> struct MemorySlot
{
    T* pointee = nullptr;
    void* cached = nullptr;
};

// The memory form of BlobRoot: two 16-byte slots, the count and a trailing word: 40 bytes.
struct MemoryRoot
{
    MemorySlot<BlobLeaf> leaf;
    MemorySlot<float> values;
    UInt32 count = 0;
    SInt32 tail = 0x7777;
    template <class T> void Transfer(T& transfer)
    {
        transfer.TransferPointee(leaf.pointee, "leaf", &leaf);
        transfer.TransferPointeeArray(values.pointee, count, "values", &values);
        TRANSFER(count);
        TRANSFER(tail);
    }
};
static_assert(sizeof(MemoryRoot) == 40, "two slots, two words");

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

// One 4-byte field, then two pointers to 16-byte aligned blocks, as laid out in memory (the first slot
// at 16, after the field's padding).
struct BlobAligned
{
    SInt32 first = 5;
    MemorySlot<BlobVector> one;
    MemorySlot<BlobVector> two;
    template <class T> void Transfer(T& transfer)
    {
        TRANSFER(first);
        transfer.TransferPointee(one.pointee, "one", &one);
        transfer.TransferPointee(two.pointee, "two", &two);
    }
};

TEST(BlobWriteTest, PointersWithoutTargetAreLaidOutAsInMemory)
{
    BlobLeaf leaf;
    float values[3] = {1.0f, 2.0f, 3.0f};
    MemoryRoot root;
    root.leaf.pointee = &leaf;
    root.count = 3;
    root.values.pointee = values;

    BlobWrite::container_type blob;
    BlobWrite writer(blob, 0, -2);
    EXPECT_TRUE(writer.HasNoTargetPlatform());
    EXPECT_EQ(writer.GetOffsetPtrSize(), 2 * sizeof(void*));
    writer.Transfer(root, "root");

    // Root block: leaf slot (16), values slot (16), count (4), tail (4) = 40 bytes, then the leaf
    // block at 40 (8 bytes) and the values block at 48 (12 bytes).
    ASSERT_EQ(blob.size(), 60u);
    ptrdiff_t offsets[2];
    std::memcpy(&offsets[0], blob.data() + 0, sizeof(ptrdiff_t));
    std::memcpy(&offsets[1], blob.data() + 16, sizeof(ptrdiff_t));
    EXPECT_EQ(offsets[0], 40 - 0);
    EXPECT_EQ(offsets[1], 48 - 16);
    EXPECT_EQ(WordAt(blob, 8), 0); // the caches stay zero
    EXPECT_EQ(WordAt(blob, 24), 0);
    EXPECT_EQ(WordAt(blob, 32), 3);
    EXPECT_EQ(WordAt(blob, 36), 0x7777);
    EXPECT_EQ(WordAt(blob, 40), 0x11111111);
    EXPECT_EQ(WordAt(blob, 44), 0x22222222);
    float stored[3];
    std::memcpy(stored, blob.data() + 48, sizeof(stored));
    EXPECT_EQ(stored[2], 3.0f);
}

TEST(BlobWriteTest, NullPointerWritesZeroAndMarksItsRecord)
{
    BlobWrite::container_type blob;
    BlobWrite writer(blob, 0, 5);
    writer.WriteAlignedData(8, nullptr, 4);
    std::memset(blob.data(), 0xAB, blob.size());
    ReduceCopyData record;
    writer.Push(false, &record, 4);
    EXPECT_EQ(WordAt(blob, 0), 0);
    EXPECT_EQ(record.ptrPosition, 0xfffffu);
    EXPECT_EQ(record.dataStart, 0xfffffu);
    EXPECT_EQ(record.blobSize, 0xfffffu);
    EXPECT_FALSE(writer.IsBlockPending());

    writer.Push(true, &record, 4);
    EXPECT_EQ(WordAt(blob, 4), 8 - 4);
    EXPECT_EQ(record.ptrPosition, 4u);
    EXPECT_EQ(record.dataStart, 8u);
    EXPECT_EQ(record.blobSize, 8u);
    EXPECT_TRUE(writer.IsBlockPending());
}

TEST(BlobWriteTest, SixteenByteBlocksStartOnTheNextMultipleWithAZeroGap)
{
    BlobVector one, two;
    BlobAligned root;
    root.one.pointee = &one;
    root.two.pointee = &two;
    BlobWrite::container_type blob;
    BlobWrite writer(blob, 0, -2);
    writer.Transfer(root, "root");
    // Root: 4, padding to 8, then two 16-byte slots = 40 bytes; the blocks at 48 and 64.
    ASSERT_EQ(blob.size(), 80u);
    EXPECT_EQ(WordAt(blob, 8), 48 - 8);
    EXPECT_EQ(WordAt(blob, 24), 64 - 24);
    for (size_t gap = 40; gap < 48; ++gap)
        EXPECT_EQ(blob[gap], 0) << gap;
    float x;
    std::memcpy(&x, blob.data() + 64, 4);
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
