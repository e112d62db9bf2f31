#pragma once
// ParticleSystemRenderer (class 199): draws the particles of the ParticleSystem on its game object as
// quads (billboards, stretched, horizontal or vertical) or as meshes, with the appearance modules'
// colour, size and texture-sheet frame, sorted when asked. Its bounds are the ones the particle system
// last computed.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Particles/ParticleSystem/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem/ParticleMeshGeometry.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class ParticleSystem;
struct BatchInstance;

enum ParticleSortMode
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortYoungestFirst = 2,
    kParticleSortOldestFirst = 3
};

// The appearance of particles [from, to) for drawing: colours and sizes copied from the buffer, then
// multiplied by the enabled colour and size modules; BGRA colours where the device wants them; sheet
// positions from the UV module (zeros without it, where frames exist).
struct ParticleSystemModules;
void ComputeRenderData(const ParticleSystemModules& modules, const ParticleBuffer& buffer, ParticleRenderData& data,
                       size_t from, size_t to, bool swapRedBlue);
// Reorders the particles themselves by camera depth under matrix (farthest first) or by age, and with
// them their appearance when given.
void SortParticles(const Matrix4x4f& matrix, ParticleBuffer& buffer, int mode, ParticleRenderData* data = nullptr);

class ParticleSystemRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleSystemRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    // The batcher of particle renderers: queued quad renderers of up to 5,333 particles together share
    // one locked range and one draw; a larger one, or one drawing meshes, draws on its own.
    static void RenderMultiple(const BatchInstance* instances, size_t count, const ChannelAssigns& channels);

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void UpdateSceneHandle() override;
    float GetSortingFudge() const override { return m_SortingFudge; }
    // Passed on to the particle system, which may sleep while unseen.
    void BecameVisible() override;
    void BecameInvisible() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // The particles' bounds in the renderer's local space; the renderer is updated with the others.
    void SetLocalBounds(const AABB& bounds);
    const AABB& GetLocalBounds() const { return m_LocalBounds; }

    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float scale) { m_LengthScale = scale; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float scale) { m_VelocityScale = scale; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float scale) { m_CameraVelocityScale = scale; }
    // The first mesh of the mesh render mode.
    Mesh* GetMesh() const;
    void SetMesh(PPtr<Mesh> mesh);
    // The meshes of the four slots' triangle lists, read again (the meshes may have changed).
    void RefreshMeshCache();

protected:
    ~ParticleSystemRenderer() override = default;

private:
    // total: the particles of the system and of its descendants without a renderer of their own. With
    // a batch target the quads are only written there, for the batch to draw.
    void RenderParticles(ParticleSystem& system, const ChannelAssigns& channels, size_t total,
                         ParticleQuadVertex* batchTarget = nullptr);
    // What this renderer draws now: its system's particles and those of the descendants it draws.
    size_t CountParticlesToDraw() const;
    // Writes the quads of n renderers (total particles) into one locked range and draws it once.
    static void DrawBatchGroup(ParticleSystemRenderer* const* renderers, size_t n, size_t total,
                               const ChannelAssigns& channels);
    void SetQuadParameters(ParticleSystem& system, const Matrix4x4f& view, const Matrix4x4f& model,
                           ParticleQuadParameters& parameters) const;
    // The leading run of slots whose mesh has vertices and a triangle list it still covers.
    int GetUsableMeshes(ParticleMeshSlot (&slots)[4]) const;

    int m_RenderMode;
    int m_SortMode;
    float m_MaxParticleSize; // a fraction of the view width at the particle's distance
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection;
    PPtr<Mesh> m_Meshes[4];
    dynamic_array<UInt16> m_MeshTriangles[4]; // of the slot's mesh when the cache was refreshed
    UInt16 m_MeshHighestIndex[4] = {};
    AABB m_LocalBounds;

    // Per-draw appearance, kept between draws so a warm frame allocates nothing.
    dynamic_array<ColorRGBA32> m_Colors;
    dynamic_array<float> m_Sizes;
    dynamic_array<float> m_Frames;
};
