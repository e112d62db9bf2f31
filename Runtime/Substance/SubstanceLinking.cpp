// The linking pass: every material's package joins one linker, one shuffled output is declared per
// texture in the channel order and pixel format the texture uploads, the outputs are selected and
// linked, and one kit handle over the result is shared by every material of the pass.
#include "Runtime/Substance/SubstanceLinking.h"

#include "Platform/ProceduralKit/SubstanceLinkerKit.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <string>

namespace
{
const UInt32 kLinkerVersion = 0x10001;
const UInt32 kLinkerPlatform = 19;

// The material whose package the linker is working on; read by the identifier callback on the same thread.
ProceduralMaterial* gLinkingMaterial = nullptr;

// The linker calls this when it gives an identifier a new value. The old value is compared with
// identifiers the callback never changes, the kit's for inputs and the high word for textures. The
// new one goes into linkerIdentifier or the low word, which AddToLink resets for each pass.
void OnLinkerIdentifierChanged(void*, UInt32 kind, UInt32 oldId, UInt32 newId)
{
    if (gLinkingMaterial == nullptr)
        return;
    if (kind == kSubstanceLinkerInputKind)
    {
        for (SubstanceInput& input : gLinkingMaterial->GetInputs())
            if (input.internalIdentifier == oldId)
                input.linkerIdentifier = newId;
    }
    else if (kind == kSubstanceLinkerOutputKind)
    {
        for (ProceduralTexture* texture : gLinkingMaterial->GetTextures())
            if (texture != nullptr && texture->GetSubstanceBaseTextureUID() == oldId)
                texture->SetSubstanceLinkedTextureUID(newId);
    }
}

// A linker context and handle released together.
struct Linker
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* handle = nullptr;

    bool Init()
    {
        // The chain stops at the first failure, and the destructor releases whatever was created
        // by then, the handle before the context it was made from.
        return substanceLinkerContextInit(&context, kLinkerVersion, kLinkerPlatform) == 0 &&
               substanceLinkerContextSetCallback(context, kSubstanceLinkerCallbackIdentifierChanged,
                                                 &OnLinkerIdentifierChanged) == 0 &&
               substanceLinkerHandleInit(&handle, context) == 0;
    }
    ~Linker()
    {
        if (handle != nullptr)
            substanceLinkerHandleRelease(handle);
        if (context != nullptr)
            substanceLinkerContextRelease(context);
    }
};


void MarkBroken(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->AddFlag(ProceduralMaterial::kFlagBroken);
}

// Links the material's package alone to learn the kit's identifier of each input.
bool LearnInputIdentifiers(ProceduralMaterial& material, SubstanceArchive& archive)
{
    // A private linker keeps this package apart from the shared link, so the stored internalIndex
    // of an input can be used as its position in the resulting handle. That handle is built over
    // data the linker returned and is released while the linker is still alive.
    Linker linker;
    const void* data = nullptr;
    size_t size = 0;
    if (!linker.Init() ||
        substanceLinkerHandlePushAssemblyMemory(linker.handle, archive.GetPackageData(), archive.GetPackageSize()) != 0 ||
        substanceLinkerHandleLink(linker.handle, &data, &size) != 0)
        return false;
    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, GetSubstanceSystem()->GetContext(), data, size, nullptr) != kSubstanceOk)
        return false;
    for (SubstanceInput& input : material.GetInputs())
    {
        SubstanceInputDesc description;
        if (substanceHandleGetInputDesc(handle, input.internalIndex, &description) == kSubstanceOk)
            input.internalIdentifier = description.inputId;
    }
    substanceHandleRelease(handle);
    return true;
}

// The position at which the handle describes the identifier, or kSubstanceNoIndex.
UInt32 FindInputPosition(SubstanceHandle* handle, UInt32 identifier)
{
    SubstanceInputDesc description;
    // The scan ends when the kit refuses an index. Position 0 is a valid result, so callers must
    // compare with kSubstanceNoIndex.
    for (UInt32 index = 0; substanceHandleGetInputDesc(handle, index, &description) == kSubstanceOk; ++index)
        if (description.inputId == identifier)
            return index;
    return kSubstanceNoIndex;
}
} // namespace

// Three upload formats have a kit value of their own; the rest give 0, so an unlisted format is
// not reported as an error.
UInt32 KitPixelFormat(int uploadFormat)
{
    switch (uploadFormat)
    {
        case 12: return 17;
        case 33: return 7;
        case 34: return 11;
        default: return 0;
    }
}

// Collects the sources of red, green, blue and alpha first and puts them in upload order at the
// end. In the default case with source 10 and alpha output 20, written as output/channel, RGBA
// order gives 10/0, 10/1, 10/2, 20/0 and ARGB order gives 20/0, 10/0, 10/1, 10/2.
SubstanceLinkerShuffle MakeOutputShuffle(UInt32 source, int usageMode, int type, bool hasAlphaOutput,
                                         UInt32 alphaOutput, bool argb)
{
    SubstanceLinkerShuffle::Channel red{source, 0, 0, 0}, green{source, 1, 0, 0}, blue{source, 2, 0, 0},
        alpha{source, 3, 0, 0};
    UInt32 levels = 0;
    switch (usageMode)
    {
        case 4:
            red = {source, 0, 0.0f, 1.0f};
            green = {source, 1, 1.0f, 0.0f};
            blue = {source, 2, 0.0f, 1.0f};
            alpha = {source, 3, 0.0f, 1.0f};
            levels = 1;
            break;
        case 3:
            // The source's green goes into the three colour channels and its red into alpha, so in
            // ARGB order the channels read are 0, 1, 1, 1.
            red = green = blue = {source, 1, 1.0f, 0.0f};
            alpha = {source, 0, 0.0f, 1.0f};
            levels = 1;
            break;
        default:
            // Type 5 takes alpha from channel 0 of the source instead of 3; an alpha output, when
            // given, overrides either with its own channel 0.
            alpha.channel = type == 5 ? 0 : 3;
            if (hasAlphaOutput)
                alpha = {alphaOutput, 0, 0, 0};
            break;
    }
    SubstanceLinkerShuffle shuffle;
    shuffle.channels[0] = argb ? alpha : red;
    shuffle.channels[1] = argb ? red : green;
    shuffle.channels[2] = argb ? green : blue;
    shuffle.channels[3] = argb ? blue : alpha;
    shuffle.levels = levels;
    return shuffle;
}

bool ShuffleOutputs(SubstanceLinkerHandle* handle, ProceduralMaterial& material)
{
    std::vector<ProceduralTexture*>& textures = material.GetTextures();
    for (ProceduralTexture* texture : textures)
    {
        const UInt32 source = texture->GetSubstanceLinkedTextureUID();
        // The linked identifier is overwritten below with that of the new output, so the one it
        // was made from is kept here first.
        texture->SetSourceOutputUID(source);
        ProceduralTexture* alphaTexture = nullptr;
        const int usage = texture->GetUsageMode();
        // Usages 3 and 4 fill alpha from the texture's own source, so no sibling is looked for. If
        // several siblings have the wanted type, the last in the list is taken.
        if (usage != 3 && usage != 4 && texture->GetAlphaSource() != 0)
            for (ProceduralTexture* sibling : textures)
                if (sibling->GetType() == texture->GetAlphaSource())
                    alphaTexture = sibling;
        const SubstanceLinkerShuffle shuffle = MakeOutputShuffle(
            source, usage, texture->GetType(), alphaTexture != nullptr,
            alphaTexture != nullptr ? alphaTexture->GetSubstanceLinkedTextureUID() : 0,
            texture->GetUploadFormat() == kTexFormatARGB32);
        UInt32 outputId = 0;
        if (substanceLinkerHandleCreateOutput(handle, &outputId, KitPixelFormat(texture->GetUploadFormat()), 0, 2,
                                              &shuffle) != 0)
            return false;
        texture->SetSubstanceLinkedTextureUID(outputId);
        // A change of an input that alters the alpha's source regenerates this texture too.
        if (alphaTexture != nullptr)
            for (SubstanceInput& input : material.GetInputs())
                if (input.alteredTexturesUID.count(alphaTexture->GetSubstanceBaseTextureUID()) != 0)
                    input.alteredTexturesUID.insert(texture->GetSubstanceBaseTextureUID());
    }
    return true;
}

namespace
{
// Steps 2 of the pass for one material: false when it broke.
bool AddToLink(Linker& linker, ProceduralMaterial& material)
{
    // Set before the first linker call, because the identifier callback writes into this material.
    // PackSubstances clears it after the last material.
    gLinkingMaterial = &material;
    // A texture destroyed since the material resolved them leaves it broken, as a missing one does.
    for (ProceduralTexture* texture : material.GetTextures())
        if (texture == nullptr)
            return false;
    // An earlier pass left the identifiers of its shuffled outputs in the low words. They go back
    // to the package's identifiers before the push, so that renames reported by the callback are
    // applied on top.
    for (ProceduralTexture* texture : material.GetTextures())
        texture->SetSubstanceLinkedTextureUID(texture->GetSubstanceBaseTextureUID());
    std::vector<SubstanceInput>& inputs = material.GetInputs();
    SubstanceArchive* archive = material.GetSubstanceArchive();
    // Identifiers are learnt for all inputs together, so the first one stands for the rest; 0
    // means not learnt yet.
    if (!inputs.empty() && inputs.front().internalIdentifier == 0 && !LearnInputIdentifiers(material, *archive))
    {
        ErrorString("Failed to initialize substance linker");
        return false;
    }
    // Has to follow the learning step, which fills internalIdentifier, and precede the push, whose
    // renames it would otherwise overwrite.
    for (SubstanceInput& input : inputs)
        input.linkerIdentifier = input.internalIdentifier;
    if (!archive->IsPushed())
    {
        if (substanceLinkerHandlePushAssemblyMemory(linker.handle, archive->GetPackageData(),
                                                    archive->GetPackageSize()) != 0)
        {
            ErrorString("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
            return false;
        }
        // Set after success, so that another material sharing the archive skips the push and uses
        // the package already in the link.
        archive->SetPushed(true);
    }
    if (!ShuffleOutputs(linker.handle, material))
    {
        ErrorString("Failed to pack substance (ShuffleOutputs)");
        return false;
    }
    if (material.HasFlag(ProceduralMaterial::kFlagFixedSpecialInputs))
    {
        for (SubstanceInput& input : inputs)
        {
            if (!IsFixedSpecialInput(input))
                continue;
            // The conversion drops the fraction: 10.7 becomes 10. Four values are passed whatever
            // number of them the input uses.
            const SInt32 value[4] = {SInt32(input.value.scalar[0]), SInt32(input.value.scalar[1]),
                                     SInt32(input.value.scalar[2]), SInt32(input.value.scalar[3])};
            if (substanceLinkerHandleSetConstantValue(linker.handle, input.linkerIdentifier, value) != 0)
                break;
        }
    }
    return true;
}

// The linked data the record keeps: the archive's stored copy for a lone flag-0x80 material, else a
// private copy. Null (materials broken) on failure; size receives what the handle init is given.
UInt8* KeepLinkedData(Linker& linker, std::vector<ProceduralMaterial*>& linked, size_t& size)
{
    // Several materials are linked into one block that belongs to no single archive, so the stored
    // copy is used or made for a lone material.
    ProceduralMaterial* keeper =
        linked.size() == 1 && linked[0]->HasFlag(ProceduralMaterial::kFlagKeepLinkedData) ? linked[0] : nullptr;
    if (keeper != nullptr && keeper->GetSubstanceArchive()->HasLinkedData())
    {
        // The archive records no size for its stored copy, so 0 is passed on to
        // substanceHandleInit, and no link is made.
        size = 0;
        return const_cast<UInt8*>(keeper->GetSubstanceArchive()->GetLinkedData());
    }
    const void* data = nullptr;
    if (substanceLinkerHandleLink(linker.handle, &data, &size) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleLink)");
        return nullptr;
    }
    if (keeper != nullptr)
    {
        if (keeper->GetSubstanceArchive()->SaveLinkedData(data, size))
            return const_cast<UInt8*>(keeper->GetSubstanceArchive()->GetLinkedData());
        WarningString(std::string("Failed to save SBSBIN data for material ") + keeper->GetName());
    }
    // The linked bytes come from the linker, which is released when PackSubstances returns, while
    // the record stays with the materials; hence a copy.
    UInt8* copy = static_cast<UInt8*>(
        malloc_internal(size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (copy == nullptr)
    {
        ErrorString("Could not allocate memory for Substance linked data");
        return nullptr;
    }
    std::memcpy(copy, data, size);
    return copy;
}
} // namespace

void PackSubstances(std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    Linker linker;
    if (!linker.Init())
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(materials);
        return;
    }
    std::vector<ProceduralMaterial*> linked;
    for (ProceduralMaterial* material : materials)
    {
        if (material->IsBroken())
            continue;
        if (AddToLink(linker, *material))
            linked.push_back(material);
        else
            material->AddFlag(ProceduralMaterial::kFlagBroken);
    }
    // The steps from here on serve all materials together; with null here the callback changes
    // none of them.
    gLinkingMaterial = nullptr;
    if (!linked.empty())
    {
        // Everything is deselected first, so that the link is made for the shuffled outputs
        // selected below and not for the packages' own outputs they read from.
        if (substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceLinkerUnselectAll, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            MarkBroken(linked);
            linked.clear();
        }
        // Walking backwards keeps erase from disturbing materials still to be visited: with three
        // entries and a failure at 1, entry 2 moves to 1 but was handled already.
        for (size_t i = linked.size(); i-- > 0;)
        {
            for (ProceduralTexture* texture : linked[i]->GetTextures())
            {
                if (substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceLinkerSelectOne,
                                                       texture->GetSubstanceLinkedTextureUID()) != 0)
                {
                    ErrorString("Failed to pack substance (Substance_Linker_Select_Select)");
                    linked[i]->AddFlag(ProceduralMaterial::kFlagBroken);
                    linked.erase(linked.begin() + ptrdiff_t(i));
                    break;
                }
            }
        }
    }
    // Goes through materials, not linked, so that archives of broken materials are reset too; a
    // flag left set would make the next pass skip their push. It precedes the returns below for
    // the same reason.
    for (ProceduralMaterial* material : materials)
        if (material->GetSubstanceArchive() != nullptr)
            material->GetSubstanceArchive()->SetPushed(false);
    if (linked.empty())
        return;
    size_t size = 0;
    UInt8* linkedData = KeepLinkedData(linker, linked, size);
    if (linkedData == nullptr)
    {
        MarkBroken(linked);
        return;
    }
    // The archive's stored copy is never freed with the record.
    SubstanceArchive* firstArchive = linked.front()->GetSubstanceArchive();
    const UInt8* archiveCopy = firstArchive->HasLinkedData() ? firstArchive->GetLinkedData() : nullptr;
    SubstanceData* data = ENGINE_NEW(SubstanceData, kMemSubstance)();
    data->linkedData = linkedData;
    if (substanceHandleInit(&data->handle, GetSubstanceSystem()->GetContext(), linkedData, size, nullptr) != kSubstanceOk)
    {
        ErrorString("Failed to pack substances (substanceHandleInit)");
        MarkBroken(linked);
        DestroySubstanceData(data, archiveCopy);
        return;
    }
    for (ProceduralMaterial* material : linked)
    {
        bool missing = false;
        for (SubstanceInput& input : material->GetInputs())
        {
            // Replaces the earlier position with the one in the shared handle, searched by the
            // identifier the input has in the linker after any rename.
            input.internalIndex = FindInputPosition(data->handle, input.linkerIdentifier);
            // Fixed inputs were turned into constants, so they may be absent from the handle and
            // keep kSubstanceNoIndex without breaking the material.
            const bool fixed = material->HasFlag(ProceduralMaterial::kFlagFixedSpecialInputs) && IsFixedSpecialInput(input);
            if (input.internalIndex == kSubstanceNoIndex && !fixed)
                missing = true;
        }
        if (missing)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
            material->AddFlag(ProceduralMaterial::kFlagBroken);
            continue;
        }
        material->SetSubstanceData(data);
        ++data->referenceCount;
    }
    // The count is 0 when every linked material lacked an input: none of them holds the record, so
    // it is destroyed here.
    if (data->referenceCount == 0)
        DestroySubstanceData(data, archiveCopy);
}
