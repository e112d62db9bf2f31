// The binary transfers' hot path: plain fixed-size fields streamed through the block caches (256-byte
// vector blocks, so one value in 64 takes the block-crossing path), against a raw copy of the same
// bytes. All report the bytes they cover per second.

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// 36 bytes of mixed plain fields, as a transform or a renderer's numbers look.
struct PlainRecord
{
    float position[3] = {1, 2, 3};
    float rotation[4] = {0, 0, 0, 1};
    SInt32 layer = 5;
    UInt8 enabled = 1;
    UInt8 castShadows = 0;
    // One template serves both directions: the writer takes each value from the field and the
    // reader stores into it, which is why the loops bind non-const references. The order of the
    // calls is the layout of the stream.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        for (float& value : position)
            transfer.Transfer(value, "p");
        for (float& value : rotation)
            transfer.Transfer(value, "r");
        TRANSFER(layer);
        TRANSFER(enabled);
        TRANSFER(castShadows);
        // The fields end at 12 + 16 + 4 + 1 + 1 = 34 bytes; alignment to four pads the record to
        // 36, so the next one starts on a four-byte boundary.
        transfer.Align();
    }
};

const int kRecordCount = 10000;
// Kept by hand: a change to the fields in Transfer must change this too, as the byte rates and the
// raw copy's stride rest on it.
const size_t kRecordBytes = 36;

dynamic_array<UInt8> WriteRecords(std::vector<PlainRecord>& records)
{
    dynamic_array<UInt8> bytes;
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(cacher);
    for (PlainRecord& record : records)
        record.Transfer(writer);
    // Must come after the last record and before bytes is used, since the writer works through a
    // cached block.
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

template <bool kSwap> void BM_StreamedBinaryReadPlainFields(benchmark::State& state)
{
    std::vector<PlainRecord> records(kRecordCount);
    // Made before the timed loop, so that only reading is measured. The stream is written
    // unswapped for both values of kSwap, and the loaded values are not checked.
    const dynamic_array<UInt8> bytes = WriteRecords(records);
    for (auto _ : state)
    {
        MemoryCacherVectorRead cacher(bytes);
        StreamedBinaryRead<kSwap> reader;
        reader.Init(0).InitRead(cacher, 0, UInt32(bytes.size()));
        for (PlainRecord& record : records)
            record.Transfer(reader);
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(records.data());
    }
    // Each pass covers 10,000 x 36 = 360,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecordCount * kRecordBytes);
}
BENCHMARK_TEMPLATE(BM_StreamedBinaryReadPlainFields, false);
BENCHMARK_TEMPLATE(BM_StreamedBinaryReadPlainFields, true);

void BM_StreamedBinaryWritePlainFields(benchmark::State& state)
{
    std::vector<PlainRecord> records(kRecordCount);
    dynamic_array<UInt8> bytes;
    for (auto _ : state)
    {
        MemoryCacherVectorWrite cacher(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(cacher);
        for (PlainRecord& record : records)
            record.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecordCount * kRecordBytes);
}
BENCHMARK(BM_StreamedBinaryWritePlainFields);

void BM_RawCopyOfTheSameBytes(benchmark::State& state)
{
    std::vector<PlainRecord> records(kRecordCount);
    const dynamic_array<UInt8> bytes = WriteRecords(records);
    for (auto _ : state)
    {
        const UInt8* source = bytes.data();
        for (PlainRecord& record : records)
        {
            // One copy can fill a record because its layout in memory matches the stream: floats
            // from 0, layer at 28, the two flags at 32 and 33, then two bytes of padding.
            std::memcpy(&record, source, kRecordBytes);
            source += kRecordBytes;
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecordCount * kRecordBytes);
}
BENCHMARK(BM_RawCopyOfTheSameBytes);
} // namespace
