#pragma once
// ParticleEmitter (class 88, abstract): owns the particles of a legacy particle system and creates
// them at a random rate between its two emission rates, or all at once when one-shot; its concrete
// shape places each new particle. Every emitter whose game object is active is updated once a frame,
// in the order they joined, by UpdateAllParticleSystems. At most 16,250 particles.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Particles/LegacyParticle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <list>

struct Rand;

class ParticleEmitter : public Zelta::Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(ParticleEmitter, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<LegacyParticle> Particles;

    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // ---- the frame ----------------------------------------------------------------------------------
    // Updates every listed emitter with the frame's delta time; nothing below 0.0001 s (a paused game
    // keeps its particles still).
    static void UpdateAllParticleSystems();
    // Emits, then lets the game object's animator age and move the particles, its collider bounce them
    // and its renderer follow them.
    void UpdateParticleSystem(float dt);

    // ---- what scripts call --------------------------------------------------------------------------
    // count new particles; 0 or fewer does nothing. inverseDeltaTime scales the emitter's own motion
    // into the new particles' velocity.
    void EmitCount(int count, float inverseDeltaTime);
    // One particle of these values (angles in degrees); ignored at the particle limit.
    void EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                      const ColorRGBA32& color, float rotation, float angularVelocity);
    void ClearParticles();
    // n particles from first into records; out of range logs an error and copies nothing.
    void GetParticles(LegacyScriptParticle* records, int first, int n) const;
    // Replaces the particles by the records that have energy left (at most 16,250).
    void SetParticles(const LegacyScriptParticle* records, int n);
    int GetParticleCount() const { return int(m_Particles.size()); }
    bool GetEmit() const { return m_Emit; }
    void SetEmit(bool emit);
    // Both emitter positions become the transform's (the origin when simulating locally).
    void ResetEmitterPos();

    Particles& GetParticles() { return m_Particles; }
    ParticleEmitterInfo& GetInfo() { return m_Info; }
    const Vector3f& GetEmitterPosition() const { return m_EmitterPosition; }
    const Vector3f& GetPreviousEmitterPosition() const { return m_PreviousEmitterPosition; }

    // The settings scripts read and write directly.
    float minSize, maxSize, minEnergy, maxEnergy, minEmission, maxEmission, emitterVelocityScale;
    Vector3f worldVelocity, localVelocity, tangentVelocity, rndVelocity;
    bool m_UseWorldSpace, rndRotation;
    float rndAngularVelocity, angularVelocity; // degrees per second
    bool m_Enabled, m_OneShot;

protected:
    ~ParticleEmitter() override;

    // ---- virtual operation added by ParticleEmitter -------------------------------------------------
    // Places and starts every particle from `first` to the end: v the start velocity, rotation the
    // emitter's (identity when simulating locally).
    virtual void InitParticles(Particles& particles, const Vector3f& v, const Matrix3x3f& rotation, int first) = 0;

    // Energy and start energy of a new particle from the generator; it lives its start energy plus
    // 0.001 s, as the animator removes this frame's dt.
    void InitParticleEnergy(Rand& generator, LegacyParticle& particle, float dt) const;
    // Where on the emitter's path during the frame a new particle starts: the previous emitter position,
    // moved on by part of v × dt (one draw) and by part of the emitter's own move (one draw).
    Vector3f PathPoint(Rand& generator, const Vector3f& v, float dt) const;
    // Rotation (one draw when random), spin (one draw), opaque white and size (one draw).
    void InitParticleLook(Rand& generator, LegacyParticle& particle) const;

private:
    void TimedEmit(float dt);
    void CalcEmitterVelocityAndRotation(Vector3f& velocity, Matrix3x3f& rotation, float inverseDeltaTime);
    // Joins the frame's list while active (new emitters at the front), leaves it otherwise.
    void UpdateManagerState(bool active);

    Vector3f m_EmitterPosition;
    Vector3f m_PreviousEmitterPosition;
    Particles m_Particles;
    ParticleEmitterInfo m_Info;
    float m_EmissionRemainder;
    bool m_Emit;
    bool m_FirstEmission;
    bool m_Listed;
    std::list<ParticleEmitter*>::iterator m_ListNode;
};
