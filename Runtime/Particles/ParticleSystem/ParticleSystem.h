#pragma once
// ParticleSystem (class 198): one module-based particle emitter on a game object. It owns its settings,
// its modules, the live and pending particle buffers and its runtime state. Systems with something to
// do sit in one list of active systems, which the player loop advances once a frame: BeginUpdateAll
// prepares every system on the main thread and starts one simulation job each, SyncJobs waits for
// them and finishes the systems, EndUpdateAll retires systems that have played out.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleSystem/ParticleSimulation.h"

class ParticleSystem : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(ParticleSystem, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);

    // The mesh-change handlers of the Shape module's mesh.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    void Deactivate(DeactivateOperation operation) override;
    // A system comes with a renderer drawing the built-in particle material.
    void SmartReset() override;

    // Starts (from stopped: time, delay and emission reset, prewarmed when asked) or resumes (from
    // paused). Needs an active game object; a sub-emitter system is only played by its parent.
    void Play(bool autoPrewarm = true);
    // Stops emitting; the particles live on and the system stops when the last one has died.
    void Stop();
    // Freezes the system and its particles.
    void Pause();
    // Drops every particle (and the procedural history).
    void Clear(bool updateBounds = true);
    bool IsAlive() const;
    bool IsPlaying() const { return m_Data.state.playing; }
    bool IsStopped() const { return !m_Data.state.playing && m_Data.state.stopped; }
    bool IsPaused() const { return !m_Data.state.playing && !m_Data.state.stopped; }

    // Fast-forwards by t and leaves the system paused. restart: from a fresh start, simulating only the
    // last stretch of t that any particle can live through (procedurally where the system allows).
    void Simulate(float t, bool restart);

    // Emits a sub-emitter event's particles into the live or the pending buffer, placed at the parent
    // particle and moved on by the event's age; a system that had no particles starts playing.
    void EmitFromSubEmitterEvent(const SubEmitterEvent& event, bool toPending);

    // Sleep while no camera sees the system, when its motion has a closed form: the particles go, and
    // becoming visible fast-forwards it by the time it slept.
    void BecameVisible();
    void BecameInvisible();
    bool IsCulled() const { return m_Data.state.culled; }

    // What scripts do with the particles (ParticleSystemScripting.cpp). Emitting starts a system on an
    // active game object without letting it emit by rate; particles handed in live at most their start
    // lifetime, and those with no lifetime left die at once (firing death sub-emitters).
    void EmitCount(int count);
    void EmitParticle(const ScriptParticle& record);
    void SetScriptParticles(const ScriptParticle* records, size_t n);
    // Copies the first min(capacity, count) particles and returns how many.
    size_t GetScriptParticles(ScriptParticle* records, size_t capacity);

    // Prepare, simulate dt and finish on the calling thread (the main thread).
    void UpdateSynchronously(float dt, const ParticleStepMode& mode, bool procedural, int budget);

    // The frame road of every active system (main thread).
    static void BeginUpdateAll();
    // Afterwards no particle job is running; also the first step of every script entry.
    static void SyncJobs();
    static void EndUpdateAll();
    static size_t GetActiveCount();

    ParticleSimulationData& GetData() { return m_Data; }
    const ParticleSimulationData& GetData() const { return m_Data; }
    bool IsInActiveList() const { return m_ActiveIndex >= 0; }
    int GetCollisionBudget() const { return m_CollisionBudget; }

protected:
    ~ParticleSystem() override;

private:
    static void OnDidModifyMesh(void* receiver, int messageID, MessageData& data);
    static void OnDidModifyMeshDelete(void* receiver, int messageID, MessageData& data);
    static void* UpdateJob(void* system);

    void AddToActiveList();
    void RemoveFromActiveList();
    void PrepareUpdate(float dt, const ParticleStepMode& mode);
    void FinishUpdate();
    void DispatchSubEmitterEvents();
    // The particles' bounds in the space of the system's renderer, with those of the descendants it
    // draws.
    AABB ComputeRenderBounds() const;
    void EncloseRenderBounds(const Matrix4x4f& rendererWorldToLocal, bool root, MinMaxAABB& box) const;
    void TakeTransform();
    void Cull();
    // What the bounds and the procedural mode need of the renderer's settings.
    void TakeRendererSettings();
    // A looping system with prewarm starts as if it had been playing for a whole loop.
    void Prewarm();
    // Says, once per system, that it holds no more than ParticleSimulation::kMaxParticleCount particles.
    void ReportParticleCap();

    // Shares the quality level's particle raycast budget among the world-colliding systems.
    static void DistributeCollisionBudget();
    bool CollidesWithWorld() const;
    // Its job must end before the frame goes on: it may query the physics scene.
    bool RunsInCollisionGroup() const;

    ParticleSimulationData m_Data;
    float m_JobDeltaTime;  // the frame time handed to this system's job
    int m_CollisionQuality;   // the Collision module's quality seen last
    int m_CollisionInterval;  // frames between world collisions: 4 at quality 2, else 0
    int m_CollisionCountdown; // frames until the next world collision
    int m_CollisionBudget;    // particles that may query the physics scene this frame
    int m_ActiveIndex;        // index in the active list, -1 when absent
    bool m_ParticleCapReported; // the cap was logged for this system
};
