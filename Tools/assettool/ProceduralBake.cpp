/*
 * Computes a procedural package's textures in two stages: the linker turns the package into linked
 * data with one output per package output, and the engine renders that data into pixels.
 * BakeProceduralOutputs reads the package, runs LinkForBaking, releases the linker, then runs
 * ComputeOutputs. The list of linked identifiers ties the stages together: entry i belongs to
 * package output i and to baked entry i, so the order must hold throughout. The three bake
 * callbacks give the engine its memory and its DXT5 compression.
 */
#include "Tools/assettool/ProceduralBake.h"

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "Platform/ProceduralKit/SubstanceLinkerKit.h"
#include "Runtime/Graphics/DXTCompressor.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Substance/SubstanceLinking.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The versions and platform the player's linking pass and substance system give the kits.
const uint32_t kBakeLinkerVersion = 0x10001;
const uint32_t kBakeLinkerPlatform = 19;
const uint32_t kBakeEngineVersion = 0x10002;

void* AllocateBakeBuffer(size_t size, size_t alignment)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
    // bytes at alignment 16 become 112.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void FreeBakeBuffer(void* buffer)
{
    std::free(buffer);
}

// Adapts the tool's compressor, which takes the sizes first, to the argument order of the engine's
// callback.
void CompressBakeDXT5(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* blocks)
{
    CompressImageDXT(int(width), int(height), rgba, blocks, true, false);
}

// Links the package with one shuffled output per output, in the texture format; the linked outputs'
// identifiers in package order.
bool LinkForBaking(SubstanceLinkerHandle* linker, const std::vector<uint8_t>& bytes, const ProceduralPackage& package,
                   int format, std::vector<uint32_t>& outputs, std::vector<uint8_t>& linked)
{
    if (substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()) != 0)
        return false;
    for (const ProceduralPackageOutput& output : package.outputs)
    {
        const SubstanceLinkerShuffle shuffle =
            MakeOutputShuffle(output.uid, int(output.usage), int(output.usage), false, 0,
                              format == kTexFormatARGB32);
        uint32_t id = 0;
        if (substanceLinkerHandleCreateOutput(linker, &id, KitPixelFormat(format), 0, 2, &shuffle) != 0 ||
            substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, id) != 0)
            return false;
        outputs.push_back(id);
    }
    const void* data = nullptr;
    size_t size = 0;
    if (substanceLinkerHandleLink(linker, &data, &size) != 0)
        return false;
    // Copied out because the caller releases the linker before the linked data is used.
    linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
}

// baked must already have one entry for each identifier; entries are filled in place, and those
// after a failed output keep their defaults.
bool ComputeOutputs(const std::vector<uint8_t>& linked, const std::vector<uint32_t>& outputs, int format,
                    std::vector<BakedProceduralOutput>& baked)
{
    SubstanceContext* context = nullptr;
    if (substanceContextInit(&context, nullptr, kBakeEngineVersion, 0) != 0)
        return false;
    // The casts hide the functions' types from the compiler, so a change to a callback's
    // parameters would still build and only go wrong when the engine calls it.
    substanceContextSetCallback(context, kSubstanceCallbackMalloc, reinterpret_cast<SubstanceCallback>(&AllocateBakeBuffer));
    substanceContextSetCallback(context, kSubstanceCallbackFree, reinterpret_cast<SubstanceCallback>(&FreeBakeBuffer));
    substanceContextSetCallback(context, kSubstanceCallbackCompressDXT5, reinterpret_cast<SubstanceCallback>(&CompressBakeDXT5));
    SubstanceHandle* handle = nullptr;
    // Each step needs the one before; the first to fail stops the chain and skips the reading
    // loop.
    bool computed = substanceHandleInit(&handle, context, linked.data(), linked.size(), nullptr) == 0 &&
                    substanceHandlePushOutputs(handle, kSubstanceOutputsQueue, outputs.data(), uint32_t(outputs.size()),
                                               nullptr) == 0 &&
                    substanceHandleStart(handle, 0) == 0;
    for (size_t i = 0; computed && i < outputs.size(); ++i)
    {
        SubstanceTexture texture;
        if (substanceHandleGetOutputs(handle, 2, outputs[i], 1, &texture) != 0)
        {
            computed = false;
            break;
        }
        BakedProceduralOutput& output = baked[i];
        output.width = texture.level0Width;
        output.height = texture.level0Height;
        output.mipLevels = texture.mipmapCount;
        output.textureFormat = format;
        const UInt8* pixels = static_cast<const UInt8*>(texture.buffer);
        // The length is worked out from size, format and level count, so those fields must be set
        // before the copy.
        output.data.assign(pixels, pixels + CalculateMipMapsSize(output.width, output.height, format, output.mipLevels));
        FreeBakeBuffer(texture.buffer);
    }
    // Runs after failures too; the handle goes before the context it was made from.
    if (handle != nullptr)
    {
        substanceHandleFlush(handle);
        substanceHandleRelease(handle);
    }
    substanceContextRelease(context);
    return computed;
}
} // namespace

bool BakeProceduralOutputs(const std::vector<uint8_t>& bytes, bool raw, std::vector<BakedProceduralOutput>& baked,
                           std::string& error)
{
    ProceduralPackage package;
    if (!ReadProceduralPackage(bytes.data(), bytes.size(), package))
    {
        error = "the package is not one of the procedural kit";
        return false;
    }
    const int format = raw ? kTexFormatARGB32 : kTexFormatDXT5;
    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    std::vector<uint32_t> outputs;
    std::vector<uint8_t> linked;
    const bool linkedAll = substanceLinkerContextInit(&linkerContext, kBakeLinkerVersion, kBakeLinkerPlatform) == 0 &&
                           substanceLinkerHandleInit(&linker, linkerContext) == 0 &&
                           LinkForBaking(linker, bytes, package, format, outputs, linked);
    // Both pointers start null, so after a failed step only what was created is released, the
    // handle first.
    if (linker != nullptr)
        substanceLinkerHandleRelease(linker);
    if (linkerContext != nullptr)
        substanceLinkerContextRelease(linkerContext);
    // Sized before the engine runs, because ComputeOutputs indexes into it. After a failure, baked
    // may be partly filled.
    baked.assign(package.outputs.size(), BakedProceduralOutput());
    if (!linkedAll || !ComputeOutputs(linked, outputs, format, baked))
    {
        error = "the procedural kit did not compute the outputs";
        return false;
    }
    return true;
}
