/*
 * Runs the linking and generation of procedural materials on one worker thread and gives the
 * results back to the main thread. An unlinked material waits in m_PendingLinks; once linked, its
 * request goes from m_Queue to m_Current and then to m_Finished, where Update applies the outputs
 * to their textures. Input changes travel inside the requests, so the worker applies them just
 * before it generates. The lists have their own mutexes, and work is entered in the next place
 * before or as it leaves the last, which the waits and the purges rely on. Update has to run
 * regularly, since it wakes the worker and empties m_Finished.
 */
#include "Runtime/Substance/SubstanceSystem.h"

#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/DXTCompressor.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
SubstanceSystem* gSubstanceSystem = nullptr;

// One wake makes at most 40 passes; what is left over waits for the next signal, which Update
// sends while any work remains.
const int kMaxRequestsPerWake = 40;
// Counts requests, not textures: a request with five outputs counts once. With 100 finished
// requests, three calls of Update take 40, 40 and 20.
const int kMaxUploadsPerFrame = 40;
const double kPollSeconds = 0.001;

template <class T> void EraseValue(std::vector<T*>& values, T* value)
{
    // std::remove only moves the kept values forward, so erase has to cut off the tail. The object
    // pointed to is not deleted, and a value that isn't there changes nothing.
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

template <class T> bool Contains(const std::vector<T*>& values, T* value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// ---- The loading thread's batches ----------------------------------------------------------------------
void BeginLoadingBatch()
{
    gSubstanceSystem->BeginLoadingBatch();
}

// The loader's progress record and the system's own carry the same four values.
void WaitForLoadingBatch(ProgressInfo* progress)
{
    // Only the two counts need copying back after the wait: load.progress is the loader's own
    // pointer, so Publish writes through it while the wait is still running.
    LoadProgress load;
    load.progress = progress->target;
    load.scale = progress->maximum;
    load.totalItems = progress->total;
    load.processedItems = progress->done;
    gSubstanceSystem->WaitForBatch(&load);
    progress->total = load.totalItems;
    progress->done = load.processedItems;
}

void UpdateWhileLoading()
{
    if (!gSubstanceSystem->IsBatchDone())
        gSubstanceSystem->Update(false);
}
} // namespace

SubstanceSystem* GetSubstanceSystem()
{
    return gSubstanceSystem;
}

void CreateSubstanceSystem()
{
    // The constructor starts the worker before this assignment is done. The worker sleeps until
    // m_Wake is signalled, so the kit callbacks that go through the global come later. The hooks
    // below use the global without a null check and are therefore installed after it.
    gSubstanceSystem = new SubstanceSystem();
    SetProceduralLoadingHooks({&BeginLoadingBatch, &WaitForLoadingBatch, &UpdateWhileLoading});
    Texture::SetAfterReloadAllTextures(&ReloadAllProceduralMaterials);
}

void DestroySubstanceSystem()
{
    // The hooks go first because they would dereference the global after the delete.
    SetProceduralLoadingHooks({nullptr, nullptr, nullptr});
    Texture::SetAfterReloadAllTextures(nullptr);
    // The destructor waits for the worker while the global is still set, which a generation under
    // way needs for its callbacks. Clearing it first would pull it from under them.
    delete gSubstanceSystem;
    gSubstanceSystem = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Construction and the worker

SubstanceSystem::SubstanceSystem()
{
    substanceContextInit(&m_Context, this, 0x10002, 0);
    substanceContextSetCallback(m_Context, kSubstanceCallbackMalloc, reinterpret_cast<SubstanceCallback>(&OnMalloc));
    substanceContextSetCallback(m_Context, kSubstanceCallbackFree, reinterpret_cast<SubstanceCallback>(&OnFree));
    substanceContextSetCallback(m_Context, kSubstanceCallbackInputImage,
                                reinterpret_cast<SubstanceCallback>(&OnInputImageRequest));
    substanceContextSetCallback(m_Context, kSubstanceCallbackMessage, reinterpret_cast<SubstanceCallback>(&OnMessage));
    substanceContextSetCallback(m_Context, kSubstanceCallbackRaiseMemoryBudget,
                                reinterpret_cast<SubstanceCallback>(&OnRaiseMemoryBudget));
    substanceContextSetCallback(m_Context, kSubstanceCallbackOutputCompleted,
                                reinterpret_cast<SubstanceCallback>(&OnOutputCompleted));
    // Without the compressor the kit hands RGBA8 chains for outputs linked as DXT5, which the textures
    // would upload as DXT5 blocks.
    substanceContextSetCallback(m_Context, kSubstanceCallbackCompressDXT5,
                                reinterpret_cast<SubstanceCallback>(&OnCompressDXT5));
    m_Thread.SetName("ZeltaSubstanceThread");
    m_Thread.SetPriority(kLowPriority);
    // Started last, so the worker finds the context with its callbacks already in place.
    m_Thread.Run(&ThreadMain, this);
}

SubstanceSystem::~SubstanceSystem()
{
    // The quit flag must be up before the wake-up. The other way round, the worker could wake, see
    // no quit and go back to sleep, and WaitForExit would not return.
    m_Thread.SignalQuit();
    m_Wake.Signal();
    m_Thread.WaitForExit();
    // The context goes only after the worker has ended. From here the lists need no locks against
    // it, and m_Current needs no freeing because the worker clears it before it leaves its last
    // request.
    substanceContextRelease(m_Context);
    for (SubstanceRequest* request : m_PendingInputs)
        DestroyRequest(request);
    for (SubstanceRequest* request : m_Queue)
        DestroyRequest(request);
    for (SubstanceRequest* request : m_Finished)
        DestroyRequest(request);
}

void* SubstanceSystem::ThreadMain(void* data)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(data);
    while (!system.m_Thread.IsQuitSignaled())
    {
        system.m_Wake.WaitForSignal();
        // Wake-ups queued while the worker slept merge into this pass; one released after the drain stays.
        while (system.m_Wake.WaitForSignal(0.0))
        {
        }
        // Quit is tested between requests, so shutdown waits for no more than the one under way.
        // An empty queue does not end the loop: later passes still look for materials to link.
        for (int i = 0; i < kMaxRequestsPerWake && !system.m_Thread.IsQuitSignaled(); ++i)
            system.ProcessNextRequest();
    }
    return nullptr;
}

void SubstanceSystem::ProcessNextRequest()
{
    // Linking comes first, so a material linked in this call can have its request taken from the
    // queue right below.
    LinkPendingMaterials();
    SubstanceRequest* request = nullptr;
    {
        Mutex::AutoLock queueLock(m_QueueMutex);
        if (m_Queue.empty())
            return;
        // Both locks are held while the request moves, so a reader that checks the queue and then
        // the current request finds it in one of them.
        Mutex::AutoLock currentLock(m_CurrentMutex);
        request = m_Current = m_Queue.front();
        m_Queue.pop_front();
    }
    ProceduralMaterial* material = request->material;
    for (const auto& [name, value] : request->inputValues)
        material->ApplyInputValue(name, value);
    // Entries left from the previous request could make OnOutputCompleted match an output id with
    // another material's texture.
    m_OutputTextures.clear();
    const bool generated = material->Generate(request->outputs);
    // The material's cache size budget replaces its generation budget here. A failed generation
    // leaves the mark in place for the material's next request.
    if (generated && material == m_TrimAfterGeneration)
    {
        ApplyMemoryBudget(material, false, false);
        m_TrimAfterGeneration = nullptr;
    }
    {
        // Handed over and no longer current in one step: once finished, the main thread may apply and
        // free the request at any moment, so nobody may still find it as the current one.
        Mutex::AutoLock currentLock(m_CurrentMutex);
        if (generated)
        {
            Mutex::AutoLock finishedLock(m_FinishedMutex);
            m_Finished.push_back(request);
        }
        else
            DestroyRequest(request);
        m_Current = nullptr;
    }
    // Comes after m_Current is cleared, so a WaitForMaterial woken by it no longer finds this
    // request as the current one.
    m_RequestDone.Signal();
}

void SubstanceSystem::LinkPendingMaterials()
{
    if (m_PendingLinks.empty())
        return;
    // Held for the whole pass. PurgeMaterial takes the same mutex, so a material cannot be purged
    // from the list while it is being packed.
    Mutex::AutoLock passLock(m_LinkPassMutex);
    std::vector<ProceduralMaterial*> materials;
    {
        Mutex::AutoLock linkLock(m_LinkMutex);
        // Working on a copy leaves m_LinkMutex free, so other threads can queue materials during
        // the packing.
        materials = m_PendingLinks;
    }
    const size_t kMaxLinksPerPass = 20;
    // The rest stays in m_PendingLinks, since the loop below erases just the materials it handled:
    // 45 waiting materials take passes of 20, 20 and 5.
    if (materials.size() > kMaxLinksPerPass)
        materials.resize(kMaxLinksPerPass);
    PackSubstances(materials);
    for (ProceduralMaterial* material : materials)
    {
        // While a world plays, a kDoNothing material is only linked, unless QueueGeneration
        // flagged it because a generation was asked for before the link. Outside play every
        // material that isn't broken goes on to generation.
        if (!material->IsBroken() &&
            (material->HasFlag(ProceduralMaterial::kFlagGenerateAfterLink) || !IsWorldPlaying() ||
             material->GetLoadingBehavior() != ProceduralMaterial::kDoNothing))
        {
            QueueGeneration(material);
            m_TrimAfterGeneration = material;
        }
        // Erased after the generation is queued, so IsBatchDone sees the material in at least one
        // list throughout. The lock is taken only now because QueueGeneration may itself need
        // m_LinkMutex through QueueLinking.
        Mutex::AutoLock linkLock(m_LinkMutex);
        EraseValue(m_PendingLinks, material);
    }
}

void SubstanceSystem::DestroyRequest(SubstanceRequest* request)
{
    // The request owns its output buffers. They are freed under the same memory label that
    // OnMalloc allocates with.
    for (auto& [texture, output] : request->outputs)
        ENGINE_FREE(kMemSubstance, output.buffer);
    delete request;
}

// ---------------------------------------------------------------------------------------------------
// Queues

void SubstanceSystem::QueueLinking(ProceduralMaterial* material)
{
    if (material->IsBroken() || material->GetSubstanceData() != nullptr)
        return;
    // Changes made before the link apply now, so the link sees them.
    SubstanceRequest* pending = nullptr;
    {
        // Once off the list the request belongs to this call alone, so its values can be applied
        // and the request freed without the lock.
        Mutex::AutoLock pendingLock(m_PendingInputsMutex);
        pending = FindRequestOf(m_PendingInputs, material);
        if (pending != nullptr)
            m_PendingInputs.remove(pending);
    }
    if (pending != nullptr)
    {
        for (const auto& [name, value] : pending->inputValues)
            material->ApplyInputValue(name, value);
        DestroyRequest(pending);
    }
    Mutex::AutoLock linkLock(m_LinkMutex);
    if (!Contains(m_PendingLinks, material))
        m_PendingLinks.push_back(material);
}

void SubstanceSystem::QueueGeneration(ProceduralMaterial* material)
{
    if (material->IsBroken())
        return;
    if (material->GetSubstanceData() == nullptr)
    {
        // LinkPendingMaterials skips kDoNothing materials while a world plays, so without this
        // flag the generation asked for here would be lost after the link.
        if (IsWorldPlaying() && material->GetLoadingBehavior() == ProceduralMaterial::kDoNothing)
            material->AddFlag(ProceduralMaterial::kFlagGenerateAfterLink);
        QueueLinking(material);
        return;
    }
    // Held together so that the move from one list to the other is a single step for other
    // threads. Code that nests these two mutexes must keep this order, or two threads could block
    // each other.
    Mutex::AutoLock pendingLock(m_PendingInputsMutex);
    Mutex::AutoLock queueLock(m_QueueMutex);
    if (HasRequestOf(m_Queue, material))
        return;
    if (SubstanceRequest* pending = FindRequestOf(m_PendingInputs, material))
    {
        m_PendingInputs.remove(pending);
        // The pending request itself becomes the generation request, so its changed values are
        // applied just before the outputs are made.
        m_Queue.push_back(pending);
        return;
    }
    // With no changed inputs, a request without values generates from what the material already
    // holds.
    SubstanceRequest* request = new SubstanceRequest();
    request->material = material;
    m_Queue.push_back(request);
}

void SubstanceSystem::QueueGenerationThenTrimCache(ProceduralMaterial* material)
{
    // Set before queueing, otherwise the worker could finish the request before the mark is there
    // and skip the trim.
    m_TrimAfterGeneration = material;
    QueueGeneration(material);
}

void SubstanceSystem::RegisterMaterial(ProceduralMaterial* material)
{
    if (Contains(m_Materials, material))
        return;
    m_Materials.push_back(material);
    if (material->HasFlag(ProceduralMaterial::kFlagAnimated))
    {
        Mutex::AutoLock listLock(m_ListMutex);
        m_AnimatedMaterials.push_back(material);
    }
}

// Routes the value to where the next generation will find it: straight into an unlinked or still
// linking material, else into its queued request, else into its pending one. Setting the same name
// to 1 and then 2 before the worker takes the request leaves just 2.
void SubstanceSystem::SetInputValue(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value)
{
    if (material->IsBroken())
        return;
    if (material->GetSubstanceData() == nullptr)
    {
        material->ApplyInputValue(name, value);
        return;
    }
    {
        Mutex::AutoLock queueLock(m_QueueMutex);
        if (SubstanceRequest* queued = FindRequestOf(m_Queue, material))
        {
            queued->inputValues[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock pendingLock(m_PendingInputsMutex);
        if (SubstanceRequest* pending = FindRequestOf(m_PendingInputs, material))
        {
            pending->inputValues[name] = value;
            return;
        }
    }
    {
        // The material has its linked data by now but may still be listed while the worker
        // finishes the link pass, so the value goes straight to it, as it does before a link.
        Mutex::AutoLock linkLock(m_LinkMutex);
        if (Contains(m_PendingLinks, material))
        {
            material->ApplyInputValue(name, value);
            return;
        }
    }
    // This request generates nothing by itself. QueueGeneration has to move it to the queue before
    // the next Update.
    SubstanceRequest* request = new SubstanceRequest();
    request->material = material;
    request->inputValues[name] = value;
    Mutex::AutoLock pendingLock(m_PendingInputsMutex);
    m_PendingInputs.push_back(request);
}

void SubstanceSystem::PackUnderLinkPass(std::vector<ProceduralMaterial*>& materials)
{
    // Makes the caller wait until the worker's link pass has ended, so two packings never overlap
    // here.
    Mutex::AutoLock passLock(m_LinkPassMutex);
    PackSubstances(materials);
}

void SubstanceSystem::ClearGenerationQueue()
{
    // Drops only requests that haven't started; the current one and the finished ones are left
    // alone.
    Mutex::AutoLock queueLock(m_QueueMutex);
    for (SubstanceRequest* request : m_Queue)
        DestroyRequest(request);
    m_Queue.clear();
}

SubstanceRequest* SubstanceSystem::FindRequestOf(const std::list<SubstanceRequest*>& requests,
                                                ProceduralMaterial* material)
{
    // Takes no lock itself, so the caller must hold the list's mutex, and keep holding it while
    // using the request returned.
    for (SubstanceRequest* request : requests)
        if (request->material == material)
            return request;
    return nullptr;
}

bool SubstanceSystem::HasWork()
{
    return !m_PendingLinks.empty() || !m_PendingInputs.empty() || !m_Queue.empty() || !m_Finished.empty() || m_Current != nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The main thread's frame step and the waits

void SubstanceSystem::Update(bool shuttingDown)
{
    if (HasWork())
        m_Wake.Signal();
    {
        // Input changes that no generation request took up during the last frame are dropped.
        Mutex::AutoLock pendingLock(m_PendingInputsMutex);
        for (SubstanceRequest* request : m_PendingInputs)
            DestroyRequest(request);
        m_PendingInputs.clear();
    }
    TimeManager* timeManager = GetTimeManagerPtr();
    // The two waits call Update in a loop with m_Waiting set, and animations stand still during
    // those calls.
    if (!m_Waiting && !shuttingDown && timeManager != nullptr)
    {
        const float time = float(timeManager->GetCurTime());
        Mutex::AutoLock listLock(m_ListMutex);
        for (ProceduralMaterial* material : m_AnimatedMaterials)
            material->UpdateAnimation(time);
    }
    for (int i = 0; i < kMaxUploadsPerFrame; ++i)
    {
        SubstanceRequest* request = nullptr;
        {
            Mutex::AutoLock finishedLock(m_FinishedMutex);
            if (m_Finished.empty())
                break;
            // Taken off under the lock but applied outside it, so the worker can hand over further
            // requests while textures are being filled.
            request = m_Finished.front();
            m_Finished.pop_front();
        }
        for (auto& [texture, output] : request->outputs)
            texture->ApplyOutput(output);
        DestroyRequest(request);
    }
    if (shuttingDown)
        ClearGenerationQueue();
}

// Checks the places in the order work moves through them, with one lock at a time. Going the other
// way, a request could move on between two checks and be missed in both.
bool SubstanceSystem::IsBatchDone()
{
    const int batch = m_LoadingBatch;
    {
        Mutex::AutoLock lock(m_LinkMutex);
        for (ProceduralMaterial* material : m_PendingLinks)
            if (material->GetBatchNumber() == batch)
                return false;
    }
    for (auto [requests, mutex] : {std::pair(&m_PendingInputs, &m_PendingInputsMutex), std::pair(&m_Queue, &m_QueueMutex)})
    {
        Mutex::AutoLock lock(*mutex);
        for (SubstanceRequest* request : *requests)
            if (request->material->GetBatchNumber() == batch)
                return false;
    }
    {
        Mutex::AutoLock lock(m_CurrentMutex);
        if (m_Current != nullptr && m_Current->material->GetBatchNumber() == batch)
            return false;
    }
    Mutex::AutoLock lock(m_FinishedMutex);
    for (SubstanceRequest* request : m_Finished)
        if (request->material->GetBatchNumber() == batch)
            return false;
    return true;
}

// Pending input changes don't count, since on their own they lead to no generation. The order of
// the checks follows the work, as in IsBatchDone.
bool SubstanceSystem::IsProcessing(ProceduralMaterial* material)
{
    {
        Mutex::AutoLock lock(m_LinkMutex);
        if (Contains(m_PendingLinks, material))
            return true;
    }
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (HasRequestOf(m_Queue, material))
            return true;
    }
    {
        Mutex::AutoLock lock(m_CurrentMutex);
        if (m_Current != nullptr && m_Current->material == material)
            return true;
    }
    Mutex::AutoLock lock(m_FinishedMutex);
    return HasRequestOf(m_Finished, material);
}

void LoadProgress::Publish()
{
    // Nothing to do counts as complete, which also avoids dividing by zero. With 3 of 4 items and
    // a scale of 0.5 the result is 0.375.
    if (progress != nullptr)
        *progress = totalItems == 0 ? 1.0f : processedItems * scale / totalItems;
}

void LoadProgress::Advance(int count)
{
    // Capped at the total, so progress can't pass its scale: 9 of 10 plus 3 gives 10.
    processedItems = std::min(processedItems + float(count), totalItems);
    Publish();
}

void SubstanceSystem::WaitForBatch(LoadProgress* progress)
{
    m_Waiting = true;
    size_t pending = 0;
    {
        Mutex::AutoLock lock(m_LinkMutex);
        pending = m_PendingLinks.size();
    }
    // Added to the total, not assigned, so counts from earlier waits with the same record are
    // kept. All pending links are counted, whatever their batch.
    if (progress != nullptr)
        progress->totalItems += float(pending);
    while (!IsBatchDone())
    {
        // On the main thread nothing else would empty m_Finished, and the batch would never be
        // done. Other threads leave that to the main thread's own Update.
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        if (progress != nullptr)
        {
            size_t remaining = 0;
            {
                Mutex::AutoLock lock(m_LinkMutex);
                remaining = m_PendingLinks.size();
            }
            // Progress follows links only. From 10 down to 7 advances by 3; if new materials then
            // raise the count to 9, nothing is reported and 9 becomes the new base.
            if (remaining < pending)
                progress->Advance(int(pending - remaining));
            pending = remaining;
        }
        Thread::Sleep(kPollSeconds);
    }
    m_Waiting = false;
}

bool SubstanceSystem::WaitForMaterial(ProceduralMaterial* material)
{
    m_Waiting = true;
    // Requests finished before this wait say nothing about this material.
    while (m_RequestDone.WaitForSignal(0.0))
    {
    }
    while (IsProcessing(material))
    {
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        // The millisecond's pause ends early when the worker finishes a request, and is skipped when the
        // Update above took in the last one: a rebuild then takes its generation's time, not that rounded
        // up to the next two polls.
        if (IsProcessing(material))
            m_RequestDone.WaitForSignal(kPollSeconds);
    }
    m_Waiting = false;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Objects going away

void SubstanceSystem::DestroyRequestsOf(std::list<SubstanceRequest*>& requests, Mutex& mutex,
                                        ProceduralMaterial* material)
{
    Mutex::AutoLock lock(mutex);
    for (auto it = requests.begin(); it != requests.end();)
    {
        if ((*it)->material == material)
        {
            DestroyRequest(*it);
            // erase returns the next element, so the iterator stays valid and no request is
            // skipped.
            it = requests.erase(it);
        }
        else
            ++it;
    }
}

// Clears the places in the order work passes through them, so a request that moves on during the
// purge is still met further along. With sameArchive the package is going away and the match is by
// archive; otherwise it is by linked data.
void SubstanceSystem::PurgeMaterial(ProceduralMaterial* material, bool sameArchive)
{
    {
        Mutex::AutoLock listLock(m_ListMutex);
        EraseValue(m_AnimatedMaterials, material);
    }
    {
        Mutex::AutoLock listLock(m_ListMutex);
        // Waits for a running link pass to end, as that pass may be using the material. The pass
        // mutex comes before m_LinkMutex, the same order as in LinkPendingMaterials.
        Mutex::AutoLock passLock(m_LinkPassMutex);
        Mutex::AutoLock linkLock(m_LinkMutex);
        EraseValue(m_PendingLinks, material);
    }
    if (!sameArchive)
        DestroyRequestsOf(m_PendingInputs, m_PendingInputsMutex, material);
    DestroyRequestsOf(m_Queue, m_QueueMutex, material);
    // A computation that shares this material's linked data (or package) must end before it goes.
    m_CurrentMutex.Lock();
    // The null test keeps two unlinked materials from matching each other, because both would have
    // null data.
    while (m_Current != nullptr &&
           (sameArchive ? m_Current->material->GetSubstanceArchive() == material->GetSubstanceArchive()
                        : m_Current->material->GetSubstanceData() != nullptr &&
                              m_Current->material->GetSubstanceData() == material->GetSubstanceData()))
    {
        // The worker needs this mutex to clear m_Current, so sleeping with it held would keep the
        // wait from ever ending.
        m_CurrentMutex.Unlock();
        Thread::Sleep(kPollSeconds);
        m_CurrentMutex.Lock();
    }
    m_CurrentMutex.Unlock();
    // Must follow the wait above, since a computation that has just ended may have put this
    // material's request here.
    DestroyRequestsOf(m_Finished, m_FinishedMutex, material);
    EraseValue(m_Materials, material);
    {
        // SwitchBudgetToCurrent holds this mutex while it uses the previous material, so the
        // pointer isn't cleared halfway through and isn't used after the purge.
        Mutex::AutoLock budgetLock(m_BudgetMutex);
        if (m_BudgetMaterial == material)
            m_BudgetMaterial = nullptr;
    }
    if (m_TrimAfterGeneration == material)
        m_TrimAfterGeneration = nullptr;
}

void SubstanceSystem::NotifyMaterialDestroyed(ProceduralMaterial* material)
{
    PurgeMaterial(material, false);
}

void SubstanceSystem::NotifyTextureDestroyed(ProceduralTexture* texture)
{
    // Requests hold their outputs by texture pointer, and Update would call ApplyOutput on the
    // destroyed texture. The whole material's work is therefore dropped, not just this texture's
    // output.
    if (texture->GetProceduralMaterial() != nullptr)
        PurgeMaterial(texture->GetProceduralMaterial(), false);
}

void SubstanceSystem::NotifyArchiveDestroyed(SubstanceArchive* archive)
{
    // A copy, because PurgeMaterial erases from m_Materials during the loop.
    const std::vector<ProceduralMaterial*> materials = m_Materials;
    for (ProceduralMaterial* material : materials)
        if (material->GetSubstanceArchive() == archive)
            PurgeMaterial(material, true);
}

// ---------------------------------------------------------------------------------------------------
// Processor usage and memory budget

void SubstanceSystem::SetProcessorUsage(int usage)
{
    // The thread priority changes at once, but the choice of cores reaches a material only when
    // ApplyMemoryBudget next builds its resources.
    m_ProcessorUsage = usage;
    m_Thread.SetPriority(usage == 2 || usage == 3 ? kNormalPriority : kLowPriority);
}

SubstanceHardResources BuildHardResources(int processorUsage, int processorCount, UInt32 memoryBudget)
{
    SubstanceHardResources resources;
    std::memset(&resources, 0, sizeof(resources));
    // Never below one core: 6 processors give 3, while 1 or 0 still give 1. Usage 1 takes core 0
    // alone, 2 takes this half, and any other value marks all 32 entries.
    const int half = std::max(std::max(processorCount, 1) / 2, 1);
    for (int core = 0; core < 32; ++core)
    {
        bool use = true;
        if (processorUsage == 1)
            use = core == 0;
        else if (processorUsage == 2)
            use = core < half;
        resources.processorUse[core] = use ? kSubstanceCoreUsed : 1;
    }
    resources.memoryBudget = memoryBudget;
    return resources;
}

UInt32 SubstanceMemoryBudget(int level, bool generating)
{
    // Levels 0 to 2 are 128, 256 and 512 MiB, and level 3 passes 0. A level outside the table
    // falls back to 128 MiB during generation.
    static const UInt32 kBudgets[] = {134217728u, 268435456u, 536870912u, 0u};
    if (level >= 0 && level <= 3)
        return kBudgets[level];
    // Level 4 (no cache size) gives one byte outside generation.
    return generating ? kBudgets[0] : 1u;
}

void SubstanceSystem::ApplyMemoryBudget(ProceduralMaterial* material, bool generating, bool raiseLevel)
{
    SubstanceHandle* handle = material->GetSubstanceHandle();
    if (handle == nullptr)
        return;
    // The raised level is stored in the material, so its later generations start from it: raising
    // level 0 once makes the budget 256 MiB from then on.
    if (raiseLevel)
        material->SetGenerationCacheLevel(material->GetGenerationCacheLevel() + 1);
    const UInt32 budget = generating ? SubstanceMemoryBudget(material->GetGenerationCacheLevel(), true)
                                     : SubstanceMemoryBudget(material->GetCacheSizeLevel(), false);
    const SubstanceHardResources resources = BuildHardResources(m_ProcessorUsage, GetProcessorCount(), budget);
    if (substanceHandleSetHardResources(handle, 0, &resources, 0, 0) != kSubstanceOk)
        ErrorStringObject("Failed to set substance memory budget", material->GetInstanceID());
    // Raising is requested from inside a kit callback, so the handle is started only for the other
    // calls.
    if (!raiseLevel && substanceHandleStart(handle, 0) != kSubstanceOk)
        ErrorString("Failed to update substance memory budget");
}

void SubstanceSystem::SwitchBudgetToCurrent()
{
    Mutex::AutoLock budgetLock(m_BudgetMutex);
    ProceduralMaterial* current = m_Current->material;
    // The previous material goes back to its cache size budget. If both share a handle this is
    // skipped, as the call below sets that handle's budget anyway.
    if (m_BudgetMaterial != nullptr && m_BudgetMaterial->GetSubstanceHandle() != current->GetSubstanceHandle())
        ApplyMemoryBudget(m_BudgetMaterial, false, false);
    m_BudgetMaterial = current;
    ApplyMemoryBudget(current, true, false);
}

// ---------------------------------------------------------------------------------------------------
// Kit callbacks

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    // With this option a failed allocation comes back as null, so it can be logged and passed on
    // to the kit.
    void* pointer = malloc_internal(size, int(alignment), kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory,
                                    __FILE__, __LINE__);
    if (pointer == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return pointer;
}

void SubstanceSystem::OnFree(void* pointer)
{
    ENGINE_FREE(kMemSubstance, pointer);
}

void SubstanceSystem::OnOutputCompleted(SubstanceHandle* handle, UInt32 outputIndex, void*)
{
    SubstanceSystem& system = *gSubstanceSystem;
    SubstanceOutputDesc description;
    if (substanceHandleGetOutputDesc(handle, outputIndex, &description) != kSubstanceOk)
        return;
    auto found = system.m_OutputTextures.find(description.outputId);
    // Outputs whose id has no texture in the map are ignored, and no entry is made for them in the
    // request.
    if (found == system.m_OutputTextures.end())
        return;
    ProceduralMaterial* material = system.m_Current->material;
    // The result is written into the current request, which then owns the buffer until
    // DestroyRequest.
    SubstanceTexture& destination = system.m_Current->outputs[found->second];
    if (substanceHandleGetOutputs(material->GetSubstanceHandle(), 2, description.outputId, 1, &destination) !=
        kSubstanceOk)
        ErrorStringObject("Failed to retrieve substance texture data", material->GetInstanceID());
}

void SubstanceSystem::OnRaiseMemoryBudget(SubstanceHandle*, UInt32)
{
    SubstanceSystem& system = *gSubstanceSystem;
    ProceduralMaterial* material = system.m_Current->material;
    // Level 3 is the last in the budget table; one more step would fall back to the 128 MiB of
    // level 0.
    if (material->GetGenerationCacheLevel() != 3)
        system.ApplyMemoryBudget(material, true, true);
}

void SubstanceSystem::OnInputImageRequest(SubstanceHandle*, void*, UInt32 inputIndex, const SubstanceInputDesc*,
                                          SubstanceTextureInput* request)
{
    gSubstanceSystem->m_Current->material->ApplyTextureInput(inputIndex, *request);
}

void SubstanceSystem::OnCompressDXT5(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* blocks)
{
    CompressImageDXT(int(width), int(height), rgba, blocks, true, false);
}

// Kit messages are dropped; failures are reported from the return codes of the kit calls instead.
void SubstanceSystem::OnMessage(SubstanceHandle*, UInt32, UInt32, const char*) {}
