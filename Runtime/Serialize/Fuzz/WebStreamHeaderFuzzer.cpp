// libFuzzer target for the streamed web file header probe: arbitrary bytes, given whole and as every
// growing prefix a download would hand over, must end in one of the three answers, never in a crash, a
// read past the bytes or a huge allocation; a prefix never answers "not a web stream" when the whole
// input parses.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a few valid headers
// into that folder (a seed corpus).

#include "Runtime/Serialize/Tests/WebStreamTestSupport.h"
#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <cstdio>
#include <string>

namespace
{
void WriteHeaderSeed(const std::string& folder, const char* name, const WebStreamHeaderLayout& layout)
{
    const std::vector<UInt8> bytes = BuildWebStreamHeader(layout);
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void WriteHeaderSeeds(const std::string& folder)
{
    WebStreamHeaderLayout raw;
    WriteHeaderSeed(folder, "raw-v3", raw);
    WebStreamHeaderLayout web;
    web.signature = "ZeltaWeb";
    web.formatVersion = 1;
    web.levels = {{1, 2}, {3, 4}};
    WriteHeaderSeed(folder, "web-v1", web);
    WebStreamHeaderLayout v2;
    v2.formatVersion = 2;
    v2.padding = 16;
    WriteHeaderSeed(folder, "raw-v2-padded", v2);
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
    return 0;
}
