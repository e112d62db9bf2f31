#pragma once
// How an asset transfers the constant blob it owns (a clip's muscle clip, an avatar, a controller):
// the root record and everything it refers to live in the asset's arena, whose first block is sized
// by the blob size stored beside it so that a blob read from disk takes one block. The type-tree and
// remapping passes describe a default root on the stack and allocate nothing.

#include "Runtime/Animation/BlobArray.h"
#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Utilities/EngineString.h"

#include <algorithm>
#include <type_traits>

class ProxyTransfer;
class RemapPPtrTransfer;

// The bytes of the object being read; 0 for transfers that read nothing.
template <class TransferFunction> size_t StoredObjectBytes(TransferFunction& transfer)
{
    if constexpr (requires { transfer.GetCachedReader(); })
    {
        const CachedReader& reader = transfer.GetCachedReader();
        return reader.GetEndPosition() - reader.GetStartPosition();
    }
    else
        return 0;
}

template <class TransferFunction> constexpr bool IsDescribingOrRemapping()
{
    return std::is_same_v<TransferFunction, ProxyTransfer> || std::is_same_v<TransferFunction, RemapPPtrTransfer>;
}

enum ConstantBlobResult
{
    kConstantBlobTransferred,
    kConstantBlobOutOfMemory, // the arena refused memory: the root is dropped (its memory stays in the arena)
    kConstantBlobInconsistent // stored counts no record can hold: the root stays as read
};

// Transfers the blob rooted in `root` under `name`; a missing root is first built in the arena, after
// reserving `reservation` bytes for the first block.
template <class Root, class TransferFunction>
ConstantBlobResult TransferConstantBlob(TransferFunction& transfer, ArenaAllocator& arena, Root*& root,
                                        size_t reservation, const char* name)
{
    if constexpr (IsDescribingOrRemapping<TransferFunction>())
    {
        Root temporary;
        transfer.Transfer(temporary, name);
        return kConstantBlobTransferred;
    }
    else
    {
        if (root == nullptr)
            arena.AddBlock(reservation);
        BlobTransferAllocator allocator(arena);
        void* const previousUserData = transfer.GetUserData();
        transfer.SetUserData(&allocator);
        if (root == nullptr)
            root = allocator.NewRecords<Root>(1);
        if (root != nullptr)
            transfer.Transfer(*root, name);
        else
        {
            Root temporary;
            transfer.Transfer(temporary, name);
        }
        transfer.SetUserData(previousUserData);
        if (allocator.Failed())
        {
            root = nullptr;
            return kConstantBlobOutOfMemory;
        }
        return allocator.Inconsistent() ? kConstantBlobInconsistent : kConstantBlobTransferred;
    }
}

// The first block a blob read from `stored` bytes can use: its records take at most a few times the
// stream's bytes (an OffsetPtr and a count in memory against a count in the stream), plus the root
// and alignment padding. A stored blob size above that is not believed: it would only reserve memory
// nothing can use.
inline size_t ConstantBlobReservation(size_t blobSize, size_t rootSize, size_t stored)
{
    const size_t limit = rootSize + 64 + 16 * stored;
    return std::min(blobSize, limit);
}

// The messages of an asset whose blob cannot be used, naming the asset (`kind` "avatar", ...): after
// a read that did not complete, and after a failed check with its reason.
void ReportUnreadConstantBlob(ConstantBlobResult result, const char* kind, const char* name, int instanceID);
void ReportInvalidConstantBlob(const char* kind, const char* name, const EngineString& problem, int instanceID);
