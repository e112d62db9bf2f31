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

// A pointer to a leaf, a pointer to `count` floats, the count and a trailing word: 24 bytes in memory,
// two pointer slots and 8 bytes for a target.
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

// `count` roots in one block, then the count.
struct BlobRootList
{
    BlobRoot* roots = nullptr;
    UInt32 count = 0;
    template <class T> void Transfer(T& transfer)
    {
        transfer.TransferPointeeArray(roots, count, "roots");
        TRANSFER(count);
    }
};

// Four pointers to leaves and one to floats, for duplicate reduction.
struct BlobShared
{
    BlobLeaf* leaves[4] = {};
    float* values = nullptr;
    UInt32 count = 0;
    template <class T> void Transfer(T& transfer)
    {
        for (BlobLeaf*& leaf : leaves)
            transfer.TransferPointee(leaf, "leaf");
        transfer.TransferPointeeArray(values, count, "values");
    }
};

// A pointer field as the running process lays it out: a pointer-sized offset, then a pointer-sized
// cache. The test keeps the pointee's address in the offset's place until the writer writes it.
template <class T> struct MemorySlot
{
    T* pointee = nullptr;
    void* cached = nullptr;
};

// Four words, then two roots.
struct BlobDecoyAndTwoRoots
{
    SInt32* decoy;
    BlobRoot* first;
    BlobRoot* second;
    UInt32 decoyCount = 4;
    template <class T> void Transfer(T& transfer)
    {
        transfer.TransferPointeeArray(decoy, decoyCount, "decoy");
        transfer.TransferPointee(first, "first");
        transfer.TransferPointee(second, "second");
    }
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
        // The block holds the fields one after the other, the pointers at the target's size.
        const SInt32 rootSize = SInt32(2 * test.pointerSize + 8);
        const bool swapped = test.options != 0;
        SInt32 offset = WordAt(blob, 0);
        SInt32 tail = WordAt(blob, 2 * test.pointerSize + 4);
        if (swapped)
        {
            offset = SInt32(__builtin_bswap32(UInt32(offset)));
            tail = SInt32(__builtin_bswap32(UInt32(tail)));
        }
        EXPECT_EQ(offset, rootSize);
        EXPECT_EQ(blob.size(), size_t(rootSize) + sizeof(BlobLeaf));
        EXPECT_EQ(tail, 0x7777);
        EXPECT_EQ(WordAt(blob, test.pointerSize), 0); // the null values pointer
        if (test.pointerSize == 8)
        {
            EXPECT_EQ(WordAt(blob, 4), 0);
        }
    }
}

TEST(BlobWriteTest, ArrayElementsOfATargetFollowAtTheirLaidOutSize)
{
    BlobLeaf leaves[2];
    leaves[1].a = 0x3333;
    BlobRoot roots[2];
    roots[0].leaf = &leaves[0];
    roots[1].leaf = &leaves[1];
    BlobRootList list;
    list.roots = roots;
    list.count = 2;
    BlobWrite::container_type blob;
    BlobWrite writer(blob, 0, 5);
    writer.Transfer(list, "list");
    // List: slot and count (8); roots at 8 and 24 (16 bytes each); their leaves at 40 and 48.
    ASSERT_EQ(blob.size(), 56u);
    EXPECT_EQ(WordAt(blob, 0), 8);
    EXPECT_EQ(WordAt(blob, 4), 2);
    EXPECT_EQ(WordAt(blob, 8), 40 - 8);
    EXPECT_EQ(WordAt(blob, 20), 0x7777);
    EXPECT_EQ(WordAt(blob, 24), 48 - 24);
    EXPECT_EQ(WordAt(blob, 36), 0x7777);
    EXPECT_EQ(WordAt(blob, 48), 0x3333);
}

TEST(BlobWriteTest, DuplicateReductionPointsRepeatedDataAtItsFirstCopy)
{
    BlobLeaf same, other;
    other.b = 0x4444;
    float values[2];
    std::memcpy(values, &same, sizeof(values)); // the same bytes as a leaf
    BlobShared root;
    root.leaves[0] = &same;
    root.leaves[1] = &other;
    root.leaves[2] = &same;
    root.leaves[3] = &other;
    root.values = values;
    root.count = 2;
    for (const bool reduce : {false, true})
    {
        SCOPED_TRACE(reduce);
        BlobWrite::container_type blob;
        BlobWrite writer(blob, 0, 5);
        writer.SetReduceCopy(reduce);
        writer.Transfer(root, "root");
        // Root: five slots (20) and the leaves from 20 on; reduced, only the first two stay.
        ASSERT_EQ(blob.size(), reduce ? 36u : 60u);
        const size_t targets[] = {20, 28, 20, 28, 20};
        const size_t unreduced[] = {20, 28, 36, 44, 52};
        for (size_t slot = 0; slot < 5; ++slot)
        {
            const size_t target = reduce ? targets[slot] : unreduced[slot];
            EXPECT_EQ(WordAt(blob, 4 * slot), SInt32(target) - SInt32(4 * slot)) << slot;
        }
        EXPECT_EQ(WordAt(blob, 28 + 4), 0x4444);
    }
}

TEST(BlobWriteTest, ReductionSharesOnlyDataWhosePointersStayInside)
{
    // Two equal roots pointing to equal leaves: the second leaf becomes the first one again, so the
    // second root's pointer leads back out of it. Earlier words that spell that root's bytes must not
    // stand in for it: its offset would lead somewhere else from there.
    BlobLeaf leaf;
    BlobRoot roots[2];
    roots[0].leaf = &leaf;
    roots[1].leaf = &leaf;
    SInt32 decoy[4] = {44 - 52, 0, 0, 0x7777};
    BlobDecoyAndTwoRoots two{decoy, &roots[0], &roots[1]};
    BlobWrite::container_type blob;
    BlobWrite writer(blob, 0, 5);
    writer.SetReduceCopy(true);
    writer.Transfer(two, "two");
    // Slots (12); the decoy at 12 (16); the first root at 28 (16) and its leaf at 44 (8); the second
    // root at 52 (16), its own copy, pointing back at the first leaf.
    ASSERT_EQ(blob.size(), 68u);
    EXPECT_EQ(WordAt(blob, 4), 28 - 4);
    EXPECT_EQ(WordAt(blob, 8), 52 - 8);
    EXPECT_EQ(WordAt(blob, 28), 44 - 28);
    EXPECT_EQ(WordAt(blob, 52), 44 - 52);
}
} // namespace
