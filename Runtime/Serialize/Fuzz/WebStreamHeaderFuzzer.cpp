// libFuzzer target for streamed web files: arbitrary bytes, given whole and as every growing prefix a
// download would hand over, must end in one of the header probe's three answers, never in a crash, a
// read past the bytes or a huge allocation; a prefix never answers "not a web stream" when the whole
// input parses. A file whose header parses has its body fed, in two pieces, to the in-memory sink a
// stream would make for it (the LZMA decoder or the stored copy, the directory, the CRC), which must end
// with the archive read or with an error; and to the cache sink of a cached download, where an input
// that ends in an error (or short of its archive's size, as a cut download) must leave neither an entry
// nor a temporary folder in the download cache.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a few valid headers
// and two whole files, one stored and one compressed, and the compressed one cut short, into that folder
// (a seed corpus).

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/CacheFolders.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/WebCacheSinks.h"
#include "Runtime/Serialize/Tests/WebArchiveTestSupport.h"
#include "Runtime/Serialize/WebMemorySinks.h"
#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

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
    const std::vector<UInt8> compressed =
        BuildWebStreamFile(CompressLzmaAlone(archive), UInt32(archive.size()), true);
    WriteFileSeed(folder, "lzma-archive", compressed);
    // A download cut short: the cache must not keep it.
    WriteFileSeed(folder, "lzma-archive-cut",
                  std::vector<UInt8>(compressed.begin(), compressed.begin() + compressed.size() / 2));
}

// Decompressing more than this takes too long for a fuzzing input; the size is the LZMA header's.
const UInt32 kMaxFuzzedArchiveSize = 1 << 22;

bool IsTooLargeToFuzz(const WebStreamHeader& header, const UInt8* body, size_t length)
{
    return header.compressed && length >= LzmaStreamSink::kLzmaHeaderSize &&
           UInt32(body[5] | body[6] << 8 | body[7] << 16 | UInt32(body[8]) << 24) > kMaxFuzzedArchiveSize;
}

void FeedBodyToSink(const WebStreamHeader& header, const std::vector<UInt8>& file)
{
    const UInt8* body = file.data() + header.headerSize;
    const size_t length = file.size() - header.headerSize;
    if (IsTooLargeToFuzz(header, body, length))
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

const char kFuzzedCacheURL[] = "http://127.0.0.1/fuzzed.zelta3d";

std::string& FuzzedCacheHome()
{
    static std::string home = "/tmp/WebStreamHeaderFuzzer-cache-" + std::to_string(getpid());
    return home;
}

// The download cache the cache sinks write into: a fresh one of this process's own, deleted at exit.
void OpenFuzzedCache()
{
    const std::string& home = FuzzedCacheHome();
    DeleteFileOrDirectory(home.c_str());
    MakeCacheFolders(home.c_str());
    std::atexit([] { DeleteFileOrDirectory(FuzzedCacheHome().c_str()); });
    setenv("XDG_CACHE_HOME", home.c_str(), 1);
    GetCachingManager().Initialize("Fuzz");
    while (GetCachingManager().GetCurrentCache() != nullptr &&
           !GetCachingManager().GetCurrentCache()->IsReady())
        Thread::Sleep(0.001);
}

size_t CountCacheTempFolders()
{
    FilePathSet folders;
    ListDirectoryContents(JoinPath(GetCachingManager().GetCacheRoot(), "Temp").c_str(), folders);
    return folders.size();
}

// As a cached download's stream feeds it: in two pieces, then finished. A stream whose body stops short
// of the archive's size fails ("Bad file length."), as one that set an error.
void FeedBodyToCacheSink(const WebStreamHeader& header, const std::vector<UInt8>& file)
{
    const UInt8* body = file.data() + header.headerSize;
    const size_t length = file.size() - header.headerSize;
    if (IsTooLargeToFuzz(header, body, length))
        return;
    WebStreamSink* sink = CreateWebStreamCacheSink(header, kFuzzedCacheURL, 1);
    if (sink == nullptr)
        return;
    const size_t firstPiece = length / 2 > 13 ? length / 2 : length;
    sink->Feed(body, firstPiece);
    sink->Feed(body + firstPiece, length - firstPiece);
    const bool failed = !sink->GetError().empty() || sink->GetProcessedSize() != sink->GetTotalSize();
    sink->Finish();
    if (CountCacheTempFolders() != 0)
        std::abort();
    delete sink;
    if (!GetCachingManager().IsVersionCached(kFuzzedCacheURL, 1))
        return;
    if (failed)
        std::abort();
    GetCachingManager().GetCurrentCache()->CleanCache(); // the next input starts without the entry
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteHeaderSeeds);
    OpenFuzzedCache();
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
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
    {
        FeedBodyToSink(header, whole);
        FeedBodyToCacheSink(header, whole);
    }
    return 0;
}

const FuzzTargetRegistration s_Registration("WebStreamHeaderFuzzer", InitializeTarget, TestOneInput);
} // namespace
