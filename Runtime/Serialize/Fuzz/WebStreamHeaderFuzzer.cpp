// libFuzzer target for streamed web files: arbitrary bytes, given whole and as every growing prefix a
// download would hand over, must end in one of the header probe's three answers, never in a crash, a
// read past the bytes or a huge allocation; a prefix never answers "not a web stream" when the whole
// input parses. A file whose header parses has its body fed, in two pieces, to the in-memory sink a
// stream would make for it (the LZMA decoder or the stored copy, the directory, the CRC), which must end
// with the archive read or with an error.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a few valid headers
// and two whole files, one stored and one compressed, into that folder (a seed corpus).

#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/WebMemorySinks.h"
#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <cstdio>
#include <string>

namespace
{
void WriteFileSeed(const std::string& folder, const char* name, const std::vector<UInt8>& bytes)
{
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void WriteHeaderSeeds(const std::string& folder)
{
    WebStreamHeaderLayout raw;
    WriteFileSeed(folder, "raw-v3", BuildWebStreamHeader(raw));
    WebStreamHeaderLayout web;
    web.signature = "ZeltaWeb";
    web.formatVersion = 1;
    web.levels = {{1, 2}, {3, 4}};
    WriteFileSeed(folder, "web-v1", BuildWebStreamHeader(web));
    WebStreamHeaderLayout v2;
    v2.formatVersion = 2;
    v2.padding = 16;
    WriteFileSeed(folder, "raw-v2-padded", BuildWebStreamHeader(v2));

    const std::vector<UInt8> archive = BuildWebArchive(
        {{"CAB-one", WebArchiveTestBytes(300, 1)}, {"CAB-two", WebArchiveTestBytes(2000, 2)}});
    WriteFileSeed(folder, "raw-archive", BuildWebStreamFile(archive, UInt32(archive.size()), false));
    WriteFileSeed(folder, "lzma-archive",
                  BuildWebStreamFile(CompressLzmaAlone(archive), UInt32(archive.size()), true));
}

// Decompressing more than this takes too long for a fuzzing input; the size is the LZMA header's.
const UInt32 kMaxFuzzedArchiveSize = 1 << 22;

void FeedBodyToSink(const WebStreamHeader& header, const std::vector<UInt8>& file)
{
    const UInt8* body = file.data() + header.headerSize;
    const size_t length = file.size() - header.headerSize;
    if (header.compressed && length >= LzmaStreamSink::kLzmaHeaderSize &&
        UInt32(body[5] | body[6] << 8 | body[7] << 16 | UInt32(body[8]) << 24) > kMaxFuzzedArchiveSize)
        return;
    EngineString error;
    WebStreamSink* sink = CreateWebStreamMemorySink(header, error);
    if (sink == nullptr)
        return;
    sink->SetExpectedCRC(header.unusedCount);
    const size_t firstPiece = length / 2 > 13 ? length / 2 : length;
    sink->Feed(body, firstPiece);
    sink->ReadDirectoryPartially(true);
    sink->Feed(body + firstPiece, length - firstPiece);
    sink->Finish();
    for (const WebArchiveEntry& entry : sink->GetEntries())
    {
        if (entry.start > entry.end || entry.end > sink->GetTotalSize())
            std::abort();
    }
    delete sink;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzerProcess(WriteHeaderSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const UInt8* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    // Copies, so that AddressSanitizer sees any read at or past the end.
    const std::vector<UInt8> whole(data, data + size);
    WebStreamHeader header;
    const int result = WebStream::ParseHeader(header, whole.data(), whole.data() + whole.size());
    if (result < 0 || result > 2)
        std::abort();
    for (size_t prefix = 0; prefix < size && prefix < 512; ++prefix)
    {
        const std::vector<UInt8> part(data, data + prefix);
        WebStreamHeader partial;
        const int partResult = WebStream::ParseHeader(partial, part.data(), part.data() + part.size());
        if (result == WebStream::kHeaderComplete && partResult == WebStream::kNotAWebStream)
            std::abort();
    }
    if (result == WebStream::kHeaderComplete)
        FeedBodyToSink(header, whole);
    return 0;
}
