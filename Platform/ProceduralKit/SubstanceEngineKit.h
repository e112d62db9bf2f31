#pragma once

// The procedural engine kit: contexts with the engine's callbacks, and handles over linked data that
// take input values and output requests and compute real pixels when started. Every operation returns
// 0 on success and a non-zero status otherwise. Outputs carry their full mip chain, in RGBA8, or in DXT5
// when the linked output asks for it and the engine passed its compressor down (RGBA8 otherwise).

#include <cstddef>
#include <cstdint>

struct SubstanceContext;
struct SubstanceHandle;

enum SubstanceStatus
{
    kSubstanceOk = 0,
    kSubstanceInvalidArgument = 1,
    kSubstanceInvalidData = 2,
    kSubstanceNotFound = 3,
    kSubstanceOutOfMemory = 4
};

// Callback slots of substanceContextSetCallback.
enum SubstanceCallbackIndex
{
    kSubstanceCallbackOutputCompleted = 2,   // void (SubstanceHandle*, uint32_t outputIndex, void* userData)
    kSubstanceCallbackRaiseMemoryBudget = 3, // void (SubstanceHandle*, uint32_t bytesNeeded)
    kSubstanceCallbackMalloc = 5,            // void* (size_t size, size_t alignment)
    kSubstanceCallbackFree = 6,              // void (void*)
    kSubstanceCallbackInputImage = 9,        // void (SubstanceHandle*, void* userData, uint32_t inputIndex,
                                             //       const SubstanceInputDesc*, SubstanceTextureInput*)
    kSubstanceCallbackMessage = 10,          // void (SubstanceHandle*, uint32_t, uint32_t, const char*)
    kSubstanceCallbackCompressDXT5 = 12,     // SubstanceCompressDXT5: the engine's compressor
    kSubstanceCallbackCount = 16
};
using SubstanceCallback = void (*)();
// Compresses one RGBA8 level (top row first) into DXT5 blocks of 16 bytes, 4 x 4 pixels each.
using SubstanceCompressDXT5 = void (*)(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* blocks);

// Pixel formats of records and requests.
enum SubstancePixelFormat : uint8_t
{
    kSubstancePixelRGBA8 = 0,
    kSubstancePixelRGB8 = 8,
    kSubstancePixelDXT5 = 17
};

// Flags of set input and push outputs.
constexpr uint32_t kSubstanceInputHint = 0x800;
constexpr uint32_t kSubstanceOutputsQueue = 0x2;
constexpr uint32_t kSubstanceOutputsHint = 0x802;

// One computed output: its chain of levels, largest first.
struct SubstanceTexture
{
    void* buffer;
    uint16_t level0Width;
    uint16_t level0Height;
    uint8_t pixelFormat;
    uint8_t channelsOrder;
    uint8_t mipmapCount;
    uint8_t reserved;
};

// The image the kit asks for an image input, and the record the engine fills.
struct SubstanceTextureInput
{
    SubstanceTexture texture;
    uint16_t level0Width;
    uint16_t level0Height;
    uint8_t pixelFormat;
    uint8_t mipmapCount;
    uint16_t reserved;
};
static_assert(sizeof(SubstanceTextureInput) == 24, "the engine copies the request as 24 bytes");

struct SubstanceInputDesc
{
    uint32_t inputId;
    uint32_t inputType;
};

struct SubstanceOutputDesc
{
    uint32_t outputId;
    uint32_t level0Width;
    uint32_t level0Height;
    uint32_t pixelFormat;
    uint32_t mipmapCount;
};

// Which processor cores generation may use (9 use, 1 do not) and the memory budget in bytes
// (0: no limit).
struct SubstanceHardResources
{
    uint32_t reserved0;
    uint8_t processorUse[32];
    uint8_t reserved1[32];
    uint32_t memoryBudget;
    uint8_t reserved2[16];
};
static_assert(sizeof(SubstanceHardResources) == 88, "the engine builds an 88-byte record");
constexpr uint8_t kSubstanceCoreUsed = 9;

int substanceContextInit(SubstanceContext** context, void* userData, uint32_t version, uint32_t reserved);
int substanceContextSetCallback(SubstanceContext* context, uint32_t index, SubstanceCallback callback);
int substanceContextRelease(SubstanceContext* context);

// Reads the linked data (a copy is kept; the caller's bytes may go). The size is not checked against
// anything else: data of the wrong format fails.
int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size,
                        void* reserved);
int substanceHandleRelease(SubstanceHandle* handle);
int substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc);
int substanceHandleGetOutputDesc(SubstanceHandle* handle, uint32_t index, SubstanceOutputDesc* desc);
// Values: floats for types 0 to 3, 32-bit integers for 4 and 8 to 10, a SubstanceTextureInput for 5
// (RGBA8 or RGB8 pixels, copied). With kSubstanceInputHint the value is null and only recorded.
int substanceHandleSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                            const void* value, void* reserved);
int substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* outputIds, uint32_t count,
                               void* reserved);
int substanceHandleSetHardResources(SubstanceHandle* handle, uint32_t reserved0,
                                    const SubstanceHardResources* resources, uint32_t reserved1, uint32_t reserved2);
// Computes every queued output and reports each through the output-completed callback on this thread
// before returning.
int substanceHandleStart(SubstanceHandle* handle, uint32_t flags);
// Ends the pass: forgets queued outputs and recorded hints.
int substanceHandleFlush(SubstanceHandle* handle);
// Moves a computed output into the destination; its buffer then belongs to the caller (allocated
// through the malloc callback when one is set).
int substanceHandleGetOutputs(SubstanceHandle* handle, uint32_t flags, uint32_t outputId, uint32_t count,
                              SubstanceTexture* destination);

// What the handle recorded as hints in the current pass (the generator computes no differently for them).
size_t substanceHandleHintCount(const SubstanceHandle* handle);
