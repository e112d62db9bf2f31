#pragma once

// The procedural linker kit: packages pushed into one handle are merged (identifiers that clash are
// renamed and reported through the identifier callback), new outputs are built from channels of
// existing ones, special inputs can be fixed to constants, and linking writes linked data holding only
// the selected outputs. Linked data is a package in the kit's own form, read by substanceHandleInit.
// Every operation returns 0 on success.

#include <cstddef>
#include <cstdint>

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;

// Callback slot 4: void (void* ignored, uint32_t kind, uint32_t oldId, uint32_t newId); kind 1 input, 0 output.
constexpr uint32_t kSubstanceLinkerCallbackIdentifierChanged = 4;
using SubstanceLinkerCallback = void (*)(void*, uint32_t, uint32_t, uint32_t);
constexpr uint32_t kSubstanceLinkerOutputKind = 0;
constexpr uint32_t kSubstanceLinkerInputKind = 1;

// Modes of substanceLinkerHandleSelectOutputs.
constexpr uint32_t kSubstanceLinkerSelectOne = 1;
constexpr uint32_t kSubstanceLinkerUnselectAll = 2;

// A new output's four channels (in output order), each taken from a channel (0 red .. 3 alpha) of an
// existing output; with levels set, a channel value v becomes a + (b - a) * v.
struct SubstanceLinkerShuffle
{
    struct Channel
    {
        uint32_t outputId;
        uint32_t channel;
        float a;
        float b;
    } channels[4];
    uint32_t levels;
};
static_assert(sizeof(SubstanceLinkerShuffle) == 68, "the engine hands a 68-byte record");

int substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t platform);
int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t index,
                                      SubstanceLinkerCallback callback);
int substanceLinkerContextRelease(SubstanceLinkerContext* context);

int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
// Fails for bytes that are not a package of the kit's form; the handle is then unchanged.
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* package, size_t size);
// The pixel format is the output's in the linked data (see SubstancePixelFormat).
int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* handle, uint32_t* outputId, uint32_t pixelFormat,
                                      uint32_t reserved, uint32_t kind, const SubstanceLinkerShuffle* shuffle);
// Fixes a numeric input ("$outputsize", "$randomseed", ...) to the given integers: linked data no longer
// lists it as an input.
int substanceLinkerHandleSetConstantValue(SubstanceLinkerHandle* handle, uint32_t inputId, const int32_t value[4]);
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t outputId);
// The data stays owned by the handle until the next link or its release.
int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size);
