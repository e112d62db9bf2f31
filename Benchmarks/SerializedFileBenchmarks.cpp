// Reading a serialized file of 100,000 small objects into live objects, with the plain binary reader
// (stored layout equal to the class's) and with the safe reader (stored layout differs, every field
// found by name), against a raw copy of the same object bytes out of the same memory blocks. All three
// report the object bytes they cover per second.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
const int kObjectCount = 100000;
const SInt32 kBenchmarkClassID = 35; // a class ID the player leaves free

// A small object: a few numbers, a flag run and a short array (28 to 40 bytes serialized).
// Made directly rather than through the class registry, so the benchmark does not depend on which
// other benchmarks have set the registry up.
class SerializeBenchmarkObject : public Object
{
public:
    DECLARE_OBJECT_SERIALIZE()
    SerializeBenchmarkObject() : Object(kMemBaseObject, kCreateObjectDefault) {}
    ~SerializeBenchmarkObject() override = default;
    static const char* GetClassStringStatic() { return "SerializeBenchmarkObject"; }

    SInt32 m_ID = 0;
    float m_Position[3] = {0, 0, 0};
    UInt8 m_Layer = 0;
    bool m_Enabled = false;
    std::vector<SInt32> m_Links;
};

template <class TransferFunction> void SerializeBenchmarkObject::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ID);
    transfer.Transfer(m_Position[0], "x");
    transfer.Transfer(m_Position[1], "y");
    transfer.Transfer(m_Position[2], "z");
    TRANSFER(m_Layer);
    TRANSFER(m_Enabled);
    transfer.Align();
    TRANSFER(m_Links);
}
IMPLEMENT_OBJECT_SERIALIZE(SerializeBenchmarkObject)

struct BenchmarkFile
{
    dynamic_array<UInt8> bytes;
    std::vector<UInt8*> blocks; // the file as the persistent manager hands memory files over
    SerializedFile file;
    UInt64 objectBytes = 0;

    explicit BenchmarkFile(bool changedLayout)
    {
        SerializedFileWriter writer(SerializedFileWriter::Settings{});
        SerializeBenchmarkObject object;
        TypeTree tree;
        GenerateTypeTree(object, tree, 0);
        // A stored version other than the class's makes the trees unequal: the safe reader is used.
        if (changedLayout)
            tree.m_Version = 2;
        for (int i = 0; i < kObjectCount; ++i)
        {
            object.m_ID = i;
            object.m_Position[0] = float(i);
            object.m_Layer = UInt8(i);
            object.m_Links.assign(size_t(i % 4), i);
            dynamic_array<UInt8> data;
            WriteObject(object, data);
            objectBytes += data.size();
            writer.AddObjectData(i + 1, kBenchmarkClassID, kBenchmarkClassID, data.data(),
                                 UInt32(data.size()), &tree);
        }
        writer.Finish(bytes);
        const UInt32 blockSize = MemoryCacherRead::kDefaultBlockSize;
        for (UInt32 start = 0; start < bytes.size(); start += blockSize)
        {
            UInt8* block = new UInt8[blockSize]();
            std::memcpy(block, bytes.data() + start, std::min<size_t>(blockSize, bytes.size() - start));
            blocks.push_back(block);
        }
        file.InitializeMemory("benchmark", blocks.data(), UInt32(bytes.size()), 0, 0);
    }
    ~BenchmarkFile()
    {
        for (UInt8* block : blocks)
            delete[] block;
    }

    static void WriteObject(SerializeBenchmarkObject& object, dynamic_array<UInt8>& data)
    {
        MemoryCacherVectorWrite cacher(data);
        StreamedBinaryWrite<false> transfer;
        transfer.Init(0).InitWrite(cacher);
        object.VirtualRedirectTransfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
};

BenchmarkFile& GetFile(bool changedLayout)
{
    static BenchmarkFile* files[2] = {nullptr, nullptr};
    if (files[changedLayout] == nullptr)
        files[changedLayout] = new BenchmarkFile(changedLayout);
    return *files[changedLayout];
}

void ReadEveryObject(benchmark::State& state, bool changedLayout)
{
    BenchmarkFile& file = GetFile(changedLayout);
    std::vector<std::unique_ptr<SerializeBenchmarkObject>> objects;
    for (int i = 0; i < kObjectCount; ++i)
        objects.push_back(std::make_unique<SerializeBenchmarkObject>());
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
        {
            Object* object = objects[size_t(i)].get();
            file.file.ReadObject(i + 1, 0, kCreateObjectDefault, true, nullptr, nullptr, &object);
        }
        benchmark::DoNotOptimize(objects.back()->m_ID);
    }
    if (objects.back()->m_ID != kObjectCount - 1)
        state.SkipWithError("objects were not read back");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.objectBytes));
}

void BM_SerializedFileRawCopy(benchmark::State& state)
{
    BenchmarkFile& file = GetFile(false);
    const SerializedObjectInfo& first = file.file.GetObjects().front();
    const SerializedObjectInfo& last = file.file.GetObjects().back();
    const UInt32 begin = UInt32(first.byteStart), end = UInt32(last.byteStart + last.byteSize);
    std::vector<UInt8> destination(end - begin);
    MemoryCacherRead cacher(file.blocks, UInt32(file.bytes.size()));
    for (auto _ : state)
    {
        cacher.DirectRead(destination.data(), begin, end - begin);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.objectBytes));
}

void BM_SerializedFilePlainRead(benchmark::State& state)
{
    ReadEveryObject(state, false);
}

void BM_SerializedFileSafeRead(benchmark::State& state)
{
    ReadEveryObject(state, true);
}
} // namespace

BENCHMARK(BM_SerializedFileRawCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializedFilePlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializedFileSafeRead)->Unit(benchmark::kMillisecond);
