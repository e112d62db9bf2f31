/*
 * Gathers the settings of all modules as plain values in one struct, so that callers reach every
 * module through a single object. It runs nothing itself: its one method hands the modules in turn
 * to a transfer object, and code that uses them, such as ComputeRenderData, tests a module's
 * enabled flag before it calls that module's Update.
 */
#pragma once
// The modules of one particle system, in their serialized order. Every system holds the whole set;
// each module's enabled flag decides whether it acts.

#include "Runtime/Particles/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/ColorModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/RotationModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/SizeModules.h"
#include "Runtime/Particles/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Particles/ParticleSystem/Modules/VelocityModule.h"

struct ParticleSystemModules
{
    // One template serves every kind of transfer, so the order and names cannot differ between
    // them. The strings are the names the records go by in the data: changing one would cut data
    // stored under the old name off from its member, while the C++ member can be renamed freely.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(initial, "InitialModule");
        transfer.Transfer(shape, "ShapeModule");
        transfer.Transfer(emission, "EmissionModule");
        transfer.Transfer(size, "SizeModule");
        transfer.Transfer(rotation, "RotationModule");
        transfer.Transfer(color, "ColorModule");
        transfer.Transfer(uv, "UVModule");
        transfer.Transfer(velocity, "VelocityModule");
        transfer.Transfer(force, "ForceModule");
        transfer.Transfer(externalForces, "ExternalForcesModule");
        transfer.Transfer(clampVelocity, "ClampVelocityModule");
        transfer.Transfer(sizeBySpeed, "SizeBySpeedModule");
        transfer.Transfer(rotationBySpeed, "RotationBySpeedModule");
        transfer.Transfer(colorBySpeed, "ColorBySpeedModule");
        transfer.Transfer(collision, "CollisionModule");
        transfer.Transfer(sub, "SubModule");
    }

    // The members stand in the order of the calls above; a new module needs both a member here and
    // a call there, or its settings are not transferred.
    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    SubModule sub;
};
