// libFuzzer target for the line, trail and legacy particle components: arbitrary bytes read against one
// component's type tree through the safe reader, then three frames updated (the legacy emitters, the
// renderers' pending updates with the object moving) and drawn by a camera's sight on the null device.
// It must end in the reader's error at worst, never in a crash, a hang or a huge allocation.
//
// Input: one mode byte (bit 0x01 reads the bytes as big-endian; the bits above pick the component, in
// the order of kKinds), then the component's bytes. The component sits on a fresh game object with the
// neighbours it works with, at their defaults; the mesh emitter's mesh is a small one of the fuzzer's
// own when bit 0x80 is set, and whatever the bytes name otherwise.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes every component with
// its defaults into that folder (a seed corpus).

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/LineRenderer.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/TrailRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Serialize/Fuzz/ObjectTransferFuzzing.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <vector>

namespace
{
// What each input can read, and the game object it is read on.
struct Kind
{
    const char* name;                       // the component's class, and the seed's file name
    std::vector<const char*> gameObject;    // the components of its game object
};

const Kind kKinds[] = {
    {"EllipsoidParticleEmitter",
     {"Transform", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer", "WorldParticleCollider"}},
    {"MeshParticleEmitter", {"Transform", "MeshParticleEmitter", "ParticleAnimator", "ParticleRenderer"}},
    {"ParticleAnimator", {"Transform", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer"}},
    {"ParticleRenderer", {"Transform", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer"}},
    {"WorldParticleCollider",
     {"Transform", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer", "WorldParticleCollider"}},
    {"LineRenderer", {"Transform", "LineRenderer"}},
    {"TrailRenderer", {"Transform", "TrailRenderer"}},
};
constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));
constexpr unsigned char kOwnMesh = 0x80;

// A stored rate could ask for the whole particle limit every frame: a fuzz input gets a few dozen.
constexpr float kMostEmission = 400;

struct FuzzWorld
{
    TypeTree trees[kKindCount];
    TimeManager* time = nullptr;
    Mesh* mesh = nullptr; // a strip of four vertices with normals
};

FuzzWorld& World()
{
    static FuzzWorld s_World;
    return s_World;
}

Component& TheComponent(GameObject& gameObject, int kind)
{
    return *gameObject.QueryComponentImplementation(Object::StringToClassID(kKinds[kind].name));
}

void WriteSeeds(const std::string& folder)
{
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        GameObject& gameObject = CreateGameObject("Seed", kKinds[kind].gameObject);
        const dynamic_array<UInt8> bytes = WriteObjectForFuzzing(TheComponent(gameObject, kind));
        WriteFuzzerSeed(folder, kKinds[kind].name, UInt8(kind << 1), bytes.data(), bytes.size());
        DestroyObjectHighLevel(&gameObject);
    }
}

Mesh* MakeStripMesh()
{
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const Vector3f vertices[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    mesh->SetVertices(vertices, 4);
    mesh->SetNormals(normals, 4);
    const UInt32 indices[6] = {0, 0, 1, 2, 3, 3}; // degenerate triangles at both ends
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangleStrip);
    return mesh;
}

// Limits that keep one input cheap, and no autodestruction: the game object is the fuzzer's to free.
void Tame(GameObject& gameObject)
{
    if (ParticleEmitter* emitter = gameObject.QueryComponent<ParticleEmitter>())
    {
        emitter->minEmission = std::clamp(emitter->minEmission, -kMostEmission, kMostEmission);
        emitter->maxEmission = std::clamp(emitter->maxEmission, -kMostEmission, kMostEmission);
    }
    if (ParticleAnimator* animator = gameObject.QueryComponent<ParticleAnimator>())
        animator->SetAutodestruct(false);
    if (TrailRenderer* trail = gameObject.QueryComponent<TrailRenderer>())
        trail->SetAutodestruct(false);
}

int InitializeTarget(int*, char***)
{
    StartObjectModelForFuzzing();
    static NullGfxDevice s_Device;
    SetGfxDevice(&s_Device);

    FuzzWorld& world = World();
    world.time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    SetManagerPtrInContext(ManagerContext::kTimeManager, world.time);
    world.time->SetCaptureFramerate(20);
    world.time->Update();
    RenderManager* renderManager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
    SetManagerPtrInContext(ManagerContext::kRenderManager, renderManager);
    // Lines and particles face the camera that is drawing: one looks down z from in front of them.
    GameObject& eye = CreateGameObject("Camera", {"Transform", "Camera"});
    eye.GetComponent<Transform>().SetPosition(Vector3f(0, 0, -10));
    renderManager->SetCurrentCamera(eye.QueryComponent<Camera>());
    world.mesh = MakeStripMesh();

    for (int kind = 0; kind < kKindCount; ++kind)
    {
        GameObject& gameObject = CreateGameObject("Template", kKinds[kind].gameObject);
        GenerateTypeTree(TheComponent(gameObject, kind), world.trees[kind]);
        DestroyObjectHighLevel(&gameObject);
    }
    WriteFuzzerSeedsWhenAsked(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const UInt8 mode = data[0];
    const bool swap = (mode & 1) != 0;
    const int kind = ((mode & 0x7F) >> 1) % kKindCount;

    FuzzWorld& world = World();
    GameObject& gameObject = CreateGameObject("Fuzzed", kKinds[kind].gameObject);
    Component& component = TheComponent(gameObject, kind);
    dynamic_array<UInt8> bytes;
    bytes.assign(data + 1, data + size);
    ReadObjectForFuzzing(component, world.trees[kind], bytes, swap);
    // The stored game object handle is the loader's to check against the game object's list; here the
    // component stays on the game object it was made on.
    component.SetGameObjectInternal(&gameObject);
    if (MeshParticleEmitter* emitter = gameObject.QueryComponent<MeshParticleEmitter>())
        if ((mode & kOwnMesh) != 0)
            emitter->SetMesh(PPtr<Mesh>(world.mesh));
    Tame(gameObject);
    component.AwakeFromLoad(kDidLoadFromDisk);

    Transform& transform = gameObject.GetComponent<Transform>();
    ChannelAssigns channels;
    for (int frame = 0; frame < 3; ++frame)
    {
        world.time->Update();
        transform.SetPosition(Vector3f(float(frame), 0, 0));
        ParticleEmitter::UpdateAllParticleSystems();
        UpdateAllRenderers();
        if (Renderer* renderer = gameObject.QueryComponent<Renderer>())
            renderer->Render(0, channels);
    }
    DestroyObjectHighLevel(&gameObject);
    return 0;
}

const FuzzTargetRegistration s_Registration("LegacyParticleFuzzer", InitializeTarget, TestOneInput);
} // namespace
