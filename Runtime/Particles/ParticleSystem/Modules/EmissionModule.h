#pragma once
// EmissionModule: how many particles a step emits, at a rate per second of system time or per unit of
// distance the emitter travels, plus up to four bursts at fixed times of the loop. The fraction left
// over is carried to the next step in the system's emission state.

#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRuntimeState.h"

class EmissionModule : public ParticleSystemModule
{
public:
    enum
    {
        kMaxBursts = 4
    };
    enum Type
    {
        kEmitOverTime = 0,
        kEmitOverDistance = 1
    };

    EmissionModule();

    void CheckConsistency();

    struct Count
    {
        UInt32 count;           // every particle of the step, bursts included
        UInt32 continuousCount; // the rate-emitted part
    };
    // fromTime and toTime are system times within the loop, dt the step, length the loop's length.
    Count EmissionCount(ParticleEmissionState& state, const Vector3f& emitterVelocity, float fromTime, float toTime,
                        float dt, float length) const;
    // Particles of the bursts in use whose time lies in [a, b).
    UInt32 BurstCount(float a, float b) const;

    // Serialized as "EmissionModule": the burst counts come before their times in the stream.
    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.TransferWithTypeString(m_Type, "m_Type", "int");
        transfer.Transfer(rate, "rate");
        transfer.Transfer(cnt[0], "cnt0");
        transfer.Transfer(cnt[1], "cnt1");
        transfer.Transfer(cnt[2], "cnt2");
        transfer.Transfer(cnt[3], "cnt3");
        transfer.Transfer(time[0], "time0");
        transfer.Transfer(time[1], "time1");
        transfer.Transfer(time[2], "time2");
        transfer.Transfer(time[3], "time3");
        transfer.Transfer(m_BurstCount, "m_BurstCount");
        transfer.Align();
        if (transfer.IsReading())
            CheckConsistency();
    }

    int m_Type;
    MinMaxCurve rate;
    float time[kMaxBursts];
    UInt16 cnt[kMaxBursts];
    UInt8 m_BurstCount;

private:
    // Adds total to the carry and takes out the whole particles.
    static UInt32 TakeWholeParticles(ParticleEmissionState& state, float total);
};
