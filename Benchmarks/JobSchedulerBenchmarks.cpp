// The job scheduler's cost per empty job (a group of 1,000 submitted and waited for), with no workers
// (every job inline) and with one worker per processor but one; and the cross-thread stream buffer's
// throughput: 64 MB streamed in 1 MB chunks through an 8 MB ring from a writer thread to the reader
// on the benchmark thread, against memcpy of the same bytes in the same chunks on one thread.
#include "Runtime/Threads/CrossThreadStreamBuffer.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
const int kJobsPerGroup = 1000;
const UInt32 kStreamBytes = 64u << 20;
const UInt32 kChunkBytes = 1u << 20;
const UInt32 kRingBytes = 8u << 20;

void* EmptyJob(void* userData)
{
    return userData;
}

int WorkersForThisMachine()
{
    return JobScheduler::WorkerCountForProcessors(int(sysconf(_SC_NPROCESSORS_ONLN)));
}

struct StreamData
{
    std::vector<UInt8> source;
    std::vector<UInt8> destination;
    StreamData() : source(kStreamBytes), destination(kStreamBytes)
    {
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = UInt8(i * 2654435761u >> 24);
    }
};

StreamData& GetStreamData()
{
    static StreamData s_Data;
    return s_Data;
}

struct WriterArguments
{
    CrossThreadStreamBuffer* ring;
    const UInt8* source;
};

void* WriteStream(void* userData)
{
    WriterArguments* arguments = static_cast<WriterArguments*>(userData);
    arguments->ring->WriteStreamingData(arguments->source, kStreamBytes, 16, kChunkBytes);
    return nullptr;
}
} // namespace

static void BM_JobSchedulerEmptyJob(benchmark::State& state)
{
    JobScheduler scheduler(int(state.range(0)));
    for (auto _ : state)
    {
        const JobGroupID group = scheduler.BeginGroup(kJobsPerGroup);
        for (int i = 0; i < kJobsPerGroup; ++i)
            scheduler.SubmitJob(group, EmptyJob, nullptr, nullptr);
        scheduler.WaitForGroup(group);
    }
    state.SetItemsProcessed(state.iterations() * kJobsPerGroup);
    state.counters["workers"] = double(scheduler.GetWorkerCount());
}
BENCHMARK(BM_JobSchedulerEmptyJob)->Arg(0)->Arg(WorkersForThisMachine())->UseRealTime();

static void BM_StreamBufferRingThroughput(benchmark::State& state)
{
    StreamData& data = GetStreamData();
    CrossThreadStreamBuffer ring;
    ring.Create(CrossThreadStreamBuffer::kModeThreaded, kRingBytes);
    for (auto _ : state)
    {
        WriterArguments arguments = {&ring, data.source.data()};
        Thread writer;
        writer.Run(WriteStream, &arguments);
        ring.ReadStreamingData(data.destination.data(), kStreamBytes, 16, kChunkBytes);
        writer.WaitForExit(false);
        benchmark::DoNotOptimize(data.destination.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kStreamBytes));
    state.counters["writerWaitSeconds"] = ring.GetWriteWaitTime();
    state.counters["readerWaitSeconds"] = ring.GetReadWaitTime();
}
BENCHMARK(BM_StreamBufferRingThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_StreamBufferMemcpySameBytes(benchmark::State& state)
{
    StreamData& data = GetStreamData();
    for (auto _ : state)
    {
        for (UInt32 offset = 0; offset < kStreamBytes; offset += kChunkBytes)
            memcpy(data.destination.data() + offset, data.source.data() + offset, kChunkBytes);
        benchmark::DoNotOptimize(data.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kStreamBytes));
}
BENCHMARK(BM_StreamBufferMemcpySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
