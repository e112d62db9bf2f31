// One generation pass of a linked material on the substance worker: the budget, the changed inputs
// pushed to the kit, the outputs that must be recomputed, and the computation. The kit hands each output
// back through the system's output-completed callback.
#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
// FillImagePixels' channel mask: colour and alpha.
const int kColorAndAlpha = 3;

} // namespace

// Returns false only when no output needed computing. A broken material, a complete cache read and
// a started computation all return true, and a failed start is only logged.
bool ProceduralMaterial::Generate(SubstanceOutputs& outputs)
{
    // outputs is the current request's: the cache reads into it, the output-completed callback adds to it.
    if (IsBroken())
        return true;
    SubstanceSystem* system = GetSubstanceSystem();
    system->SwitchBudgetToCurrent();
    // Base UIDs of the outputs already read from the disk cache. After a partial read the set is
    // partly filled: SelectOutputs leaves those outputs out of the computation and
    // WriteOutputCache does not write them again.
    std::set<UInt32> cached;
    if (ReadOutputCache(outputs, cached))
        return true;
    bool started = false;
    std::set<UInt32> changed;
    // The order of the four calls matters. The value pass reads the changed and push-next flags
    // and leaves them set, and the hint pass reads them again and clears them. Hints first would
    // leave the value pass with nothing to push and no altered outputs to queue.
    PushInputs(started, false, changed);
    SelectOutputs(started, false, changed, cached);
    PushInputs(started, true, changed);
    SelectOutputs(started, true, changed, cached);
    SubstanceHandle* handle = GetSubstanceHandle();
    if (!started)
    {
        substanceHandleFlush(handle);
        return false;
    }
    if (substanceHandleStart(handle, 0) != kSubstanceOk)
        ErrorStringObject("Failed to start substance computation", GetInstanceID());
    substanceHandleFlush(handle);
    // Comes after the computation because outputs holds the new records only once the callback has
    // added them.
    WriteOutputCache(outputs, cached);
    return true;
}

// Returns false only when the kit refuses the value. An image position out of range or an
// unsupported type logs its own message and returns true, so PushInputs does not log a second one.
// imageInputPosition counts image inputs only and indexes m_TextureInputs.
bool ProceduralMaterial::PushInputValue(SubstanceInput& input, size_t imageInputPosition)
{
    SubstanceHandle* handle = GetSubstanceHandle();
    const int type = input.internalType;
    // The range test relies on the float types being consecutive in the kit's enumeration. The
    // single integer type is compared separately below because it is not part of the Integer2 to
    // Integer4 range.
    if (type >= kSubstanceFloat && type <= kSubstanceFloat4)
        return substanceHandleSetInput(handle, 0, input.internalIndex, UInt32(type), input.value.scalar, nullptr) ==
               kSubstanceOk;
    if (type == kSubstanceInteger || (type >= kSubstanceInteger2 && type <= kSubstanceInteger4))
    {
        // Values are stored as floats whatever the input's type, so integers are converted into a
        // separate array before the kit reads them through the untyped pointer. Passing the
        // scalars directly would hand over float bit patterns.
        const SInt32 values[4] = {SInt32(input.value.scalar[0]), SInt32(input.value.scalar[1]),
                                  SInt32(input.value.scalar[2]), SInt32(input.value.scalar[3])};
        return substanceHandleSetInput(handle, 0, input.internalIndex, UInt32(type), values, nullptr) == kSubstanceOk;
    }
    if (type == kSubstanceImage)
    {
        if (imageInputPosition >= m_TextureInputs.size())
        {
            ErrorString("failed to apply substance input image");
            return true;
        }
        // The kit gets the address of the stored record, the same one ApplyTextureInput fills with
        // size, format and pixels when the texture is requested.
        return substanceHandleSetInput(handle, 0, input.internalIndex, UInt32(type),
                                       m_TextureInputs[imageInputPosition]->kitRecord.get(), nullptr) == kSubstanceOk;
    }
    ErrorString("unsupported substance input type");
    return true;
}

// Runs twice per generation. With hint false it sends the values of changed inputs and collects in
// changed the base UIDs of the outputs they alter. With hint true it names the inputs likely to
// change again, sets started and clears the flags.
void ProceduralMaterial::PushInputs(bool& started, bool hint, std::set<UInt32>& changed)
{
    // Flag words change only under the inputs mutex, as the scripts' cache-flag operations change them too.
    Mutex::AutoLock inputsLock(GetInputsMutex());
    size_t imagePosition = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        // The position is taken and advanced before any continue, so an image input that is
        // skipped still counts and later ones keep their matching entry in m_TextureInputs.
        const size_t position = imagePosition;
        if (input.internalType == kSubstanceImage)
            ++imagePosition;
        // Special inputs that were linked in as constants are not pushed. ApplyInputValue lifts
        // this flag and links again when a script changes one of them.
        if (HasFlag(kFlagFixedSpecialInputs) && IsFixedSpecialInput(input))
            continue;
        if (hint)
        {
            // Inputs marked cached are hinted even when their value did not change. That alone
            // does not cause a computation, since SelectOutputs resets started when no output is
            // selected.
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputCached)) != 0 &&
                (input.flags & kSubstanceInputNeverHint) == 0)
            {
                if (substanceHandleSetInput(GetSubstanceHandle(), kSubstanceInputHint, input.internalIndex,
                                            UInt32(input.internalType), nullptr, nullptr) != kSubstanceOk)
                    ErrorString("Failed to apply substance input as hint");
                else
                {
                    started = true;
                    // Cleared only once the kit has accepted the hint. After a failure the flag
                    // stays, and the next generation pushes the value again.
                    input.flags &= ~kSubstanceInputChanged;
                }
            }
            // Push-next works for one generation: the value pass has sent the input because of
            // this flag, and here it asks for a start without needing a hint.
            if ((input.flags & kSubstanceInputPushNext) != 0)
            {
                started = true;
                input.flags &= ~kSubstanceInputPushNext;
            }
            continue;
        }
        if ((input.flags & (kSubstanceInputChanged | kSubstanceInputPushNext)) == 0)
            continue;
        if (!PushInputValue(input, position))
            ErrorString("Failed to apply substance input");
        // Done even when the push failed, so the altered outputs are still selected.
        changed.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Selects the outputs that are in changed but not in cached, first to be queued, then as hints. An
// empty selection clears changed, so when the first pass finds nothing the second finds nothing
// either and started ends up false, whatever the inputs set in between.
void ProceduralMaterial::SelectOutputs(bool& started, bool hint, std::set<UInt32>& changed,
                                       const std::set<UInt32>& cached)
{
    if (!hint)
    {
        for (ProceduralTexture* texture : m_TexturePointers)
        {
            // A width of 0 means nothing has been uploaded for the texture yet, so it is computed
            // even if no input changed. No input sets started in that case, hence the assignment
            // here.
            if (texture != nullptr && texture->GetUploadParameters().width == 0)
            {
                changed.insert(texture->GetSubstanceBaseTextureUID());
                started = true;
            }
        }
    }
    SubstanceSystem* system = GetSubstanceSystem();
    // Both passes rebuild the map, and as the hint pass leaves changed alone they map the same
    // textures. Inputs and the disk cache identify an output by its base UID, while the kit is
    // given the linked UID, so the selection uses one and the map the other.
    system->ClearOutputTextureMap();
    std::vector<UInt32> outputs;
    for (ProceduralTexture* texture : m_TexturePointers)
    {
        if (texture == nullptr || changed.count(texture->GetSubstanceBaseTextureUID()) == 0 ||
            cached.count(texture->GetSubstanceBaseTextureUID()) != 0)
            continue;
        system->MapOutputTexture(texture->GetSubstanceLinkedTextureUID(), texture);
        outputs.push_back(texture->GetSubstanceLinkedTextureUID());
    }
    if (outputs.empty())
    {
        changed.clear();
        started = false;
        return;
    }
    if (substanceHandlePushOutputs(GetSubstanceHandle(), hint ? kSubstanceOutputsHint : kSubstanceOutputsQueue,
                                   outputs.data(), UInt32(outputs.size()), nullptr) != kSubstanceOk)
        ErrorString("Failed to apply substance texture outputs");
}

// Fills the stored record of an image input with pixels in the size and format the kit requests.
// Only the record is written; the request itself is just read.
void ProceduralMaterial::ApplyTextureInput(UInt32 inputIndex, SubstanceTextureInput& request)
{
    // Ends as the number of image inputs before the match. With the types float, image, image, a
    // request for the third input gives position 1.
    size_t position = 0;
    bool found = false;
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.internalIndex == inputIndex)
        {
            found = true;
            break;
        }
        if (input.internalType == kSubstanceImage)
            ++position;
    }
    if (!found)
    {
        ErrorString("Failed to push Substance texture input");
        return;
    }
    // Engine formats the kit's requested formats map to; 16-bit conversions are written after the fill.
    struct FormatMapping
    {
        UInt8 kitFormat;
        int format;
        int channels16; // 0: no 16-bit conversion
    };
    static const FormatMapping kMappings[] = {{0, kTexFormatRGBA32, 0},  {8, kTexFormatRGB24, 0},
                                              {16, kTexFormatRGBA32, 4}, {24, kTexFormatRGB24, 3},
                                              {1, kTexFormatDXT1, 0},    {9, kTexFormatDXT3, 0},
                                              {17, kTexFormatDXT5, 0},   {12, kTexFormatAlpha8, 0}};
    const FormatMapping* mapping = nullptr;
    // A format that is not in the table leaves mapping null, and the request is rejected before
    // any stored state is touched.
    for (const FormatMapping& candidate : kMappings)
        if (candidate.kitFormat == request.pixelFormat)
            mapping = &candidate;
    if (mapping == nullptr)
    {
        ErrorString("Failed to push Substance texture input : unsupported format");
        return;
    }
    if (position >= m_TextureInputs.size())
    {
        ErrorString("Failed to push Substance texture input : unexpected error");
        return;
    }
    SubstanceTextureInputRecord& record = *m_TextureInputs[position];
    SubstanceTextureInput& stored = *record.kitRecord;
    const int width = request.level0Width;
    const int height = request.level0Height;
    // Buffers are set up again only when size or format differs from the last request. Otherwise
    // the existing memory is kept and just its pixels are refreshed.
    if (stored.level0Width != request.level0Width || stored.level0Height != request.level0Height ||
        stored.pixelFormat != request.pixelFormat)
    {
        // The assignment also copies the request's own texture description, so each field the kit
        // reads is set again below, the buffer pointer included.
        stored = request;
        stored.texture.level0Width = request.level0Width;
        stored.texture.level0Height = request.level0Height;
        stored.texture.pixelFormat = request.pixelFormat;
        stored.texture.mipmapCount = request.mipmapCount;
        stored.texture.channelsOrder = 0;
        record.image.SetImage(width, height, mapping->format, true);
        if (record.buffer16 != nullptr)
            ENGINE_FREE(kMemSubstance, record.buffer16);
        record.buffer16 = nullptr;
        if (mapping->channels16 != 0)
        {
            // Two bytes per component: 256 x 256 with 4 channels takes 524288 bytes. The size_t
            // cast comes first so that the product is not computed in int.
            record.buffer16 = static_cast<UInt16*>(malloc_internal(size_t(width) * height * mapping->channels16 * 2, 16,
                                                                   kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory,
                                                                   __FILE__, __LINE__));
            if (record.buffer16 == nullptr)
            {
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
            stored.texture.buffer = record.buffer16;
        }
        else
            stored.texture.buffer = record.image.GetImageData();
    }
    if (record.source == nullptr)
        FillImagePixels(record.image, 0xFFFFFFFFu, kColorAndAlpha);
    else if (record.source->ExtractImage(&record.image, 0))
        FlipImageRows(record.image);
    else
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", GetInstanceID());
        ErrorStringObject(record.source->GetRawImageData() == nullptr
                              ? "ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport"
                              : "ProceduralMaterial: Texture input is compressed in undecompressable format, you "
                                "should switch it to RAW, then reimport the material",
                          record.source->GetInstanceID());
        FillImagePixels(record.image, 0xFFFF0000u, kColorAndAlpha);
    }
    // Multiplying by 257 spreads the 8-bit range over the full 16-bit range: 0 stays 0, 128
    // becomes 32896 and 255 becomes 65535. The loop reads the image as tightly packed rows with
    // channels16 bytes per pixel.
    if (record.buffer16 != nullptr)
    {
        const size_t count = size_t(width) * height * mapping->channels16;
        const UInt8* pixels = record.image.GetImageData();
        for (size_t i = 0; i < count; ++i)
            record.buffer16[i] = UInt16(pixels[i] * 257);
    }
}
