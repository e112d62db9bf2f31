/*
 * Drives the particle systems through a frame on the main thread and leaves the simulation itself
 * to one job per system. BeginUpdateAll prepares the systems on the active list, shares out the
 * collision queries and submits the jobs. SyncJobs waits for them and finishes each system: queued
 * sub-emitter events are delivered, pending particles merged and bounds handed to the renderer.
 * EndUpdateAll then drops systems that have run dry. Simulate runs the same prepare, update and
 * finish sequence at once, without jobs, for fast-forwards, prewarming and systems that come back
 * into view. Code that changes a system's buffers or the list while jobs may run has to call
 * SyncJobs first.
 */
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"

#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <climits>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(ParticleSystem, &ParticleSystem::InitializeClass, nullptr, nullptr)

namespace
{
// Frames shorter than this simulate nothing.
const float kMinFrameDelta = 0.0001f;
// Sub-emitter events one system may queue in a frame.
const UInt64 kMaxSubEmitterEvents = 1024;

// The state shared by all systems. The order of the list means nothing, because a removal moves
// the last system into the gap.
struct ActiveParticleSystems
{
    dynamic_array<ParticleSystem*> systems{kMemParticles};
    JobGroupID worldCollisionGroup = JobScheduler::kNoJobGroup; // waited for inside BeginUpdateAll
    JobGroupID otherGroup = JobScheduler::kNoJobGroup;          // waited for in SyncJobs
    // Set by a BeginUpdateAll that prepared the systems: SyncJobs then finishes them, whatever the
    // frame's delta has become in between.
    bool jobsInFlight = false;
};

ActiveParticleSystems& Active()
{
    static ActiveParticleSystems s_Active;
    return s_Active;
}

float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// Without a time manager the mode keeps its default step of 0.02 s.
ParticleStepMode FixedSteps()
{
    ParticleStepMode mode;
    mode.fixedStep = true;
    if (const TimeManager* time = GetTimeManagerPtr())
        mode.fixedDeltaTime = time->GetFixedDeltaTime();
    return mode;
}
} // namespace

void ParticleSystem::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(ParticleSystem), kOnDidModifyMesh, &ParticleSystem::OnDidModifyMesh,
                                       kOnDidModifyMesh.argumentType);
    GameObject::RegisterMessageHandler(ClassID(ParticleSystem), kOnDidModifyMeshDelete,
                                       &ParticleSystem::OnDidModifyMeshDelete, kOnDidModifyMeshDelete.argumentType);
    // Renderers are updated only after the particle jobs that set their bounds have finished.
    RendererServices services = GetRendererServices();
    // The current services are read, changed in this one entry and written back, so the other
    // entries keep their values.
    services.syncRendererJobs = &ParticleSystem::SyncJobs;
    SetRendererServices(services);
}

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_JobDeltaTime(1.0f), m_CollisionQuality(0), m_CollisionInterval(0),
      m_CollisionCountdown(0), m_CollisionBudget(0), m_ActiveIndex(-1), m_ParticleCapReported(false)
{
}

ParticleSystem::~ParticleSystem()
{
    // A job may still be simulating this system: wait for it before the memory goes.
    SyncJobs();
    // The list holds plain pointers, so a destroyed system must not stay in it.
    RemoveFromActiveList();
}

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_Data.settings.Transfer(transfer);
    m_Data.modules.Transfer(transfer);
    // These two values are derived, not stored: the procedural support follows from the settings
    // and modules just read, and any emission history no longer matches them.
    if (transfer.IsReading())
    {
        m_Data.state.supportsProcedural = ParticleSimulation::ComputeSupportsProcedural(m_Data);
        m_Data.state.proceduralInvalid = true;
    }
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(ParticleSystem)

void ParticleSystem::OnDidModifyMesh(void* receiver, int, MessageData&)
{
    static_cast<ParticleSystem*>(static_cast<Component*>(receiver))->m_Data.modules.shape.RebuildMeshCache();
}

void ParticleSystem::OnDidModifyMeshDelete(void* receiver, int, MessageData&)
{
    static_cast<ParticleSystem*>(static_cast<Component*>(receiver))->m_Data.modules.shape.ForgetMesh();
}

// Position and rotation go into the matrices while scale is kept apart in emitterScale. Without a
// Transform the values of the last call stay.
void ParticleSystem::TakeTransform()
{
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    ParticleSystemRuntimeState& state = m_Data.state;
    transform->GetLocalToWorldMatrixNoScale(state.localToWorld);
    InvertAffineMatrix4x4(state.localToWorld, state.worldToLocal);
    state.emitterScale = transform->GetWorldScaleLossy();
}

void ParticleSystem::ReportParticleCap()
{
    if (m_ParticleCapReported)
        return;
    m_ParticleCapReported = true;
    DebugStringToFile(Format("Particle system '%s' holds at most %zu particles at once; the particles beyond "
                             "that are not made.",
                             GetName(), ParticleSimulation::kMaxParticleCount),
                      0, __FILE__, __LINE__, kWarning, GetInstanceID());
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // The clamp to 0 comes before the cast: a negative maximum would otherwise turn into a huge
    // size_t and raise the warning.
    if (size_t(std::max(m_Data.modules.initial.maxNumParticles, 0)) > ParticleSimulation::kMaxParticleCount)
        ReportParticleCap();
    m_Data.modules.initial.AwakeFromLoad(m_Data.settings);
    m_Data.modules.shape.AwakeFromLoad(this, m_Data.settings);
    // The modules are set up for each load, but an inactive system or a default load goes no
    // further and leaves the playback state alone.
    if (!IsActive() || awakeMode == kDefaultAwakeFromLoad)
        return;
    TakeTransform();
    m_Data.state.maxScriptParticleSize = 0.0f;
    m_Data.state.proceduralInvalid = false;
    if (IsWorldPlaying() && m_Data.settings.playOnAwake)
        Play(true);
    // Particles that are still alive need updates even when the system isn't playing.
    if (m_Data.particles.Count() != 0 || m_Data.state.playing)
        AddToActiveList();
}

void ParticleSystem::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The jobs must end while the system is still on the list, because SyncJobs finishes just the
    // systems it finds there.
    SyncJobs();
    RemoveFromActiveList();
}

// Gives a system without a renderer one with the default particle material. An existing renderer
// and its materials are left untouched.
void ParticleSystem::SmartReset()
{
    Super::SmartReset();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    std::string error;
    Component* added = AddComponent(*gameObject, ClassID(ParticleSystemRenderer), nullptr, &error);
    if (added == nullptr)
    {
        ErrorStringObject(error, GetInstanceID());
        return;
    }
    Renderer& renderer = static_cast<Renderer&>(*added);
    if (renderer.GetMaterialCount() == 0)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(GetBuiltinResourceManager().GetResource<Material>("Default-Particle.mat"), 0);
}

// Starts or resumes. After Stop, the clock, loop count and emission carry begin anew; after Pause,
// stopped is false and they go on where they were. Sub-emitters are refused, since they emit for
// their parent alone.
void ParticleSystem::Play(bool autoPrewarm)
{
    ParticleSystemRuntimeState& state = m_Data.state;
    if (!IsActive() || state.isSubEmitter)
        return;
    state.stopEmitting = false;
    state.playing = true;
    if (state.stopped)
    {
        if (!m_Data.settings.prewarm)
            state.delayRemaining = m_Data.settings.startDelay;
        else if (autoPrewarm)
        {
            // Prewarm goes through Simulate, which calls Play(false); that false is what keeps the
            // two from calling each other without end.
            Prewarm();
            // The prewarm's fast-forward leaves the system paused; this Play goes on playing it.
            state.stopEmitting = false;
            state.playing = true;
        }
        state.time = 0.0f;
        state.loopCount = 0;
        state.proceduralInvalid = false;
        state.accumulatedTime = 0.0f;
        state.emission = ParticleEmissionState();
    }
    TakeRendererSettings();
    // A procedural system that is out of view needs no updates. It is culled again with a new time
    // stamp and catches up in BecameVisible.
    if (state.culled && ParticleSimulation::CanUseProcedural(m_Data))
        Cull();
    else
        AddToActiveList();
}

// Throws the particles away and notes the time, which is enough to rebuild a procedural system
// later. Outside a playing world nothing is culled.
void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    ParticleSystemRuntimeState& state = m_Data.state;
    state.culled = true;
    m_Data.particles.Resize(0);
    m_Data.pending.Resize(0);
    state.emissionRecords.clear();
    // With no particles left and no emission to come, there is nothing to resume on becoming
    // visible.
    if (state.stopEmitting)
        state.playing = false;
    const TimeManager* time = GetTimeManagerPtr();
    state.cullTime = time != nullptr ? time->GetCurTime() : 0.0;
    RemoveFromActiveList();
}

void ParticleSystem::BecameInvisible()
{
    // Cull empties buffers that a job may be writing, so the jobs have to end first. The renderer
    // settings are then refreshed because a stretched renderer rules out the procedural mode.
    SyncJobs();
    TakeRendererSettings();
    if (!m_Data.state.culled && ParticleSimulation::CanUseProcedural(m_Data))
        Cull();
}

void ParticleSystem::BecameVisible()
{
    SyncJobs();
    ParticleSystemRuntimeState& state = m_Data.state;
    if (!state.culled)
        return;
    state.culled = false;
    TakeRendererSettings();
    if (!state.playing || !IsWorldPlaying() || !ParticleSimulation::CanUseProcedural(m_Data))
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : state.cullTime;
    // Total time played is whole loops, plus the time in the current loop, plus the time out of
    // view. With a length of 5, 2 loops, time 1.5 and 4 s away, it is 10 + 1.5 + 4 = 15.5. The sum
    // is done in double and narrowed at the end.
    Simulate(float(double(state.loopCount) * m_Data.settings.lengthInSec + state.time + (now - state.cullTime)), true);
    Play(true);
}

void ParticleSystem::TakeRendererSettings()
{
    ParticleStretch& stretch = m_Data.stretch;
    // Reset first, so a system that has lost its renderer counts as unstretched.
    stretch = ParticleStretch();
    if (const ParticleSystemRenderer* renderer = QueryComponent<ParticleSystemRenderer>())
    {
        stretch.stretched = renderer->GetRenderMode() == kParticleRenderStretched;
        stretch.lengthScale = renderer->GetLengthScale();
        stretch.velocityScale = renderer->GetVelocityScale();
    }
}

// Ends emission but not the living particles: playing stays true and the system stays on the
// active list until EndUpdateAll finds it empty.
void ParticleSystem::Stop()
{
    m_Data.state.stopped = true;
    m_Data.state.stopEmitting = true;
}

// Freezes the particles by taking the system off the active list. Clearing stopped makes the next
// Play resume instead of restarting.
void ParticleSystem::Pause()
{
    m_Data.state.playing = false;
    m_Data.state.stopped = false;
    RemoveFromActiveList();
}

void ParticleSystem::Clear(bool updateBounds)
{
    m_Data.particles.Resize(0);
    m_Data.pending.Resize(0);
    m_Data.state.emissionRecords.clear();
    // A system that no longer emits has nothing left to update once its particles are gone; one
    // that still emits stays active and refills.
    if (m_Data.state.stopEmitting)
    {
        m_Data.state.playing = false;
        RemoveFromActiveList();
    }
    if (updateBounds)
    {
        ParticleSimulation::UpdateBounds(m_Data);
        FinishUpdate();
    }
}

// A paused system counts as alive even without particles, because stopped is false for it.
bool ParticleSystem::IsAlive() const
{
    return m_Data.state.playing || !m_Data.state.stopped || m_Data.particles.Count() != 0;
}

void ParticleSystem::AddToActiveList()
{
    if (m_ActiveIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& systems = Active().systems;
    m_ActiveIndex = int(systems.size());
    systems.push_back(this);
}

// Removes in constant time by moving the last system into the gap: taking A from A, B, C leaves C,
// B. The index is set to -1 at the end, since the last system may be this one and the line for it
// would otherwise put the old index back. Loops that remove while walking the list must look at
// the same slot again.
void ParticleSystem::RemoveFromActiveList()
{
    if (m_ActiveIndex < 0)
        return;
    dynamic_array<ParticleSystem*>& systems = Active().systems;
    ParticleSystem* last = systems.back();
    systems[m_ActiveIndex] = last;
    last->m_ActiveIndex = m_ActiveIndex;
    systems.pop_back();
    m_ActiveIndex = -1;
}

size_t ParticleSystem::GetActiveCount()
{
    return Active().systems.size();
}

// The main-thread half of an update: gathers what the job will read and makes room for what it
// will write. It also marks this system's sub-emitters as such, so it writes to other systems and
// must not run while their jobs do.
void ParticleSystem::PrepareUpdate(float dt, const ParticleStepMode& mode)
{
    ParticleSystemRuntimeState& state = m_Data.state;
    // Has to be read before TakeTransform overwrites the matrix, or the emitter velocity would
    // come out as zero.
    const Vector3f oldPosition = state.localToWorld.GetPosition();
    TakeTransform();
    // Moving 0.1 units in 0.02 s gives 5 units per second. For very short frames the previous
    // velocity stays, which avoids dividing by a dt near zero. Particles that move with the
    // transform get no emitter velocity.
    if (state.playing && dt > kMinFrameDelta)
        state.emitterVelocity = m_Data.settings.moveWithTransform
                                    ? Vector3f(0, 0, 0)
                                    : (state.localToWorld.GetPosition() - oldPosition) / dt;
    m_Data.particles.MergePending(m_Data.pending);
    TakeRendererSettings();
    const ParticleSystemModules& modules = m_Data.modules;
    // Both buffers get the same optional arrays, because pending particles are later merged into
    // the live ones. The same goes for the emit accumulators below.
    if (modules.rotation.enabled || modules.rotationBySpeed.enabled)
    {
        if (!m_Data.particles.usesAngularVelocity)
            m_Data.particles.EnableAngularVelocity();
        if (!m_Data.pending.usesAngularVelocity)
            m_Data.pending.EnableAngularVelocity();
    }
    if (modules.sub.enabled)
    {
        const int births = modules.sub.CountSubEmitters(kSubEmitterBirth);
        if (births > 0)
        {
            m_Data.particles.SetEmitAccumulatorCount(births);
            m_Data.pending.SetEmitAccumulatorCount(births);
        }
    }
    const int subEmitters = ParticleSimulation::PrepareSubEmitters(m_Data);
    state.subEmitterEvents.clear();
    m_Data.subEmitterEventCapacity = 0;
    // Reserved here so that the job can add events without the array growing. With 2 sub-emitters
    // and an estimate of 50 there is room for 100 events; an estimate of 1000 is cut from 2000 to
    // 1024. Synchronous updates deliver directly and need no queue.
    if (state.deferSubEmitterEvents && subEmitters > 0)
    {
        const UInt64 estimate = ParticleSimulation::EstimateEmitCount(m_Data, dt, mode);
        m_Data.subEmitterEventCapacity = size_t(std::min<UInt64>(UInt64(subEmitters) * estimate, kMaxSubEmitterEvents));
        state.subEmitterEvents.reserve(m_Data.subEmitterEventCapacity);
    }
    if (modules.collision.enabled)
        modules.collision.Prepare(m_Data.settings, m_Data.state);
    if (modules.externalForces.enabled)
    {
        const TimeManager* time = GetTimeManagerPtr();
        ExternalForcesModule::Prepare(state, time != nullptr ? time->GetCurTime() : 0.0);
    }
}

// The main-thread half after the simulation. Events are delivered before the records are cleared,
// because they find their target by index in them; the bounds go to the renderer last.
void ParticleSystem::FinishUpdate()
{
    DispatchSubEmitterEvents();
    for (std::vector<SubEmitterRecord>& records : m_Data.subEmitters)
        records.clear();
    m_Data.state.windZones.clear();
    m_Data.state.collisionPlanes.clear();
    m_Data.particles.MergePending(m_Data.pending);
    if (ParticleSystemRenderer* renderer = QueryComponent<ParticleSystemRenderer>())
        renderer->SetLocalBounds(ComputeRenderBounds());
}

void ParticleSystem::DispatchSubEmitterEvents()
{
    dynamic_array<SubEmitterEvent>& events = m_Data.state.subEmitterEvents;
    for (const SubEmitterEvent& event : events)
    {
        if (event.type < kSubEmitterBirth || event.type > kSubEmitterDeath)
            continue;
        const std::vector<SubEmitterRecord>& records = m_Data.subEmitters[event.type];
        // The index is checked against this frame's records, and an event without a matching
        // record is skipped. The jobs are over by now, so the particles go straight into the live
        // buffer.
        if (event.subEmitterIndex >= 0 && size_t(event.subEmitterIndex) < records.size())
            records[event.subEmitterIndex].system->EmitFromSubEmitterEvent(event, false);
    }
    events.clear();
    m_Data.subEmitterEventCapacity = 0;
}

// Starts the particles of one parent event in this system. The event's world-space position and
// velocity become an emitter matrix, the count is cut to the room left, and older events are then
// stepped forward to the present.
void ParticleSystem::EmitFromSubEmitterEvent(const SubEmitterEvent& event, bool toPending)
{
    if (event.count <= 0)
        return;
    ParticleSystemRuntimeState& state = m_Data.state;
    // The emitter faces along the parent's velocity.
    const Vector3f forward = SafeNormalize(event.velocity);
    // Blends the up vector so that it is never parallel to forward: a parent moving along z gives
    // c = 1 and up = y, one moving along x gives c = 0 and up = z.
    const float c = std::fabs(Dot(forward, Vector3f(0, 0, 1)));
    const Vector3f up = (1.0f - c) * Vector3f(0, 0, 1) + c * Vector3f(0, 1, 0);
    Quaternionf rotation(0, 0, 0, 1);
    if (!LookRotationToQuaternion(forward, up, rotation))
        rotation = Quaternionf(0, 0, 0, 1);
    Matrix4x4f emitter;
    emitter.SetTR(event.position, rotation);
    Vector3f velocity = event.velocity;
    if (m_Data.settings.moveWithTransform)
    {
        Matrix4x4f local;
        MultiplyMatrices4x4(&state.worldToLocal, &emitter, &local);
        emitter = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }

    ParticleBuffer& target = toPending ? m_Data.pending : m_Data.particles;
    const bool wasEmpty = target.Count() == 0;
    const size_t start = target.Count();
    // Pending particles join the live ones: together they stay within the maximum.
    const size_t held = start + (toPending ? m_Data.particles.Count() : 0);
    const size_t limit = ParticleSimulation::MaxParticles(m_Data);
    // With a maximum of 1000, 990 live, 5 pending and an event of 20 for the pending buffer, start
    // is 5, held 995 and room 5, so wanted is 10. The comparison guards the unsigned subtraction
    // when the system is already over its limit.
    const size_t wanted = start + std::min(size_t(event.count), limit > held ? limit - held : 0);
    if (wanted == start || !target.Resize(wanted))
        return;
    float emitTime = event.emitTime;
    // The event's time runs on past the loop's end: 12 s with a length of 5 becomes 2 s.
    if (m_Data.settings.looping)
        emitTime = std::fmod(emitTime, m_Data.settings.lengthInSec);
    const ParticleEmissionState emission{event.spacing, event.carry};
    ParticleSimulation::StartParticles(m_Data, target, start, event.stepTime, emitTime, UInt32(event.continuousCount),
                                       0, emitter, emission, velocity);
    // An empty system may be off the active list, and its new particles would never age there.
    // stopEmitting keeps it from emitting by itself and lets EndUpdateAll retire it once they are
    // dead.
    if (wasEmpty && IsActive())
    {
        state.playing = true;
        state.stopEmitting = true;
        AddToActiveList();
    }
    // Particles of an event that waited in the queue catch up by its age in fixed steps.
    const float f = FixedSteps().fixedDeltaTime;
    // An age of 0.05 with steps of 0.02 runs two steps and drops the last 0.01. The lower bound on
    // f prevents a near-endless loop, and the loop also ends when no particle from start on is
    // left.
    if (f > 0.0001f)
        for (float age = event.age; age >= f && start < target.Count(); age -= f)
        {
            ParticleSimulation::UpdateModules(m_Data, target, start, target.Count(), f);
            ParticleSimulation::Integrate(m_Data, target, start, f);
            if (m_Data.modules.sub.enabled)
                ParticleSimulation::UpdateBirth(m_Data, target, start, target.Count(), f);
            if (m_Data.modules.collision.enabled)
                ParticleSimulation::Collide(m_Data, target, start, f);
        }
}

AABB ParticleSystem::ComputeRenderBounds() const
{
    // Starts inside out, so the first box enclosed replaces it entirely.
    MinMaxAABB box(Vector3f::infinityVec, -Vector3f::infinityVec);
    EncloseRenderBounds(m_Data.state.worldToLocal, true, box);
    return AABB(box);
}

// Adds this system's bounds and goes on into its children. A child with its own renderer is left
// out together with everything below it, and a child object without a particle system ends its
// branch.
void ParticleSystem::EncloseRenderBounds(const Matrix4x4f& rendererWorldToLocal, bool root, MinMaxAABB& box) const
{
    if (!root && QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    // Into the renderer's space, which has no scale: through world space unless this is the
    // renderer's own system simulating in its local space.
    AABB bounds(m_Data.state.bounds);
    if (!root || m_Data.settings.SimulatesInWorldSpace())
    {
        // World-space bounds need just the renderer's matrix. Those of a child simulating locally
        // go through the child's localToWorld first.
        Matrix4x4f toRenderer = rendererWorldToLocal;
        if (!m_Data.settings.SimulatesInWorldSpace())
            MultiplyMatrices4x4(&rendererWorldToLocal, &m_Data.state.localToWorld, &toRenderer);
        AABB moved;
        TransformAABBByMatrix(bounds, toRenderer, moved);
        bounds = moved;
    }
    box.Encapsulate(bounds);
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (const ParticleSystem* child = transform->GetChild(i).QueryComponent<ParticleSystem>())
            child->EncloseRenderBounds(rendererWorldToLocal, false, box);
}

void ParticleSystem::UpdateSynchronously(float dt, const ParticleStepMode& mode, bool procedural, int budget)
{
    // Must be set before PrepareUpdate, which would otherwise reserve a queue. Sub-emission now
    // goes directly into the sub-emitters' pending buffers.
    m_Data.state.deferSubEmitterEvents = false;
    PrepareUpdate(dt, mode);
    ParticleSimulation::Update(m_Data, m_Data.particles, dt, mode, procedural, budget);
    FinishUpdate();
}

// Advances by t in fixed steps or, with restart, rebuilds the system as it would be t seconds
// after its start. When the update has run, the system is left paused, so callers that want it to
// go on must call Play.
void ParticleSystem::Simulate(float t, bool restart)
{
    ParticleSystemRuntimeState& state = m_Data.state;
    const ParticleStepMode fixed = FixedSteps();
    if (!restart)
    {
        state.playing = true;
        UpdateSynchronously(t, fixed, false, 0);
        state.playing = false;
        state.stopped = false;
        RemoveFromActiveList();
        return;
    }
    m_Data.modules.initial.AwakeFromLoad(m_Data.settings);
    m_Data.modules.shape.AwakeFromLoad(this, m_Data.settings);
    // Being stopped is what makes the Play(false) below take its start branch and reset the clock,
    // delay and carry.
    state.stopped = true;
    state.stopEmitting = true;
    m_Data.particles.Resize(0);
    m_Data.pending.Resize(0);
    state.emissionRecords.clear();
    state.playing = false;
    RemoveFromActiveList();
    ParticleSimulation::UpdateBounds(m_Data);
    FinishUpdate();

    Play(false);
    // The start delay uses up time first. With a delay of 2, t = 5 leaves 3 s to simulate and no
    // delay, while t = 1 leaves 0 s and a delay of 1.
    if (state.delayRemaining > 0.0f)
    {
        state.delayRemaining -= t;
        t = std::max(-state.delayRemaining, 0.0f);
        state.delayRemaining = std::max(state.delayRemaining, 0.0f);
    }
    float window = 0.0f;
    // Just the last stretch that living particles can come from is simulated, so a long
    // fast-forward doesn't step through all of t. When nothing can be alive any more, the system
    // ends stopped and empty.
    if (!ParticleSimulation::PlaceRestartWindow(m_Data, t, fixed.fixedDeltaTime, window))
    {
        state.stopped = true;
        state.stopEmitting = true;
        Clear(true);
        return;
    }
    UpdateSynchronously(window, fixed, ParticleSimulation::CanUseProcedural(m_Data), 0);
    state.playing = false;
    state.stopped = false;
    RemoveFromActiveList();
}

void ParticleSystem::Prewarm()
{
    if (m_Data.settings.prewarm && m_Data.settings.looping)
        Simulate(0.0f, true);
}

// Runs on a worker thread or, without a scheduler, inline. The delta and collision budget are read
// from members that BeginUpdateAll fills before submitting.
void* ParticleSystem::UpdateJob(void* userData)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    ParticleSimulation::Update(system.m_Data, system.m_Data.particles, system.m_JobDeltaTime, ParticleStepMode(),
                               false, system.m_CollisionBudget);
    return nullptr;
}

// Prepares all systems before the first job is submitted, because preparing one writes to its
// sub-emitters, whose jobs could otherwise be running. The budget comes next, since it decides
// which group a system joins.
void ParticleSystem::BeginUpdateAll()
{
    const float dt = FrameDeltaTime();
    if (dt < kMinFrameDelta)
        return;
    ActiveParticleSystems& active = Active();
    dynamic_array<ParticleSystem*>& systems = active.systems;
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        if (!system.IsActive())
        {
            // The system moved into this slot is examined next.
            system.RemoveFromActiveList();
            continue;
        }
        system.m_Data.state.deferSubEmitterEvents = true;
        system.PrepareUpdate(dt, ParticleStepMode());
        ++i;
    }
    active.jobsInFlight = true;
    DistributeCollisionBudget();

    // The groups are opened with their exact number of jobs, so this count and the choice of group
    // below must use the same test.
    int colliding = 0;
    for (ParticleSystem* system : systems)
        colliding += system->RunsInCollisionGroup() ? 1 : 0;
    JobScheduler* scheduler = GetJobScheduler();
    const int count = int(systems.size());
    active.worldCollisionGroup = JobScheduler::kNoJobGroup;
    active.otherGroup = JobScheduler::kNoJobGroup;
    if (scheduler != nullptr && colliding > 0)
        active.worldCollisionGroup = scheduler->BeginGroup(colliding);
    if (scheduler != nullptr && count - colliding > 0)
        active.otherGroup = scheduler->BeginGroup(count - colliding);
    for (ParticleSystem* system : systems)
    {
        system->m_JobDeltaTime = dt;
        const JobGroupID group = system->RunsInCollisionGroup() ? active.worldCollisionGroup : active.otherGroup;
        if (scheduler != nullptr)
            scheduler->SubmitJob(group, &ParticleSystem::UpdateJob, system, nullptr);
        else
            UpdateJob(system);
    }
    // Systems that query the physics scene finish before the frame goes on.
    if (scheduler != nullptr && active.worldCollisionGroup != JobScheduler::kNoJobGroup)
        scheduler->WaitForGroup(active.worldCollisionGroup);
    active.worldCollisionGroup = JobScheduler::kNoJobGroup;
}

bool ParticleSystem::CollidesWithWorld() const
{
    const CollisionModule& collision = m_Data.modules.collision;
    return IsActive() && collision.enabled && collision.type == CollisionModule::kCollideWorld;
}

bool ParticleSystem::RunsInCollisionGroup() const
{
    // An unbudgeted (quality 0) system may emit its first particles inside the job and query for them,
    // so it runs in the waited-for group even when it starts the frame empty.
    return m_CollisionBudget > 0 || (CollidesWithWorld() && m_Data.modules.collision.quality == 0);
}

// Quality 0 gets a query for each particle; the others share the raycast budget of the quality
// settings. Quality 2 takes part in one frame out of five, as its countdown runs 4, 3, 2, 1, 0 and
// then starts again.
void ParticleSystem::DistributeCollisionBudget()
{
    dynamic_array<ParticleSystem*>& systems = Active().systems;
    int budgeted = 0;
    for (ParticleSystem* system : systems)
    {
        const int quality = system->m_Data.modules.collision.quality;
        if (quality != system->m_CollisionQuality)
        {
            system->m_CollisionInterval = quality == 2 ? 4 : 0;
            system->m_CollisionCountdown = system->m_CollisionInterval;
            system->m_CollisionQuality = quality;
        }
        system->m_CollisionBudget = 0;
        if (!system->CollidesWithWorld() || system->m_CollisionCountdown != 0)
            continue;
        const int count = int(std::min<size_t>(system->m_Data.particles.Count(), size_t(INT_MAX)));
        if (quality == 0)
            system->m_CollisionBudget = count;
        else
            ++budgeted;
    }
    if (budgeted > 0)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        int remaining = quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
        // Equal shares first, then leftovers in list order. A budget of 100 for systems of 10, 50
        // and 60 particles gives a share of 33: the first pass hands out 10, 33 and 33 and leaves
        // 24, the second adds 17 and then 7, ending at 10, 50 and 40.
        const int share = remaining > 0 ? remaining / budgeted : 0;
        auto takesPart = [](const ParticleSystem& system)
        {
            return system.CollidesWithWorld() && system.m_CollisionCountdown == 0 &&
                   system.m_Data.modules.collision.quality > 0;
        };
        for (ParticleSystem* system : systems)
            if (takesPart(*system))
            {
                system->m_CollisionBudget = std::min(share, int(system->m_Data.particles.Count()));
                remaining = std::max(remaining - system->m_CollisionBudget, 0);
            }
        for (ParticleSystem* system : systems)
            if (takesPart(*system))
            {
                const int extra =
                    std::min(int(system->m_Data.particles.Count()) - system->m_CollisionBudget, remaining);
                system->m_CollisionBudget += extra;
                remaining -= extra;
            }
    }
    // The countdowns move on after the budget is shared, because takesPart reads them in both
    // passes.
    for (ParticleSystem* system : systems)
    {
        if (system->m_CollisionCountdown > 0)
            --system->m_CollisionCountdown;
        else
            system->m_CollisionCountdown = system->m_CollisionInterval;
    }
}

// May be called at any time on the main thread and returns at once when nothing is in flight. It
// waits for otherGroup alone, as BeginUpdateAll has already waited for the world-collision group.
void ParticleSystem::SyncJobs()
{
    ActiveParticleSystems& active = Active();
    if (!active.jobsInFlight)
        return;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && active.otherGroup != JobScheduler::kNoJobGroup)
        scheduler->WaitForGroup(active.otherGroup);
    active.otherGroup = JobScheduler::kNoJobGroup;
    // Clear first: finishing may reach code that syncs again.
    active.jobsInFlight = false;
    for (ParticleSystem* system : active.systems)
        system->FinishUpdate();
}

void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    dynamic_array<ParticleSystem*>& systems = Active().systems;
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystemRuntimeState& state = systems[i]->m_Data.state;
        // Stopped systems and sub-emitters leave the list here after their last particle. After a
        // removal i stays, since another system now fills that slot.
        if (systems[i]->m_Data.particles.Count() == 0 && state.playing && state.stopEmitting)
        {
            state.playing = false;
            systems[i]->RemoveFromActiveList();
        }
        else
            ++i;
    }
}
