#pragma once
// SubstanceSystem: the one object that turns procedural materials into texture data. It owns a context
// of the procedural engine kit and a worker thread ("ZeltaSubstanceThread"), and the queues through
// which the main thread, the loading thread and the worker hand materials on: materials waiting to be
// linked, generation requests, the request being computed, and finished requests whose outputs the main
// thread uploads. It also owns the kit's memory budget and processor-usage policy, and the waits that let
// loading and immediate rebuilds block until generation is done.
//
// Lock order: the inputs mutex (ProceduralMaterial::GetInputsMutex) before any of the system's;
// pending-inputs before queue; queue before current; list before link-pass before link; the budget mutex alone.

#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <list>
#include <string>
#include <map>
#include <vector>

class ProceduralTexture;
class SubstanceArchive;
struct SubstanceContext;

// One generation job.
struct SubstanceRequest
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputValues; // set while the request waits, applied before computing
    SubstanceOutputs outputs; // each record's data under kMemSubstance
};

// Progress of a wait for a loading batch, owned by the caller.
struct LoadProgress
{
    float* progress = nullptr; // receives done x scale / total; may be null
    float scale = 1;
    float totalItems = 0;
    float processedItems = 0;

    void Advance(int count);
    void Publish();
};

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Main thread, once a frame (and while a load waits for its batch).
    void Update(bool shuttingDown);

    void QueueLinking(ProceduralMaterial* material);
    void QueueGeneration(ProceduralMaterial* material);
    void QueueGenerationThenTrimCache(ProceduralMaterial* material);
    void RegisterMaterial(ProceduralMaterial* material);
    // Routes one input change: into the material's queued request, its pending inputs, at once when it
    // is not linked (or waits to be), else into new pending inputs that the next update drops unless a
    // generation was requested in between.
    void SetInputValue(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value);
    // A linking pass of its own under the link-pass mutex (a re-link after a fixed input changed).
    void PackUnderLinkPass(std::vector<ProceduralMaterial*>& materials);
    void ClearGenerationQueue();

    bool IsProcessing(ProceduralMaterial* material);
    bool IsBatchDone();
    void WaitForBatch(LoadProgress* progress);
    bool WaitForMaterial(ProceduralMaterial* material);
    // The loading thread starts a batch at every scene or bundle load; new materials take its number.
    void BeginLoadingBatch() { ++m_LoadingBatch; }
    int GetLoadingBatch() const { return m_LoadingBatch; }

    void NotifyMaterialDestroyed(ProceduralMaterial* material);
    void NotifyTextureDestroyed(ProceduralTexture* texture);
    void NotifyArchiveDestroyed(SubstanceArchive* archive);

    void SetProcessorUsage(int usage);
    int GetProcessorUsage() const { return m_ProcessorUsage; }
    void ApplyMemoryBudget(ProceduralMaterial* material, bool generating, bool raiseLevel);
    void SwitchBudgetToCurrent();

    SubstanceContext* GetContext() const { return m_Context; }
    // The output texture map of the pass being computed (worker only).
    void ClearOutputTextureMap() { m_OutputTextures.clear(); }
    void MapOutputTexture(UInt32 outputId, ProceduralTexture* texture) { m_OutputTextures[outputId] = texture; }

private:
    static void* ThreadMain(void* data);
    void ProcessNextRequest();
    void LinkPendingMaterials();
    bool HasWork();
    static SubstanceRequest* FindRequestOf(const std::list<SubstanceRequest*>& requests, ProceduralMaterial* material);
    bool HasRequestOf(const std::list<SubstanceRequest*>& requests, ProceduralMaterial* material) const
    {
        return FindRequestOf(requests, material) != nullptr;
    }
    void DestroyRequestsOf(std::list<SubstanceRequest*>& requests, Mutex& mutex, ProceduralMaterial* material);
    static void DestroyRequest(SubstanceRequest* request);
    // Purges a material that is going away; sameArchive waits on the current request's archive instead of
    // its linked data.
    void PurgeMaterial(ProceduralMaterial* material, bool sameArchive);

    // Kit callbacks, on the worker during a computation.
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* pointer);
    static void OnOutputCompleted(SubstanceHandle* handle, UInt32 outputIndex, void* userData);
    static void OnRaiseMemoryBudget(SubstanceHandle* handle, UInt32 bytesNeeded);
    static void OnInputImageRequest(SubstanceHandle* handle, void* userData, UInt32 inputIndex,
                                    const SubstanceInputDesc* description, SubstanceTextureInput* request);
    static void OnMessage(SubstanceHandle* handle, UInt32, UInt32, const char*);
    static void OnCompressDXT5(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* blocks);

    SubstanceContext* m_Context = nullptr;
    std::map<UInt32, ProceduralTexture*> m_OutputTextures;
    std::atomic<int> m_LoadingBatch{0}; // bumped by the loading thread
    std::list<SubstanceRequest*> m_PendingInputs;
    std::list<SubstanceRequest*> m_Queue;
    std::list<SubstanceRequest*> m_Finished;
    std::vector<ProceduralMaterial*> m_PendingLinks;
    Thread m_Thread;
    Mutex m_PendingInputsMutex;
    Mutex m_QueueMutex;
    Mutex m_FinishedMutex;
    Mutex m_CurrentMutex;
    Mutex m_LinkMutex;
    Mutex m_BudgetMutex;
    Mutex m_ListMutex;
    Mutex m_LinkPassMutex;
    SubstanceRequest* m_Current = nullptr;
    ProceduralMaterial* m_BudgetMaterial = nullptr;
    std::vector<ProceduralMaterial*> m_Materials;
    std::vector<ProceduralMaterial*> m_AnimatedMaterials;
    int m_ProcessorUsage = 1;
    ProceduralMaterial* m_TrimAfterGeneration = nullptr;
    std::atomic<bool> m_Waiting{false};
    Semaphore m_Wake;
    Semaphore m_RequestDone; // signalled by the worker for every request it finishes or drops
};

// Sets a processor usage for its lifetime and restores the one before.
class ScopedProcessorUsage
{
public:
    ScopedProcessorUsage(SubstanceSystem& system, int usage) : m_System(system), m_Saved(system.GetProcessorUsage())
    {
        m_System.SetProcessorUsage(usage);
    }
    ~ScopedProcessorUsage() { m_System.SetProcessorUsage(m_Saved); }
    ScopedProcessorUsage(const ScopedProcessorUsage&) = delete;
    ScopedProcessorUsage& operator=(const ScopedProcessorUsage&) = delete;

private:
    SubstanceSystem& m_System;
    int m_Saved;
};

SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();

// The kit's hard resources: the cores generation may use (usage 1: core 0; 2: the first half of the
// processors, at least one; 0 and 3: all 32 entries) and the memory budget.
SubstanceHardResources BuildHardResources(int processorUsage, int processorCount, UInt32 memoryBudget);
// The budget of a cache level: 128, 256, 512 MiB, 0 for level 3 (no limit), else 1 byte, or 128 MiB while
// generating.
UInt32 SubstanceMemoryBudget(int level, bool generating);

// The linking pass (SubstanceLinking.cpp).
void PackSubstances(std::vector<ProceduralMaterial*>& materials);
