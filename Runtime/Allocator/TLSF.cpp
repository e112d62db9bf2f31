// Two-level segregated-fit heap over one pool, with 32-bit offsets in place of pointers.
//
// Index
//   [SECTION] Layout and constants
//   [SECTION] Block helpers
//   [SECTION] Size classes and free lists
//   [SECTION] Splitting and merging
//   [SECTION] Public functions
//   [SECTION] Walk and check
//
// In sanitizer builds a pool's owner poisons everything but its live allocations, so every
// function from the block helpers on is ENGINE_NO_SANITIZE_ADDRESS: all of them, so that none that
// reads a header, a link or the control structure is missed, and so that they still inline into
// each other.
#include "Runtime/Allocator/TLSF.h"

#include "Runtime/Utilities/BaseTypes.h"

#include <cstdio>
#include <cstring>

//-----------------------------------------------------------------------------
// [SECTION] Layout and constants
//-----------------------------------------------------------------------------

namespace
{
enum
{
    kSlIndexCountLog2 = 5,
    kSlIndexCount = 1 << kSlIndexCountLog2, // 32 lists per first level
    kFlIndexMax = 30,
    kFlIndexShift = kSlIndexCountLog2 + 2,           // sizes below 128 share first level 0
    kFlIndexCount = kFlIndexMax - kFlIndexShift + 1, // 24
    kSmallBlockSize = 1 << kFlIndexShift,

    kBlockFreeBit = 1,        // this block is free
    kBlockPrevFreeBit = 2,    // the previous physical block is free
    kBlockHeaderOverhead = 4, // the size word of a used block
    kBlockStartOffset = 8     // from the block header (its previous-block word) to the payload
};

// A block's header. `prevPhys` lives in the last word of the previous block and is valid only while
// that block is free; `nextFree`/`prevFree` live in the payload and are valid only while this block
// is free. Offsets are from the pool start (the control structure); offset 0 is the sentinel.
struct BlockHeader
{
    UInt32 prevPhys;
    UInt32 size; // payload bytes, a multiple of 4; bits 0 and 1 are the flags above
    UInt32 nextFree;
    UInt32 prevFree;
};
static_assert(sizeof(BlockHeader) == 16);

struct Control
{
    BlockHeader blockNull; // empty lists point here (offset 0)
    UInt32 flBitmap;
    UInt32 slBitmap[kFlIndexCount];
    UInt32 blocks[kFlIndexCount][kSlIndexCount];
};
static_assert(sizeof(Control) == kTlsfControlSize);

constexpr UInt32 kNullBlock = 0;

inline int Fls(UInt32 word) // index of the highest set bit, -1 for 0
{
    return word ? 31 - __builtin_clz(word) : -1;
}
inline int Ffs(UInt32 word) // index of the lowest set bit, -1 for 0
{
    return word ? __builtin_ctz(word) : -1;
}
inline int FlsSize(size_t size)
{
    return size ? 63 - __builtin_clzll(UInt64(size)) : -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Block helpers
//-----------------------------------------------------------------------------

ENGINE_NO_SANITIZE_ADDRESS inline char* Base(Control* control)
{
    return reinterpret_cast<char*>(control);
}
ENGINE_NO_SANITIZE_ADDRESS inline BlockHeader* ToBlock(Control* control, UInt32 offset)
{
    return reinterpret_cast<BlockHeader*>(Base(control) + offset);
}
ENGINE_NO_SANITIZE_ADDRESS inline UInt32 ToOffset(Control* control, const BlockHeader* block)
{
    return UInt32(reinterpret_cast<const char*>(block) - Base(control));
}

ENGINE_NO_SANITIZE_ADDRESS inline size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~UInt32(kBlockFreeBit | kBlockPrevFreeBit);
}
ENGINE_NO_SANITIZE_ADDRESS inline void SetBlockSize(BlockHeader* block, size_t size)
{
    block->size = UInt32(size) | (block->size & (kBlockFreeBit | kBlockPrevFreeBit));
}
ENGINE_NO_SANITIZE_ADDRESS inline bool IsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}
ENGINE_NO_SANITIZE_ADDRESS inline bool IsFree(const BlockHeader* block)
{
    return block->size & kBlockFreeBit;
}
ENGINE_NO_SANITIZE_ADDRESS inline void SetFree(BlockHeader* block)
{
    block->size |= kBlockFreeBit;
}
ENGINE_NO_SANITIZE_ADDRESS inline void SetUsed(BlockHeader* block)
{
    block->size &= ~UInt32(kBlockFreeBit);
}
ENGINE_NO_SANITIZE_ADDRESS inline bool IsPrevFree(const BlockHeader* block)
{
    return block->size & kBlockPrevFreeBit;
}
ENGINE_NO_SANITIZE_ADDRESS inline void SetPrevFree(BlockHeader* block)
{
    block->size |= kBlockPrevFreeBit;
}
ENGINE_NO_SANITIZE_ADDRESS inline void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~UInt32(kBlockPrevFreeBit);
}

ENGINE_NO_SANITIZE_ADDRESS inline BlockHeader* FromPointer(const void* pointer)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) -
                                          kBlockStartOffset);
}
ENGINE_NO_SANITIZE_ADDRESS inline void* ToPointer(BlockHeader* block)
{
    return reinterpret_cast<char*>(block) + kBlockStartOffset;
}
ENGINE_NO_SANITIZE_ADDRESS inline BlockHeader* OffsetToBlock(const void* pointer, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) + offset);
}
ENGINE_NO_SANITIZE_ADDRESS inline BlockHeader* BlockNext(const BlockHeader* block)
{
    // The next header starts in the last word of this block's payload.
    return OffsetToBlock(ToPointer(const_cast<BlockHeader*>(block)),
                         ptrdiff_t(BlockSize(block)) - kBlockHeaderOverhead);
}
ENGINE_NO_SANITIZE_ADDRESS inline BlockHeader* BlockLinkNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    next->prevPhys = ToOffset(control, block);
    return next;
}
ENGINE_NO_SANITIZE_ADDRESS inline void MarkAsFree(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockLinkNext(control, block);
    SetPrevFree(next);
    SetFree(block);
}
ENGINE_NO_SANITIZE_ADDRESS inline void MarkAsUsed(BlockHeader* block)
{
    SetPrevUsed(BlockNext(block));
    SetUsed(block);
}

//-----------------------------------------------------------------------------
// [SECTION] Size classes and free lists
//-----------------------------------------------------------------------------

inline void MappingInsert(size_t size, int* fl, int* sl)
{
    if (size < kSmallBlockSize)
    {
        *fl = 0;
        *sl = int(size) / (kSmallBlockSize / kSlIndexCount);
        return;
    }
    if (size >= kTlsfMaxBlockSize)
    {
        // Only a pool of exactly 2^30 usable bytes has such a block; it joins the highest list.
        *fl = kFlIndexCount - 1;
        *sl = kSlIndexCount - 1;
        return;
    }
    int f = FlsSize(size);
    *sl = int(size >> (f - kSlIndexCountLog2)) ^ kSlIndexCount;
    *fl = f - (kFlIndexShift - 1);
}

// Rounds up to the next list boundary first, so that any block of the list found holds the size.
inline void MappingSearch(size_t size, int* fl, int* sl)
{
    if (size >= kSlIndexCount)
        size += (size_t(1) << (FlsSize(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

ENGINE_NO_SANITIZE_ADDRESS BlockHeader* SearchSuitableBlock(Control* control, int* fli, int* sli)
{
    int fl = *fli;
    UInt32 slMap = control->slBitmap[fl] & (~0u << *sli);
    if (!slMap)
    {
        UInt32 flMap = fl + 1 < 32 ? control->flBitmap & (~0u << (fl + 1)) : 0;
        if (!flMap)
            return nullptr;
        fl = Ffs(flMap);
        *fli = fl;
        slMap = control->slBitmap[fl];
    }
    int sl = Ffs(slMap);
    *sli = sl;
    return ToBlock(control, control->blocks[fl][sl]);
}

ENGINE_NO_SANITIZE_ADDRESS void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = ToBlock(control, block->prevFree);
    BlockHeader* next = ToBlock(control, block->nextFree);
    next->prevFree = block->prevFree;
    prev->nextFree = block->nextFree;
    if (control->blocks[fl][sl] == ToOffset(control, block))
    {
        control->blocks[fl][sl] = block->nextFree;
        if (block->nextFree == kNullBlock)
        {
            control->slBitmap[fl] &= ~(1u << sl);
            if (!control->slBitmap[fl])
                control->flBitmap &= ~(1u << fl);
        }
    }
}

ENGINE_NO_SANITIZE_ADDRESS void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    UInt32 current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = kNullBlock;
    ToBlock(control, current)->prevFree = ToOffset(control, block);
    control->blocks[fl][sl] = ToOffset(control, block);
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

// Puts `replacement` where `block` stands in list (fl, sl).
ENGINE_NO_SANITIZE_ADDRESS void ReplaceInList(Control* control, BlockHeader* block, BlockHeader* replacement,
                                              int fl, int sl)
{
    UInt32 nextFree = block->nextFree; // read first: the two headers may overlap
    UInt32 prevFree = block->prevFree;
    UInt32 offset = ToOffset(control, replacement);
    replacement->nextFree = nextFree;
    replacement->prevFree = prevFree;
    ToBlock(control, nextFree)->prevFree = offset;
    ToBlock(control, prevFree)->nextFree = offset;
    if (control->blocks[fl][sl] == ToOffset(control, block))
        control->blocks[fl][sl] = offset;
}

ENGINE_NO_SANITIZE_ADDRESS void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

ENGINE_NO_SANITIZE_ADDRESS void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

//-----------------------------------------------------------------------------
// [SECTION] Splitting and merging
//-----------------------------------------------------------------------------

ENGINE_NO_SANITIZE_ADDRESS inline bool BlockCanSplit(const BlockHeader* block, size_t size)
{
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

ENGINE_NO_SANITIZE_ADDRESS BlockHeader* BlockSplit(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(ToPointer(block), ptrdiff_t(size) - kBlockHeaderOverhead);
    size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    SetBlockSize(remaining, remainSize);
    SetBlockSize(block, size);
    return remaining;
}

ENGINE_NO_SANITIZE_ADDRESS BlockHeader* BlockAbsorb(Control* control, BlockHeader* prev, BlockHeader* block)
{
    SetBlockSize(prev, BlockSize(prev) + BlockSize(block) + kBlockHeaderOverhead);
    BlockLinkNext(control, prev);
    return prev;
}

ENGINE_NO_SANITIZE_ADDRESS BlockHeader* BlockMergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    if (IsFree(next))
    {
        BlockRemove(control, next);
        block = BlockAbsorb(control, block, next);
    }
    return block;
}

ENGINE_NO_SANITIZE_ADDRESS void BlockTrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (!BlockCanSplit(block, size))
        return;
    BlockHeader* remaining = BlockSplit(block, size);
    MarkAsFree(control, remaining);
    SetPrevUsed(remaining);
    remaining = BlockMergeNext(control, remaining);
    BlockInsert(control, remaining);
}

// 0 for sizes the heap cannot serve.
inline size_t AdjustRequestSize(size_t size)
{
    if (size == 0 || size >= kTlsfMaxBlockSize)
        return 0;
    size_t aligned = (size + kTlsfAlignment - 1) & ~size_t(kTlsfAlignment - 1);
    return aligned < kTlsfMinBlockSize ? size_t(kTlsfMinBlockSize) : aligned;
}

ENGINE_NO_SANITIZE_ADDRESS BlockHeader* FirstBlock(Control* control)
{
    // The first block's previous-block word overlaps the control structure's last word; it is
    // never written because nothing precedes the first block.
    return OffsetToBlock(Base(control) + kTlsfControlSize, -kBlockHeaderOverhead);
}
} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Public functions
//-----------------------------------------------------------------------------

ENGINE_NO_SANITIZE_ADDRESS tlsf_t tlsf_create(void* memory, size_t bytes)
{
    size_t rounded = bytes & ~size_t(kTlsfAlignment - 1);
    size_t overhead = kTlsfControlSize + kTlsfPoolOverhead;
    size_t usable = rounded >= overhead ? rounded - overhead : 0;
    if (rounded < overhead || usable < kTlsfMinBlockSize || usable > kTlsfMaxBlockSize)
    {
        printf("tlsf_create: Pool size must be between %u and %u bytes.\n",
               unsigned(overhead + kTlsfMinBlockSize), unsigned(overhead + kTlsfMaxBlockSize));
        return nullptr;
    }

    Control* control = static_cast<Control*>(memory);
    memset(control, 0, sizeof(Control)); // empty lists all point at the sentinel, offset 0

    BlockHeader* block = FirstBlock(control);
    block->size = 0;
    SetBlockSize(block, usable);
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    BlockHeader* end = BlockLinkNext(control, block);
    end->size = 0;
    SetUsed(end);
    SetPrevFree(end);
    return control;
}

ENGINE_NO_SANITIZE_ADDRESS void* tlsf_malloc(tlsf_t tlsf, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    size_t adjusted = AdjustRequestSize(size);
    if (adjusted == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(adjusted, &fl, &sl);
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    // Only the clamped top list can hold a block smaller than the rounded request.
    if (block == nullptr || block == &control->blockNull || BlockSize(block) < adjusted)
        return nullptr;

    if (BlockCanSplit(block, adjusted))
    {
        BlockHeader* remaining = BlockSplit(block, adjusted);
        MarkAsFree(control, remaining);
        BlockLinkNext(control, block);
        SetPrevFree(remaining);
        int remainingFl, remainingSl;
        MappingInsert(BlockSize(remaining), &remainingFl, &remainingSl);
        // Carving a small block off a large one usually leaves the rest in the same list: it
        // takes the block's place there, and the bitmaps stay as they are.
        if (remainingFl == fl && remainingSl == sl)
        {
            ReplaceInList(control, block, remaining, fl, sl);
        }
        else
        {
            RemoveFreeBlock(control, block, fl, sl);
            InsertFreeBlock(control, remaining, remainingFl, remainingSl);
        }
    }
    else
    {
        RemoveFreeBlock(control, block, fl, sl);
    }
    MarkAsUsed(block);
    return ToPointer(block);
}

ENGINE_NO_SANITIZE_ADDRESS void tlsf_free(tlsf_t tlsf, void* pointer)
{
    if (pointer == nullptr)
        return;
    Control* control = static_cast<Control*>(tlsf);
    BlockHeader* block = FromPointer(pointer);
    BlockHeader* start = block;
    size_t merged = BlockSize(block);
    BlockHeader* prev = nullptr;
    if (IsPrevFree(block))
    {
        prev = ToBlock(control, block->prevPhys);
        merged += BlockSize(prev) + kBlockHeaderOverhead;
        start = prev;
    }
    BlockHeader* next = BlockNext(block);
    bool nextIsFree = IsFree(next);
    if (nextIsFree)
        merged += BlockSize(next) + kBlockHeaderOverhead;

    // The merged block takes over a neighbour's list entry when it stays in that list: in place
    // for the previous block (same address), by relinking for the next one.
    int fl, sl;
    MappingInsert(merged, &fl, &sl);
    bool listed = false;
    if (prev)
    {
        int prevFl, prevSl;
        MappingInsert(BlockSize(prev), &prevFl, &prevSl);
        if (prevFl == fl && prevSl == sl)
            listed = true;
        else
            RemoveFreeBlock(control, prev, prevFl, prevSl);
    }
    if (nextIsFree)
    {
        int nextFl, nextSl;
        MappingInsert(BlockSize(next), &nextFl, &nextSl);
        if (!listed && nextFl == fl && nextSl == sl)
        {
            ReplaceInList(control, next, start, fl, sl);
            listed = true;
        }
        else
        {
            RemoveFreeBlock(control, next, nextFl, nextSl);
        }
    }

    SetBlockSize(start, merged);
    SetFree(start);
    SetPrevFree(BlockLinkNext(control, start));
    if (!listed)
        InsertFreeBlock(control, start, fl, sl);
}

ENGINE_NO_SANITIZE_ADDRESS void* tlsf_realloc(tlsf_t tlsf, void* pointer, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    if (pointer == nullptr)
        return tlsf_malloc(tlsf, size);
    if (size == 0)
    {
        tlsf_free(tlsf, pointer);
        return nullptr;
    }
    size_t adjusted = AdjustRequestSize(size);
    if (adjusted == 0)
        return nullptr; // 2^30 or more: no block can hold it, and the old one stays as it is

    BlockHeader* block = FromPointer(pointer);
    BlockHeader* next = BlockNext(block);
    size_t current = BlockSize(block);
    size_t combined = current + BlockSize(next) + kBlockHeaderOverhead;

    if (adjusted > current && (!IsFree(next) || adjusted > combined))
    {
        void* moved = tlsf_malloc(tlsf, size);
        if (moved)
        {
            size_t copy = current < size ? current : size;
            // The checked copy would report the owner's poisoned bytes: both ranges are left
            // addressable, and the owner poisons them again as it sees fit.
            UnpoisonAllocatorMemory(pointer, copy);
            UnpoisonAllocatorMemory(moved, copy);
            memcpy(moved, pointer, copy);
            tlsf_free(tlsf, pointer);
        }
        return moved;
    }
    if (adjusted > current)
    {
        BlockMergeNext(control, block);
        MarkAsUsed(block);
    }
    BlockTrimUsed(control, block, adjusted);
    return pointer;
}

//-----------------------------------------------------------------------------
// [SECTION] Walk and check
//-----------------------------------------------------------------------------

namespace
{
ENGINE_NO_SANITIZE_ADDRESS void DefaultWalker(void* pointer, size_t size, int used, void*)
{
    printf("\t%p %s size: %x (%p)\n", pointer, used ? "used" : "free", unsigned(size),
           static_cast<void*>(FromPointer(pointer)));
}
} // namespace

ENGINE_NO_SANITIZE_ADDRESS void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    Control* control = static_cast<Control*>(tlsf);
    if (walker == nullptr)
        walker = DefaultWalker;
    for (BlockHeader* block = FirstBlock(control); !IsLast(block); block = BlockNext(block))
        walker(ToPointer(block), BlockSize(block), !IsFree(block), user);
}

ENGINE_NO_SANITIZE_ADDRESS int tlsf_check_heap(tlsf_t tlsf)
{
    Control* control = static_cast<Control*>(tlsf);
    int status = 0;
    auto expect = [&status](bool condition)
    {
        if (!condition)
            --status;
    };

    // Lists and bitmaps agree, and every listed block is free, merged and in its right list.
    for (int fl = 0; fl < kFlIndexCount; ++fl)
    {
        for (int sl = 0; sl < kSlIndexCount; ++sl)
        {
            bool flBit = control->flBitmap & (1u << fl);
            UInt32 slMap = control->slBitmap[fl];
            bool slBit = slMap & (1u << sl);
            UInt32 offset = control->blocks[fl][sl];
            expect(flBit || !slMap);
            expect(slBit == (offset != kNullBlock));
            UInt32 count = 0;
            for (; offset != kNullBlock && count < (1u << 28);
                 offset = ToBlock(control, offset)->nextFree, ++count)
            {
                BlockHeader* block = ToBlock(control, offset);
                expect(IsFree(block));
                expect(!IsPrevFree(block));
                expect(!IsFree(BlockNext(block)));
                expect(IsPrevFree(BlockNext(block)));
                expect(BlockSize(block) >= kTlsfMinBlockSize);
                int fli, sli;
                MappingInsert(BlockSize(block), &fli, &sli);
                expect(fli == fl && sli == sl);
            }
        }
    }

    // Physical chain: each block's free flag matches its successor's previous-free flag, and no
    // two free blocks touch.
    bool previousFree = false;
    BlockHeader* previous = nullptr;
    BlockHeader* block = FirstBlock(control);
    for (; !IsLast(block); previous = block, block = BlockNext(block))
    {
        expect(IsPrevFree(block) == previousFree);
        expect(!(previousFree && IsFree(block)));
        expect(!previousFree || ToBlock(control, block->prevPhys) == previous);
        previousFree = IsFree(block);
    }
    expect(IsPrevFree(block) == previousFree);
    return status;
}
