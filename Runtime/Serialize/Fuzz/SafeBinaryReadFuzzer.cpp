// libFuzzer target for the safe reader: arbitrary bytes read against a stored type tree into a
// differently shaped structure must end in the reader's error at worst, never in a crash, a hang or a
// huge allocation.
//
// Input: one mode byte, then
//   mode bit 0x80 clear: the object's bytes, laid out by ShapeV1's generated tree;
//   mode bit 0x80 set:   a stored tree in the serialized-file metadata layout (version 9), then the
//                        object's bytes laid out by that tree.
// Mode bit 0x01 reads the bytes as big-endian.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a few valid inputs
// into that folder (a seed corpus).

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
enum
{
    kModeSwapEndian = 0x01,
    kModeStoredTree = 0x80
};

void WriteSeed(const std::string& folder, const char* name, UInt8 mode, const dynamic_array<UInt8>* tree,
               const dynamic_array<UInt8>& bytes)
{
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(&mode, 1, 1, file);
    if (tree != nullptr)
        std::fwrite(tree->data(), 1, tree->size(), file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void WriteSeeds(const std::string& folder)
{
    ShapeV1 shape = MakeShapeV1();
    const StoredData little = WriteStoredData(shape);
    const StoredData big = StoredDataWriter<true>::Write(shape);
    dynamic_array<UInt8> tree;
    WriteTypeTree(little.tree, tree, 9, false);
    dynamic_array<UInt8> bigTree;
    WriteTypeTree(big.tree, bigTree, 9, true);

    WriteSeed(folder, "shape-little", 0, nullptr, little.bytes);
    WriteSeed(folder, "shape-big", kModeSwapEndian, nullptr, big.bytes);
    WriteSeed(folder, "tree-little", kModeStoredTree, &tree, little.bytes);
    WriteSeed(folder, "tree-big", kModeStoredTree | kModeSwapEndian, &bigTree, big.bytes);
}

const TypeTree& GetShapeTree()
{
    static const TypeTree s_Tree = []
    {
        ShapeV1 shape;
        return GenerateStoredTree(shape);
    }();
    return s_Tree;
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess();
    RegisterStandardConversions();
    RegisterShapeRenames();
    WriteFuzzerSeedsWhenAsked(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const UInt8 mode = data[0];
    const UInt8* cursor = data + 1;
    const UInt8* end = data + size;
    const bool swap = (mode & kModeSwapEndian) != 0;

    TypeTree storedTree;
    const TypeTree* tree = &GetShapeTree();
    if (mode & kModeStoredTree)
    {
        if (!ReadTypeTree(storedTree, cursor, end, 9, swap))
            return 0;
        tree = &storedTree;
    }

    dynamic_array<UInt8> bytes;
    bytes.assign(cursor, end);
    ShapeV2 shape;
    SafeReadStoredData(*tree, bytes, shape, swap ? kTransferSwapEndian : 0);
    return 0;
}

const FuzzTargetRegistration s_Registration("SafeBinaryReadFuzzer", InitializeTarget, TestOneInput);
} // namespace
