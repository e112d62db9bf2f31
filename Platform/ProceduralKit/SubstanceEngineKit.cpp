/*
 * Implements the Substance engine's C interface on top of the kit's own packages and generator. A
 * context holds the engine's callbacks; a handle holds one loaded package with its current input
 * values, images and results. The engine sets inputs, pushes output identifiers into a queue, and
 * Start computes them one after another on the calling thread, which may spread rows over worker
 * threads. Finished textures wait in the handle until GetOutputs hands them over, buffer included.
 * Handles keep a plain pointer to their context, so it has to be released after them.
 */
#include "Platform/ProceduralKit/SubstanceEngineKit.h"

#include "Platform/ProceduralKit/ProceduralGeneration.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <new>
#include <thread>

// Callbacks are stored untyped by index; a null entry means the engine did not set it, and each
// use has a fallback or skips the call.
struct SubstanceContext
{
    void* userData = nullptr;
    SubstanceCallback callbacks[kSubstanceCallbackCount] = {};
};

// values and images run parallel to package.inputs, so one input index serves all three.
// queuedOutputs holds identifiers without duplicates, in the order pushed. computed is keyed by
// output identifier and owns its buffers until they are collected.
struct SubstanceHandle
{
    SubstanceContext* context = nullptr;
    ProceduralPackage package;
    std::vector<std::array<float, 4>> values;
    std::vector<ProceduralImage> images;
    std::vector<uint32_t> queuedOutputs;
    size_t hints = 0;
    SubstanceHardResources resources = {};
    std::map<uint32_t, SubstanceTexture> computed;
};

namespace
{
using OutputCompletedCallback = void (*)(SubstanceHandle*, uint32_t, void*);
using RaiseBudgetCallback = void (*)(SubstanceHandle*, uint32_t);
using MallocCallback = void* (*)(size_t, size_t);
using FreeCallback = void (*)(void*);
using InputImageCallback = void (*)(SubstanceHandle*, void*, uint32_t, const SubstanceInputDesc*,
                                    SubstanceTextureInput*);

// The aligned operator new and operator delete must be given the same alignment, so both use this
// constant.
constexpr size_t kBufferAlignment = 16;

// The cast checks nothing: Function has to be the exact signature the engine registered at that
// index.
template <typename Function>
Function CallbackOf(const SubstanceContext* context, uint32_t index)
{
    return reinterpret_cast<Function>(context->callbacks[index]);
}

// Gives null on failure in the fallback case, because of nothrow, so callers test the result
// instead of catching.
void* AllocateBuffer(const SubstanceContext* context, size_t size)
{
    if (MallocCallback allocate = CallbackOf<MallocCallback>(context, kSubstanceCallbackMalloc))
        return allocate(size, kBufferAlignment);
    return ::operator new(size, std::align_val_t(kBufferAlignment), std::nothrow);
}

// A buffer has to go back to the allocator it came from. Each function looks only at its own
// callback, so the engine has to set malloc and free as a pair, before the first output is
// computed.
void FreeBuffer(const SubstanceContext* context, void* buffer)
{
    if (FreeCallback release = CallbackOf<FreeCallback>(context, kSubstanceCallbackFree))
        release(buffer);
    else
        ::operator delete(buffer, std::align_val_t(kBufferAlignment));
}

uint32_t GenerationThreads(const SubstanceHardResources& resources)
{
    uint32_t cores = 0;
    for (uint8_t use : resources.processorUse)
        cores += use == kSubstanceCoreUsed ? 1 : 0;
    // hardware_concurrency may return 0 when it is unknown, hence the inner max, which also keeps
    // the upper bound from falling below the lower one. No used cores gives 1 thread; 6 used cores
    // on a machine with 4 hardware threads give 4.
    return std::clamp(cores, 1u, std::max(std::thread::hardware_concurrency(), 1u));
}

// Components of each value type; 0 for types the kit does not take as values.
uint32_t ValueComponents(uint32_t type)
{
    // Types 0 to 3 are one to four floats, 4 is a single integer, and 8 to 10 are two to four
    // integers: type 9 gives 3.
    if (type <= 3)
        return type + 1;
    if (type == 4)
        return 1;
    if (type >= 8 && type <= 10)
        return type - 6;
    return 0;
}

// Copies level 0 into the handle's own RGBA8 image, so the source buffer is not needed afterwards.
// Rows are taken as tightly packed. On false the image is left as it was.
bool CopyImage(const SubstanceTextureInput& record, ProceduralImage& image)
{
    const SubstanceTexture& texture = record.texture;
    const uint32_t channels = texture.pixelFormat == kSubstancePixelRGBA8 ? 4
                              : texture.pixelFormat == kSubstancePixelRGB8 ? 3
                                                                           : 0;
    if (channels == 0 || texture.buffer == nullptr || texture.level0Width == 0 || texture.level0Height == 0)
        return false;
    image.width = texture.level0Width;
    image.height = texture.level0Height;
    // Filling with 255 gives three-channel sources an opaque alpha: pixel 2 reads source bytes 6
    // to 8, writes bytes 8 to 10, and byte 11 stays 255.
    image.pixels.assign(size_t(image.width) * image.height * 4, 255);
    const uint8_t* source = static_cast<const uint8_t*>(texture.buffer);
    for (size_t pixel = 0; pixel < size_t(image.width) * image.height; ++pixel)
        std::memcpy(&image.pixels[pixel * 4], source + pixel * channels, channels);
    return true;
}

// Image inputs without an image are asked from the engine at the output's size.
void RequestInputImages(SubstanceHandle& handle, uint32_t width, uint32_t height)
{
    InputImageCallback request = CallbackOf<InputImageCallback>(handle.context, kSubstanceCallbackInputImage);
    if (request == nullptr)
        return;
    for (const ProceduralNode& node : handle.package.nodes)
    {
        // node.input was checked when the package was read. A width of 0 marks a missing image, so
        // two nodes that share an input ask for it once, and an image already stored is kept for
        // later outputs.
        if (node.kind != kNodeImageInput || handle.images[node.input].width != 0)
            continue;
        const SubstanceInputDesc desc{handle.package.inputs[node.input].uid,
                                      static_cast<uint32_t>(handle.package.inputs[node.input].internalType)};
        SubstanceTextureInput record = {};
        // The record's sides have 16 bits, so larger values are capped instead of wrapping.
        record.level0Width = static_cast<uint16_t>(std::min(width, 0xFFFFu));
        record.level0Height = static_cast<uint16_t>(std::min(height, 0xFFFFu));
        record.pixelFormat = kSubstancePixelRGBA8;
        record.mipmapCount = 1;
        request(&handle, handle.context->userData, node.input, &desc, &record);
        // The result is ignored on purpose: if the callback supplied nothing usable, the image
        // stays empty, reads as white, and is asked for again with the next output.
        CopyImage(record, handle.images[node.input]);
    }
}

// A budget below what the output needs asks the engine once to raise it; the output is computed either way.
void CheckBudget(SubstanceHandle& handle, size_t bytesNeeded)
{
    const uint32_t budget = handle.resources.memoryBudget;
    // A budget of 0 counts as no limit.
    if (budget == 0 || bytesNeeded <= budget)
        return;
    if (RaiseBudgetCallback raise = CallbackOf<RaiseBudgetCallback>(handle.context, kSubstanceCallbackRaiseMemoryBudget))
        raise(&handle, static_cast<uint32_t>(std::min<size_t>(bytesNeeded, 0xFFFFFFFFu)));
}

// DXT5 only where the linked output asks for it and the engine passed its compressor down.
uint8_t OutputFormat(const SubstanceHandle& handle, uint32_t outputIndex)
{
    // Also used by substanceHandleGetOutputDesc, so the described format follows the same rule as
    // the computed one.
    const bool compressed = handle.package.outputs[outputIndex].pixelFormat == kSubstancePixelDXT5 &&
                            CallbackOf<SubstanceCompressDXT5>(handle.context, kSubstanceCallbackCompressDXT5);
    return compressed ? kSubstancePixelDXT5 : kSubstancePixelRGBA8;
}

// DXT5 stores each 4 x 4 block in 16 bytes, and sides are rounded up to whole blocks, so even a 1
// x 1 level takes one. An 8 x 8 chain has levels of 4, 1, 1 and 1 blocks: 112 bytes.
size_t DXT5ChainSize(uint32_t width, uint32_t height)
{
    size_t size = 0;
    for (uint32_t level = ProceduralMipCount(width, height); level > 0; --level)
    {
        size += size_t((width + 3) / 4) * ((height + 3) / 4) * 16;
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
    }
    return size;
}

// Walks the levels exactly as DXT5ChainSize does, which is what keeps the writes inside the buffer
// sized by it. The two pointers advance differently: a 1 x 1 level moves rgba by 4 bytes but
// blocks by 16.
void CompressChain(SubstanceCompressDXT5 compress, const uint8_t* rgba, uint32_t width, uint32_t height,
                   uint8_t* blocks)
{
    for (uint32_t level = ProceduralMipCount(width, height); level > 0; --level)
    {
        compress(rgba, width, height, blocks);
        rgba += size_t(width) * height * 4;
        blocks += size_t((width + 3) / 4) * ((height + 3) / 4) * 16;
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
    }
}

// Computes one output into a new buffer, files it under its identifier and tells the engine. If
// the allocation fails, it returns before touching computed, so an earlier result of the same
// output survives.
int ComputeOutput(SubstanceHandle& handle, uint32_t outputIndex)
{
    uint32_t width, height;
    ProceduralOutputSize(handle.package, handle.values, outputIndex, width, height);
    const uint8_t format = OutputFormat(handle, outputIndex);
    const size_t rgbaSize = ProceduralChainSize(width, height);
    const size_t size = format == kSubstancePixelDXT5 ? DXT5ChainSize(width, height) : rgbaSize;
    // Measured by the RGBA8 chain for both formats, because a DXT5 output is first generated as
    // RGBA8.
    CheckBudget(handle, rgbaSize);
    // Has to come before generation, which reads handle.images through the pointer set below.
    RequestInputImages(handle, width, height);
    void* buffer = AllocateBuffer(handle.context, size);
    if (buffer == nullptr)
        return kSubstanceOutOfMemory;
    ProceduralGenerationInputs inputs;
    inputs.package = &handle.package;
    inputs.values = &handle.values;
    inputs.images = &handle.images;
    inputs.width = width;
    inputs.height = height;
    inputs.threads = GenerationThreads(handle.resources);
    if (format == kSubstancePixelRGBA8)
        GenerateProceduralOutput(inputs, outputIndex, static_cast<uint8_t*>(buffer));
    else
    {
        // The compressor needs the uncompressed levels as its source, so they live in a temporary
        // chain until the blocks are written.
        std::vector<uint8_t> rgba(rgbaSize);
        GenerateProceduralOutput(inputs, outputIndex, rgba.data());
        CompressChain(CallbackOf<SubstanceCompressDXT5>(handle.context, kSubstanceCallbackCompressDXT5), rgba.data(),
                      width, height, static_cast<uint8_t*>(buffer));
    }

    const uint32_t uid = handle.package.outputs[outputIndex].uid;
    // A result computed earlier but not collected still owns its buffer, which would leak if the
    // entry were simply overwritten.
    auto previous = handle.computed.find(uid);
    if (previous != handle.computed.end())
        FreeBuffer(handle.context, previous->second.buffer);
    // The narrowing casts lose nothing: sides are at most 4096, which means at most 13 levels.
    handle.computed[uid] = SubstanceTexture{buffer,
                                            static_cast<uint16_t>(width),
                                            static_cast<uint16_t>(height),
                                            format,
                                            0,
                                            static_cast<uint8_t>(ProceduralMipCount(width, height)),
                                            0};
    // Called after the texture is stored, so the engine can collect it from inside the callback.
    // The callback gets the output's index, while GetOutputs takes its identifier.
    if (auto completed = CallbackOf<OutputCompletedCallback>(handle.context, kSubstanceCallbackOutputCompleted))
        completed(&handle, outputIndex, handle.context->userData);
    return kSubstanceOk;
}
} // namespace

int substanceContextInit(SubstanceContext** context, void* userData, uint32_t, uint32_t)
{
    if (context == nullptr)
        return kSubstanceInvalidArgument;
    *context = new (std::nothrow) SubstanceContext;
    if (*context == nullptr)
        return kSubstanceOutOfMemory;
    (*context)->userData = userData;
    return kSubstanceOk;
}

int substanceContextSetCallback(SubstanceContext* context, uint32_t index, SubstanceCallback callback)
{
    if (context == nullptr || index >= kSubstanceCallbackCount)
        return kSubstanceInvalidArgument;
    context->callbacks[index] = callback;
    return kSubstanceOk;
}

int substanceContextRelease(SubstanceContext* context)
{
    delete context;
    return kSubstanceOk;
}

// The package is parsed into the handle's own storage, so data may be freed after the call. Once
// the arguments are accepted, *handle is null on every failure.
int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size, void*)
{
    if (handle == nullptr || context == nullptr || data == nullptr)
        return kSubstanceInvalidArgument;
    *handle = nullptr;
    SubstanceHandle* created = new (std::nothrow) SubstanceHandle;
    if (created == nullptr)
        return kSubstanceOutOfMemory;
    if (!ReadProceduralPackage(data, size, created->package))
    {
        delete created;
        return kSubstanceInvalidData;
    }
    created->context = context;
    // Each input starts from the package's default value; images start empty.
    for (const ProceduralPackageInput& input : created->package.inputs)
        created->values.push_back({input.value[0], input.value[1], input.value[2], input.value[3]});
    created->images.resize(created->package.inputs.size());
    *handle = created;
    return kSubstanceOk;
}

int substanceHandleRelease(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    // Only results not yet collected are freed here; collected buffers belong to the engine.
    for (auto& entry : handle->computed)
        FreeBuffer(handle->context, entry.second.buffer);
    delete handle;
    return kSubstanceOk;
}

int substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc)
{
    if (handle == nullptr || desc == nullptr)
        return kSubstanceInvalidArgument;
    if (index >= handle->package.inputs.size())
        return kSubstanceNotFound;
    const ProceduralPackageInput& input = handle->package.inputs[index];
    *desc = SubstanceInputDesc{input.uid, static_cast<uint32_t>(input.internalType)};
    return kSubstanceOk;
}

// Sizes come from the current input values, so the description can change after an input such as
// "$outputsize" is set.
int substanceHandleGetOutputDesc(SubstanceHandle* handle, uint32_t index, SubstanceOutputDesc* desc)
{
    if (handle == nullptr || desc == nullptr)
        return kSubstanceInvalidArgument;
    if (index >= handle->package.outputs.size())
        return kSubstanceNotFound;
    uint32_t width, height;
    ProceduralOutputSize(handle->package, handle->values, index, width, height);
    *desc = SubstanceOutputDesc{handle->package.outputs[index].uid, width, height, OutputFormat(*handle, index),
                                ProceduralMipCount(width, height)};
    return kSubstanceOk;
}

// Stores a value for the next Start; nothing is queued or recomputed, and finished results stay as
// they are. The type must equal the internal type that substanceHandleGetInputDesc reports.
int substanceHandleSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                            const void* value, void*)
{
    if (handle == nullptr || index >= handle->package.inputs.size() ||
        static_cast<uint32_t>(handle->package.inputs[index].internalType) != type)
        return kSubstanceInvalidArgument;
    // A hint announces a coming change, so it is only counted and value may be null.
    if (flags & kSubstanceInputHint)
    {
        ++handle->hints;
        return kSubstanceOk;
    }
    if (value == nullptr)
        return kSubstanceInvalidArgument;
    // Type 5 is an image and goes to images; the other accepted types go to values.
    if (type == 5)
        return CopyImage(*static_cast<const SubstanceTextureInput*>(value), handle->images[index])
                   ? kSubstanceOk
                   : kSubstanceInvalidArgument;
    const uint32_t components = ValueComponents(type);
    if (components == 0)
        return kSubstanceInvalidArgument;
    std::array<float, 4>& stored = handle->values[index];
    // Components beyond the type's count keep what they held.
    for (uint32_t c = 0; c < components; ++c)
    {
        if (type <= 3)
            std::memcpy(&stored[c], static_cast<const float*>(value) + c, 4);
        else
        {
            int32_t integer;
            std::memcpy(&integer, static_cast<const int32_t*>(value) + c, 4);
            // Integers are kept as floats, which are exact up to 16777216 in magnitude; larger
            // ones may be rounded.
            stored[c] = static_cast<float>(integer);
        }
    }
    return kSubstanceOk;
}

int substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* outputIds, uint32_t count,
                               void*)
{
    if (handle == nullptr || (outputIds == nullptr && count != 0))
        return kSubstanceInvalidArgument;
    if (flags != kSubstanceOutputsQueue && flags != kSubstanceOutputsHint)
        return kSubstanceInvalidArgument;
    // All identifiers are checked before anything is queued, so one unknown identifier leaves the
    // queue and the hint count unchanged.
    for (uint32_t i = 0; i < count; ++i)
        if (FindProceduralOutput(handle->package, outputIds[i]) == kProceduralNone)
            return kSubstanceNotFound;
    if (flags == kSubstanceOutputsHint)
    {
        handle->hints += count;
        return kSubstanceOk;
    }
    // Skips identifiers already waiting: pushing 7 and 9 onto a queue of 7 gives 7, 9.
    for (uint32_t i = 0; i < count; ++i)
        if (std::find(handle->queuedOutputs.begin(), handle->queuedOutputs.end(), outputIds[i]) ==
            handle->queuedOutputs.end())
            handle->queuedOutputs.push_back(outputIds[i]);
    return kSubstanceOk;
}

int substanceHandleSetHardResources(SubstanceHandle* handle, uint32_t, const SubstanceHardResources* resources,
                                    uint32_t, uint32_t)
{
    if (handle == nullptr || resources == nullptr)
        return kSubstanceInvalidArgument;
    // Copied, so the caller's struct may go away; the next computed output uses the new limits.
    handle->resources = *resources;
    return kSubstanceOk;
}

int substanceHandleStart(SubstanceHandle* handle, uint32_t)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    std::vector<uint32_t> queued;
    // The queue is emptied before any callback runs, so outputs pushed from a callback wait for
    // the next Start and do not disturb this loop.
    queued.swap(handle->queuedOutputs);
    // The lookup succeeds because only known identifiers are queued and the package does not
    // change. The first failure ends the run: results already computed stay available, and the
    // remaining identifiers are dropped and must be pushed again.
    for (uint32_t uid : queued)
        if (int status = ComputeOutput(*handle, FindProceduralOutput(handle->package, uid)))
            return status;
    return kSubstanceOk;
}

int substanceHandleFlush(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    // Drops pending work only; input values, images and finished results are kept.
    handle->queuedOutputs.clear();
    handle->hints = 0;
    return kSubstanceOk;
}

int substanceHandleGetOutputs(SubstanceHandle* handle, uint32_t, uint32_t outputId, uint32_t count,
                              SubstanceTexture* destination)
{
    if (handle == nullptr || destination == nullptr || count != 1)
        return kSubstanceInvalidArgument;
    auto found = handle->computed.find(outputId);
    if (found == handle->computed.end())
        return kSubstanceNotFound;
    *destination = found->second;
    // Erasing the entry without freeing hands the buffer to the caller, who must release it to the
    // matching allocator. A second call gives not found until the output is computed again.
    handle->computed.erase(found);
    return kSubstanceOk;
}

size_t substanceHandleHintCount(const SubstanceHandle* handle) { return handle == nullptr ? 0 : handle->hints; }
