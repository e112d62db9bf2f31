// The on-disk output cache of a material with loading behaviour 4, in the download cache: a folder named
// after the material's hash holding one file per output and the entry's "__info" list. The material's
// first generation pass reads every output from there, or computes them and writes them there; either
// way the material then generates as behaviour 1. Runs on the substance worker.
#include "Runtime/Substance/ProceduralOutputCache.h"
#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <ctime>

namespace
{
// The base UID is also what the cached set holds. The same string serves as file name and as entry
// in the info list, so UID 12 is listed as 12.cache.
EngineString CacheFileName(const ProceduralTexture& texture)
{
    return Format("%u.cache", texture.GetSubstanceBaseTextureUID());
}

// Removes every occurrence of the name; a name that is not in the list changes nothing.
void ForgetName(std::vector<EngineString>& names, const EngineString& name)
{
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

// The bytes of every level the head describes in the upload format; 0 when the head cannot describe an
// output (no size, more levels than the chain has).
UInt32 ExpectedDataSize(int uploadFormat, const SubstanceTexture& head)
{
    if (head.level0Width == 0 || head.level0Height == 0)
        return 0;
    const int fullChain = CalculateMipMapCount(head.level0Width, head.level0Height, 1);
    // A mip count of 0 stands for the full chain: a 4 x 4 RGBA32 output then has levels of 64, 16
    // and 4 bytes, 84 in all.
    const int mipCount = head.mipmapCount == 0 ? fullChain : head.mipmapCount;
    if (mipCount > fullChain)
        return 0;
    return UInt32(CalculateMipMapsSize(head.level0Width, head.level0Height, uploadFormat, mipCount));
}

// Reads the output's file into record (data under kMemSubstance); false leaves record without data.
bool ReadOutputFile(const EngineString& path, const ProceduralTexture& texture, SubstanceTexture& record)
{
    UInt8 head[kOutputCacheHeadSize];
    UInt32 size = 0;
    // The head is checked against the texture's format and the file's length before anything is
    // allocated, so a damaged size field cannot decide how much memory is requested.
    if (!ReadFromFile(path.c_str(), head, 0, kOutputCacheHeadSize) ||
        !ParseOutputCacheHead(head, texture.GetUploadFormat(), GetFileLength(path.c_str()), record, size))
        return false;
    // Running out of memory returns null here and counts as a cache miss, so the output is
    // computed instead.
    void* data = malloc_internal(size, 16, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (data == nullptr)
        return false;
    if (!ReadFromFile(path.c_str(), data, kOutputCacheHeadSize, size))
    {
        ENGINE_FREE(kMemSubstance, data);
        return false;
    }
    // Set only after the whole read succeeded. From here on the allocation travels with the record
    // into the caller's outputs.
    record.buffer = data;
    return true;
}

// True means a usable file is in place, whether kept or newly written. On false the caller deletes
// whatever is at the path, which also covers a partly written file.
bool WriteOutputFile(const EngineString& path, const ProceduralTexture& texture, const SubstanceTexture& record)
{
    // An output already showing generated or baked data keeps the file it was read from.
    if (IsFileCreated(path.c_str()) && (texture.GetState() == ProceduralTexture::kStateBaked ||
                                        texture.GetState() == ProceduralTexture::kStateGenerated))
        return true;
    const UInt32 size = ExpectedDataSize(texture.GetUploadFormat(), record);
    DownloadCache* cache = GetCachingManager().GetCurrentCache();
    // Making room is the last condition, so the download cache is not asked to free space for a
    // record that cannot be written anyway.
    if (record.buffer == nullptr || size == 0 || cache == nullptr || !cache->MakeRoom(SInt64(size) + kOutputCacheHeadSize))
        return false;
    // Has to match ParseOutputCacheHead byte for byte: width at 4, height at 6, size at 12, lowest
    // byte first, so a width of 512 is stored as 0, 2. The first four bytes and byte 11 are not
    // read back.
    const UInt8 head[kOutputCacheHeadSize] = {0,
                                        0,
                                        0,
                                        0,
                                        UInt8(record.level0Width),
                                        UInt8(record.level0Width >> 8),
                                        UInt8(record.level0Height),
                                        UInt8(record.level0Height >> 8),
                                        record.pixelFormat,
                                        record.channelsOrder,
                                        record.mipmapCount,
                                        0,
                                        UInt8(size),
                                        UInt8(size >> 8),
                                        UInt8(size >> 16),
                                        UInt8(size >> 24)};
    File file;
    if (!file.Open(path.c_str(), kWritePermission))
        return false;
    const bool written = file.Write(head, kOutputCacheHeadSize) && file.Write(record.buffer, size);
    file.Close();
    return written;
}
} // namespace

bool ParseOutputCacheHead(const UInt8* head, int uploadFormat, UInt64 fileLength, SubstanceTexture& record,
                          UInt32& size)
{
    // Clearing the record first leaves its buffer null, which ReadOutputFile relies on when it
    // fails later.
    record = {};
    record.level0Width = UInt16(head[4] | head[5] << 8);
    record.level0Height = UInt16(head[6] | head[7] << 8);
    record.pixelFormat = head[8];
    record.channelsOrder = head[9];
    record.mipmapCount = head[10];
    size = UInt32(head[12]) | UInt32(head[13]) << 8 | UInt32(head[14]) << 16 | UInt32(head[15]) << 24;
    // The zero test is needed because ExpectedDataSize returns 0 for an unusable head, which a
    // stored size of 0 would otherwise match. The exact length rejects files that were cut short
    // or have extra bytes.
    return size != 0 && size == ExpectedDataSize(uploadFormat, record) && fileLength == kOutputCacheHeadSize + size;
}

// The name is the hash bytes in decimal without padding or separators: 10, 0, 255 gives 100255.
// Reading and writing both use it, so a change here makes existing entries unreachable.
EngineString ProceduralMaterial::GetCacheFolder() const
{
    EngineString name;
    for (UInt8 byte : m_Hash.bytes)
        name += Format("%u", unsigned(byte));
    return GetCachingManager().GetCachePath(name, true);
}

// Returns true only when every output came from the cache. After a partial read the outputs that
// were found stay in outputs and cached, and false lets Generate compute the rest.
bool ProceduralMaterial::ReadOutputCache(SubstanceOutputs& outputs, std::set<UInt32>& cached)
{
    if (m_LoadingBehavior != kCache)
        return false;
    const EngineString folder = GetCacheFolder();
    SInt64 time;
    std::vector<EngineString> names;
    if (folder.empty() || !ReadEntryInfo(folder.c_str(), time, names) || names.empty())
        return false;
    bool complete = true;
    for (ProceduralTexture* texture : m_TexturePointers)
    {
        if (texture == nullptr)
            continue;
        const EngineString name = CacheFileName(*texture);
        const EngineString path = JoinPath(folder, name);
        SubstanceTexture record;
        if (ReadOutputFile(path, *texture, record))
        {
            outputs[texture] = record;
            cached.insert(texture->GetSubstanceBaseTextureUID());
            continue;
        }
        complete = false;
        // An unreadable file is removed together with its name, so the info list does not name an
        // output that has to be written anew.
        DeleteFileOrDirectory(path.c_str());
        ForgetName(names, name);
    }
    if (names.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return false;
    }
    // One time value goes into both the info file and the cache's index, so the two agree on when
    // the entry was last used.
    const SInt64 now = SInt64(std::time(nullptr));
    WriteEntryInfo(folder.c_str(), names, now);
    if (DownloadCache* cache = GetCachingManager().GetCurrentCache())
        cache->UpdateIndexTime(folder, now);
    // Only a complete read ends the caching behaviour here. After a partial one it stays, because
    // WriteOutputCache returns at once for any other behaviour and the computed outputs would not
    // be saved.
    if (complete)
        m_LoadingBehavior = kGenerate;
    return complete;
}

void ProceduralMaterial::WriteOutputCache(const SubstanceOutputs& outputs, const std::set<UInt32>& cached)
{
    if (m_LoadingBehavior != kCache)
        return;
    // Changed before anything can fail, so writing is attempted once; later generations neither
    // read nor write the cache.
    m_LoadingBehavior = kGenerate;
    const EngineString folder = GetCacheFolder();
    if (folder.empty())
        return;
    SInt64 time;
    std::vector<EngineString> names;
    // The existing list is the starting point because outputs read from the cache are skipped
    // below and their names must survive. Without a readable list it starts empty.
    if (!ReadEntryInfo(folder.c_str(), time, names))
        names.clear();
    for (const auto& [texture, record] : outputs)
    {
        if (cached.count(texture->GetSubstanceBaseTextureUID()) != 0)
            continue;
        const EngineString name = CacheFileName(*texture);
        const EngineString path = JoinPath(folder, name);
        if (!WriteOutputFile(path, *texture, record))
        {
            DeleteFileOrDirectory(path.c_str());
            ForgetName(names, name);
        }
        else if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    // With no file left to list, the folder is removed instead of keeping an entry without
    // outputs.
    if (names.empty())
        DeleteFileOrDirectory(folder.c_str());
    else
        WriteEntryInfoNow(folder.c_str(), names);
}
