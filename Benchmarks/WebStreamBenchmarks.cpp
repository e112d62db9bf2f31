// A 20 MB archive of four members, LZMA-compressed as a "ZeltaWeb" file, decompressed by a web stream
// (fed in 1 MB pieces, its thread filling the in-memory archive) beside liblzma's own decoder of the
// same body into one buffer, which is what `xz --format=lzma -d` runs. Rates in archive MB per second of
// wall time: the stream works on its own thread.

#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/ThreadedWebStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
const size_t kArchiveMemberSize = 5 * 1024 * 1024;

struct CompressedArchive
{
    std::vector<UInt8> body;
    UInt32 archiveSize = 0;
};

const CompressedArchive& GetCompressedArchive()
{
    static const CompressedArchive archive = []
    {
        WebArchiveMembers members;
        for (UInt32 i = 0; i < 4; ++i)
            members.push_back({"CAB-member" + std::to_string(i), WebArchiveTestBytes(kArchiveMemberSize, i)});
        const std::vector<UInt8> bytes = BuildWebArchive(members);
        return CompressedArchive{CompressLzmaAlone(bytes), UInt32(bytes.size())};
    }();
    return archive;
}

void SetArchiveRate(benchmark::State& state, UInt32 archiveSize)
{
    state.counters["MB/s"] =
        benchmark::Counter(double(state.iterations()) * archiveSize / 1e6, benchmark::Counter::kIsRate);
}

void BM_WebStreamDecompress(benchmark::State& state)
{
    const CompressedArchive& archive = GetCompressedArchive();
    const std::vector<UInt8> file = BuildWebStreamFile(archive.body, archive.archiveSize, true);
    const size_t piece = 1 << 20;
    for (auto _ : state)
    {
        ThreadedWebStream* stream = new ThreadedWebStream(nullptr, 0);
        stream->Retain();
        for (size_t offset = 0; offset < file.size(); offset += piece)
        {
            const size_t count = std::min(piece, file.size() - offset);
            stream->FeedData(file.data() + offset, count, offset + count == file.size());
        }
        stream->WaitAndUpdate();
        if (stream->HasFailed() || !stream->IsDone())
            state.SkipWithError("the stream did not decompress the archive");
        stream->Release();
    }
    SetArchiveRate(state, archive.archiveSize);
}
BENCHMARK(BM_WebStreamDecompress)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_LzmaAloneDecodeBaseline(benchmark::State& state)
{
    const CompressedArchive& archive = GetCompressedArchive();
    std::vector<UInt8> output(archive.archiveSize);
    for (auto _ : state)
    {
        lzma_stream decoder = LZMA_STREAM_INIT;
        if (lzma_alone_decoder(&decoder, UINT64_MAX) != LZMA_OK)
            state.SkipWithError("no decoder");
        decoder.next_in = archive.body.data();
        decoder.avail_in = archive.body.size();
        decoder.next_out = output.data();
        decoder.avail_out = output.size();
        const lzma_ret result = lzma_code(&decoder, LZMA_FINISH);
        if ((result != LZMA_OK && result != LZMA_STREAM_END) || decoder.total_out != archive.archiveSize)
            state.SkipWithError("the decoder did not produce the archive");
        lzma_end(&decoder);
        benchmark::DoNotOptimize(output.data());
    }
    SetArchiveRate(state, archive.archiveSize);
}
BENCHMARK(BM_LzmaAloneDecodeBaseline)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
} // namespace
