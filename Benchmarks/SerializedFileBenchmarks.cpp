// Reading a serialized file of 100,000 small objects into live objects, with the plain binary reader
// (stored layout equal to the class's) and with the safe reader (stored layout differs, every field
// found by name), against a raw read of the same file. Each file is written once to a temporary file;
// the raw case reads it whole with pread into a buffer, and the reader cases open it through the
// engine's disk path (SerializedFile::InitializeRead over the block-cached file reader, whose few
// resident blocks are far fewer than the file has, so each pass reads every block again) and read every
// object of it. All report the file's size per second, so their ratio is the ratio of their times; the
// file is opened (header and object table parsed) once, outside the timed loop.
//
// A second baseline, the plain loop, reads the same file with pread and then copies each object's fields
// into the same 100,000 objects by hand, found through the same object table, with the checks a careful
// hand-written reader makes (the object's range, the array's count): the floor of a read into scattered
// heap objects, against which the readers' own overhead shows.
//
// Two settings of the page cache: warm (the file's pages stay in memory, so the raw read is a memory
// copy and the readers' figures are their own work per object) and from disk (the file's pages are
// dropped before each pass, as when a level is first loaded). Rates are per wall-clock second, since a read
// from disk waits rather than computes.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
const int kFileObjectCount = 100000;
const SInt32 kBenchmarkClassID = 35; // a class ID the player leaves free
const unsigned kCacheCount = 8;      // resident blocks of the file reader: far fewer than the file has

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
    int rawFile = -1; // the raw read's descriptor of the same file
    UInt64 fileBytes = 0;
    SerializedFile file;

    explicit BenchmarkFile(bool changedLayout)
    {
        SerializedFileWriter writer(SerializedFileWriter::Settings{});
        SerializeBenchmarkObject object;
        TypeTree tree;
        GenerateTypeTree(object, tree, 0);
        // A stored version other than the class's makes the trees unequal: the safe reader is used.
        if (changedLayout)
            tree.m_Version = 2;
        for (int i = 0; i < kFileObjectCount; ++i)
        {
            object.m_ID = i;
            object.m_Position[0] = float(i);
            object.m_Layer = UInt8(i);
            object.m_Links.assign(size_t(i % 4), i);
            dynamic_array<UInt8> data;
            WriteObject(object, data);
            writer.AddObjectData(i + 1, kBenchmarkClassID, kBenchmarkClassID, data.data(),
                                 UInt32(data.size()), &tree);
        }
        dynamic_array<UInt8> bytes;
        writer.Finish(bytes);
        fileBytes = bytes.size();

        char name[] = "/tmp/SerializedFileBenchmarkXXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            return;
        // Written back at once, so that its pages are clean and can be dropped for the from-disk passes.
        const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fsync(fd) == 0;
        if (written && file.InitializeRead(name, ResourceImageGroup(), MemoryCacherRead::kDefaultBlockSize,
                                           kCacheCount, 0))
            rawFile = fd;
        else
            close(fd);
        // Both descriptors stay open; the name goes at once, so no run leaves the file behind.
        unlink(name);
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

// Drops the file's pages from the page cache (they are clean), outside the timed part of a pass.
void DropFromPageCache(benchmark::State& state, int fd)
{
    state.PauseTiming();
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    state.ResumeTiming();
}

void ReadEveryObject(benchmark::State& state, bool changedLayout, bool fromDisk)
{
    BenchmarkFile& file = GetFile(changedLayout);
    if (file.file.GetObjects().size() != size_t(kFileObjectCount))
    {
        state.SkipWithError("could not open the benchmark file");
        return;
    }
    std::vector<std::unique_ptr<SerializeBenchmarkObject>> objects;
    for (int i = 0; i < kFileObjectCount; ++i)
        objects.push_back(std::make_unique<SerializeBenchmarkObject>());
    for (auto _ : state)
    {
        if (fromDisk)
            DropFromPageCache(state, file.rawFile);
        for (int i = 0; i < kFileObjectCount; ++i)
        {
            Object* object = objects[size_t(i)].get();
            file.file.ReadObject(i + 1, 0, kCreateObjectDefault, true, nullptr, nullptr, &object);
        }
        benchmark::DoNotOptimize(objects.back()->m_ID);
    }
    if (objects.back()->m_ID != kFileObjectCount - 1)
        state.SkipWithError("objects were not read back");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.fileBytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFileObjectCount); // objects per second
}

// Reads the whole file into `destination` with pread; false on a short read.
bool ReadWholeFile(int fd, std::vector<UInt8>& destination)
{
    size_t done = 0;
    while (done < destination.size())
    {
        const ssize_t got = pread(fd, destination.data() + done, destination.size() - done, off_t(done));
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// The fields of one object as Transfer stores them, copied by hand; false when they overrun its range.
bool CopyFieldsByHand(const UInt8* bytes, size_t size, SerializeBenchmarkObject& object)
{
    const size_t kFixedBytes = 4 + 12 + 1 + 1 + 2 + 4; // id, position, layer, flag, padding, count
    if (size < kFixedBytes)
        return false;
    std::memcpy(&object.m_ID, bytes, 4);
    std::memcpy(object.m_Position, bytes + 4, 12);
    object.m_Layer = bytes[16];
    object.m_Enabled = bytes[17] != 0;
    SInt32 count;
    std::memcpy(&count, bytes + 20, 4);
    if (count < 0 || size_t(count) > (size - kFixedBytes) / 4)
        return false;
    object.m_Links.resize(size_t(count));
    if (count != 0)
        std::memcpy(object.m_Links.data(), bytes + kFixedBytes, size_t(count) * 4);
    return true;
}

void PlainLoopRead(benchmark::State& state)
{
    BenchmarkFile& file = GetFile(false);
    const std::vector<SerializedObjectInfo>& table = file.file.GetObjects();
    if (file.rawFile < 0 || table.size() != size_t(kFileObjectCount))
    {
        state.SkipWithError("could not open the benchmark file");
        return;
    }
    std::vector<std::unique_ptr<SerializeBenchmarkObject>> objects;
    for (int i = 0; i < kFileObjectCount; ++i)
        objects.push_back(std::make_unique<SerializeBenchmarkObject>());
    std::vector<UInt8> bytes(file.fileBytes);
    bool copied = true;
    for (auto _ : state)
    {
        copied = ReadWholeFile(file.rawFile, bytes) && copied;
        for (size_t i = 0; i < table.size(); ++i)
        {
            const SerializedObjectInfo& info = table[i];
            const bool inFile = info.byteStart >= 0 && info.byteSize >= 0 &&
                                UInt64(info.byteStart) + UInt64(info.byteSize) <= bytes.size();
            copied = inFile &&
                     CopyFieldsByHand(bytes.data() + info.byteStart, size_t(info.byteSize), *objects[i]) &&
                     copied;
        }
        benchmark::DoNotOptimize(objects.back()->m_ID);
    }
    const SerializeBenchmarkObject& last = *objects.back();
    if (!copied || last.m_ID != kFileObjectCount - 1 || last.m_Links.size() != size_t(last.m_ID % 4) ||
        last.m_Layer != UInt8(last.m_ID))
        state.SkipWithError("objects were not copied");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.fileBytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFileObjectCount); // objects per second
}

void RawRead(benchmark::State& state, bool fromDisk)
{
    BenchmarkFile& file = GetFile(false);
    std::vector<UInt8> destination(file.fileBytes);
    const int fd = file.rawFile;
    if (fd < 0)
    {
        state.SkipWithError("could not open the benchmark file");
        return;
    }
    for (auto _ : state)
    {
        if (fromDisk)
            DropFromPageCache(state, fd);
        ReadWholeFile(fd, destination);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.fileBytes));
}

void BM_SerializedFileRawRead(benchmark::State& state)
{
    RawRead(state, false);
}

void BM_SerializedFilePlainRead(benchmark::State& state)
{
    ReadEveryObject(state, false, false);
}

void BM_SerializedFilePlainLoopRead(benchmark::State& state)
{
    PlainLoopRead(state);
}

void BM_SerializedFileSafeRead(benchmark::State& state)
{
    ReadEveryObject(state, true, false);
}

void BM_SerializedFileRawReadFromDisk(benchmark::State& state)
{
    RawRead(state, true);
}

void BM_SerializedFilePlainReadFromDisk(benchmark::State& state)
{
    ReadEveryObject(state, false, true);
}

void BM_SerializedFileSafeReadFromDisk(benchmark::State& state)
{
    ReadEveryObject(state, true, true);
}
} // namespace

BENCHMARK(BM_SerializedFileRawRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerializedFilePlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerializedFilePlainLoopRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerializedFileSafeRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerializedFileRawReadFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerializedFilePlainReadFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerializedFileSafeReadFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
