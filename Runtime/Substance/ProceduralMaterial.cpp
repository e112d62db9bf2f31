/*
 * Implements the life of a procedural material: loading its fields, resolving its references,
 * asking for textures to be computed, cloning, and giving up its linked data. Serialized handles
 * become raw pointers in ResolveReferences, which must run again whenever the handles are
 * replaced, as CloneTextures and Clone do. Nothing is computed here: linking and generation are
 * queued on the SubstanceSystem, and where no system exists those requests are skipped. Linked
 * data is reference counted and can be shared between materials, while input flags record which
 * values still have to be pushed to the kit.
 */
#include "Runtime/Substance/ProceduralMaterial.h"

#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CLASS(ProceduralMaterial)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(ProceduralMaterial)

SubstanceTextureInputRecord::SubstanceTextureInputRecord() : kitRecord(std::make_unique<SubstanceTextureInput>())
{
    std::memset(kitRecord.get(), 0, sizeof(SubstanceTextureInput));
}

SubstanceTextureInputRecord::~SubstanceTextureInputRecord()
{
    // The 16-bit buffer is the one raw allocation the record owns; the other members free
    // themselves.
    if (buffer16 != nullptr)
        ENGINE_FREE(kMemSubstance, buffer16);
}

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_BatchNumber = system->GetLoadingBatch();
}

ProceduralMaterial::~ProceduralMaterial()
{
    // The system is told first, while the material's handle and linked data still exist.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyMaterialDestroyed(this);
    ReleaseSubstanceData();
    // Textures that outlive the material must not reach it through their pointer; looked up by ID, since
    // a texture destroyed first leaves a stale pointer here.
    for (const PPtr<ProceduralTexture>& handle : m_Textures)
    {
        Object* object = Object::IDToPointer(handle.GetInstanceID());
        // The owner check matters for clones: a clone that still shares its source's textures is
        // not their owner, so destroying it must leave them attached to the source.
        if (object != nullptr && object->IsDerivedFrom(ClassID(ProceduralTexture)) &&
            static_cast<ProceduralTexture*>(object)->GetProceduralMaterial() == this)
            static_cast<ProceduralTexture*>(object)->DetachMaterial();
    }
}

// One function serves reading and writing, so a field added for one direction is added for both.
template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Files of version 2 or older stored one size for both sides.
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        int maximumSize = m_Width;
        transfer.Transfer(maximumSize, "m_MaximumSize");
        m_Width = m_Height = maximumSize;
    }
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Flags, "m_Flags");
    if (transfer.IsReading())
    {
        // Old files carry the load-time generation in bit 0x1; m_LoadingBehavior, when stored, wins.
        m_LoadingBehavior = int(m_Flags & kFlagLoadTimeGenerated);
        // Flags read as 0x1005 give behaviour 1 (kGenerate) and leave 0x1004; with the bit clear
        // the behaviour starts as 0 (kDoNothing).
        m_Flags &= ~kFlagLoadTimeGenerated;
    }
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

// ---------------------------------------------------------------------------------------------------
// References and awaking

namespace
{
// The object of an instance ID when it derives from the class: on the loading thread through the
// thread-safe lookup, else as a handle dereference (which may read it).
Object* ResolveReference(int instanceID, int classID, bool threaded)
{
    Object* object = threaded ? InstanceIDToObjectThreadSafe(instanceID) : PPtr<Object>::FromInstanceID(instanceID).Get();
    // An object of another class counts as missing, which is what makes the callers' static_cast
    // valid.
    return object != nullptr && object->IsDerivedFrom(classID) ? object : nullptr;
}
} // namespace

// Turns the stored handles into the raw pointers used afterwards, clearing handles that do not
// resolve. It can run repeatedly on one material. A failure sets kFlagBroken and returns early, so
// later references stay unresolved; a later successful run does not clear the flag.
void ProceduralMaterial::ResolveReferences(bool threaded)
{
    if (m_Textures.empty())
    {
        AddFlag(kFlagBroken);
        return;
    }
    m_SubstanceArchive =
        static_cast<SubstanceArchive*>(ResolveReference(m_SubstancePackage.GetInstanceID(), ClassID(SubstanceArchive), threaded));
    if (m_SubstanceArchive == nullptr)
        m_SubstancePackage = PPtr<SubstanceArchive>();
    // Only kBakeAndDiscard can do without a package; with any other behaviour a missing one breaks
    // the material.
    if (m_SubstanceArchive == nullptr && m_LoadingBehavior != kBakeAndDiscard)
    {
        AddFlag(kFlagBroken);
        return;
    }
    // Counts image inputs only, so for inputs of type float, image, integer, image the two images
    // use records 0 and 1. Records from an earlier run are reused and just get a new source.
    size_t imagePosition = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kSubstanceImage)
            continue;
        if (m_TextureInputs.size() <= imagePosition)
            m_TextureInputs.push_back(std::make_unique<SubstanceTextureInputRecord>());
        Texture2D* texture =
            static_cast<Texture2D*>(ResolveReference(input.value.texture.GetInstanceID(), ClassID(Texture2D), threaded));
        if (texture == nullptr)
            input.value.texture = PPtr<Texture2D>();
        // A missing image leaves a null source but, unlike a missing output texture, does not
        // break the material.
        m_TextureInputs[imagePosition]->source = texture;
        ++imagePosition;
    }
    m_TexturePointers.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = static_cast<ProceduralTexture*>(
            ResolveReference(m_Textures[i].GetInstanceID(), ClassID(ProceduralTexture), threaded));
        m_TexturePointers[i] = texture;
        if (texture == nullptr)
        {
            m_Textures[i] = PPtr<ProceduralTexture>();
            AddFlag(kFlagBroken);
            return;
        }
        // The first material to resolve a texture becomes its owner. A clone sharing textures
        // therefore does not take them from its source.
        if (texture->GetProceduralMaterial() == nullptr)
            texture->SetProceduralMaterial(this);
    }
}

// Runs on the loading thread, hence the thread-safe lookup. The two baked behaviours skip linking
// at this point.
void ProceduralMaterial::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    ResolveReferences(true);
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && m_LoadingBehavior != kBakeAndKeep && m_LoadingBehavior != kBakeAndDiscard)
        system->QueueLinking(this);
}

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SubstanceSystem* system = GetSubstanceSystem();
    // With the bit set, AwakeFromLoadThreaded has already resolved the references and queued any
    // linking, so only the registration remains.
    if ((mode & kLoadedOnAThreadBit) == 0)
    {
        ResolveReferences(false);
        if (system != nullptr)
            system->QueueGeneration(this);
    }
    if (system != nullptr)
        system->RegisterMaterial(this);
}

// ---------------------------------------------------------------------------------------------------
// Rebuilds and clones

void ProceduralMaterial::RebuildTextures()
{
    // First rebuild of a clone: it needs textures and linked data of its own, so CloneTextures
    // queues linking instead of the generation below.
    if (HasFlag(kFlagCloneTextures))
    {
        CloneTextures();
        return;
    }
    // Applies only while playing; outside play mode a kBakeAndDiscard material is still queued.
    if (IsWorldPlaying() && m_LoadingBehavior == kBakeAndDiscard)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueGeneration(this);
}

bool ProceduralMaterial::RebuildTexturesImmediately()
{
    RebuildTextures();
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForMaterial(this);
    return false;
}

// Gives a clone its own textures in place of those shared with its source. The flag is cleared
// first, so this is tried once; a kBakeAndDiscard clone in play mode returns early and keeps
// sharing.
void ProceduralMaterial::CloneTextures()
{
    ClearFlag(kFlagCloneTextures);
    if (IsWorldPlaying() && m_LoadingBehavior == kBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& handle : m_Textures)
    {
        ProceduralTexture* texture = handle;
        if (texture != nullptr)
            handle = texture->Clone(this);
    }
    // Marks every input so that its value is pushed again, not just those changed since the clone
    // was made.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputPushNext;
    // The pointers still lead to the shared textures until they are resolved again from the new
    // handles.
    ResolveReferences(false);
    // Only linking is queued below, so a kDoNothing material needs this flag to ask for the
    // generation that should follow.
    if (m_LoadingBehavior == kDoNothing)
        AddFlag(kFlagGenerateAfterLink);
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueLinking(this);
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone = Object::Produce<ProceduralMaterial>();
    clone->Reset();
    // The clone awakes while still empty, so the package, textures and inputs are copied
    // afterwards and resolved explicitly at the end.
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_Textures = m_Textures;
    clone->m_Inputs = m_Inputs;
    clone->m_LoadingBehavior = m_LoadingBehavior;
    // Source flags 0x24 become 0x8C: 0x20 goes, because it describes the source's link, and 0x08
    // and 0x80 are added. Plain assignment also replaces a kFlagBroken set by awaking without
    // textures.
    clone->m_Flags = (m_Flags & ~kFlagFixedSpecialInputs) | kFlagCloneTextures | kFlagKeepLinkedData;
    clone->ResolveReferences(false);
    return clone;
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // With a rate of 42 and a last time of 1.0, a call at 1.03 is ignored and one at 1.05 passes
    // the 1.042 limit. The negated comparison also rejects a NaN time.
    const bool wentBack = time < m_LastAnimationTime;
    if (!wentBack && !(time > m_LastAnimationTime + float(m_AnimationUpdateRate) / 1000.0f))
        return;
    m_LastAnimationTime = time;
    // The new time must be stored before the rebuild is queued, so that the generation sees it.
    SetProceduralVector("$time", Vector4f(time, 0, 0, 0));
    RebuildTextures();
}

void ReloadAllProceduralMaterials()
{
    SubstanceSystem* system = GetSubstanceSystem();
    std::vector<SInt32> instanceIDs;
    Object::FindAllDerivedObjects(ClassID(ProceduralMaterial), &instanceIDs);
    // Adds the materials known to the persistent manager. The same ID may come from both searches,
    // so the list is sorted and stripped of duplicates to handle each material once.
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->FindInstanceIDsOfClass(ClassID(ProceduralMaterial), instanceIDs);
    std::sort(instanceIDs.begin(), instanceIDs.end());
    instanceIDs.erase(std::unique(instanceIDs.begin(), instanceIDs.end()), instanceIDs.end());
    if (instanceIDs.empty() || system == nullptr)
        return;
    // Waits for work already queued before the textures' upload parameters are reset.
    system->WaitForBatch(nullptr);
    for (SInt32 instanceID : instanceIDs)
    {
        ProceduralMaterial* material = static_cast<ProceduralMaterial*>(FindOrReadObject(instanceID));
        if (material == nullptr)
            continue;
        // Entries can be null, because ResolveReferences stops at the first texture it cannot
        // find.
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr)
                texture->ResetUploadParameters();
        if (material->GetLoadingBehavior() != ProceduralMaterial::kBakeAndDiscard)
            material->RebuildTextures();
        else
            for (ProceduralTexture* texture : material->GetTextures())
                if (texture != nullptr)
                    texture->ReloadToGfxDevice();
    }
    // The guard lives until the function returns, so it covers the wait for the rebuilds queued
    // above.
    ScopedProcessorUsage allCores(*system, 3);
    system->WaitForBatch(nullptr);
}

// Returns the first texture whose name matches exactly, or null. It goes through the handles, not
// the resolved pointers.
ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const std::string& name)
{
    for (const PPtr<ProceduralTexture>& handle : m_Textures)
    {
        ProceduralTexture* texture = handle;
        if (texture != nullptr && name == texture->GetName())
            return texture;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Linked data

void ProceduralMaterial::SetSubstancePackage(SubstanceArchive* archive)
{
    // Handle and pointer change together, so no new resolve is needed. Existing linked data stays,
    // and no linking is queued.
    m_SubstancePackage = archive;
    m_SubstanceArchive = archive;
}

void ProceduralMaterial::SetSize(int widthLog2, int heightLog2)
{
    // Both sides are exponents: 9 and 8 stand for 512 x 256. The values are only stored.
    m_Width = widthLog2;
    m_Height = heightLog2;
}

// The result points into m_Inputs, so it is invalid once that vector is replaced or resized. Null
// means no input has the name.
SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

SubstanceHandle* ProceduralMaterial::GetSubstanceHandle() const
{
    return m_SubstanceData != nullptr ? m_SubstanceData->handle : nullptr;
}

// The cache levels live in the linked data, so materials sharing it share them too. Without linked
// data, reading gives 4 and setting does nothing.
int ProceduralMaterial::GetGenerationCacheLevel() const
{
    return m_SubstanceData != nullptr ? m_SubstanceData->generationCacheLevel : 4;
}

void ProceduralMaterial::SetGenerationCacheLevel(int level)
{
    if (m_SubstanceData != nullptr)
        m_SubstanceData->generationCacheLevel = level;
}

int ProceduralMaterial::GetCacheSizeLevel() const
{
    return m_SubstanceData != nullptr ? m_SubstanceData->cacheSizeLevel : 4;
}

void DestroySubstanceData(SubstanceData* data, const UInt8* archiveCopy)
{
    // The handle goes first, since it was created over the linked bytes freed next.
    substanceHandleRelease(data->handle);
    if (data->linkedData != archiveCopy)
        ENGINE_FREE(kMemSubstance, data->linkedData);
    ENGINE_DELETE(data, kMemSubstance);
}

void ProceduralMaterial::ReleaseSubstanceData()
{
    if (m_SubstanceData != nullptr)
    {
        // The last holder destroys the data; with a count of 2, the first release only lowers it
        // to 1.
        if (m_SubstanceData->referenceCount == 1)
        {
            const bool keepsArchiveCopy = HasFlag(kFlagKeepLinkedData) && m_SubstanceArchive != nullptr;
            // Passing the archive's copy lets DestroySubstanceData recognise bytes the archive
            // owns and leave them; null means the linked data is freed.
            DestroySubstanceData(m_SubstanceData, keepsArchiveCopy ? m_SubstanceArchive->GetLinkedData() : nullptr);
        }
        else
            --m_SubstanceData->referenceCount;
    }
    m_SubstanceData = nullptr;
    // A handle made later knows none of the current values, so every input is marked to be pushed.
    // The lock keeps the worker from touching the flags meanwhile.
    Mutex::AutoLock inputsLock(GetInputsMutex());
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputPushNext;
}

Mutex& ProceduralMaterial::GetInputsMutex()
{
    // One mutex for all materials, built on the first call; C++ makes that initialisation
    // thread-safe.
    static Mutex s_InputsMutex;
    return s_InputsMutex;
}
