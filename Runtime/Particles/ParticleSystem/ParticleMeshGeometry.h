#pragma once
// Mesh particles: a copy of a mesh per particle, turned about the particle's axis of rotation, scaled by
// its size and tinted by its colour, drawn through the device's dynamic vertex buffer in chunks that 16-bit
// indices can address.

#include "Runtime/Particles/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

class ChannelAssigns;
class GfxDevice;
class Mesh;

// A chunk closes before a particle whose mesh would take it past these.
const size_t kMaxParticleMeshChunkVertices = 65535;
const size_t kMaxParticleMeshChunkIndices = 31999;

// One usable mesh slot: the mesh and its triangle list (16-bit indices, each below its vertex count).
struct ParticleMeshSlot
{
    const Mesh* mesh;
    const UInt16* triangles;
    size_t triangleIndexCount;
};

// The triangle list of a mesh's only sub-mesh: a list copied, a strip turned into a list, anything else
// (or several sub-meshes) none. Triangles naming a vertex the mesh does not have are left out.
void BuildParticleMeshTriangles(const Mesh& mesh, dynamic_array<UInt16>& triangles);

// Which of n meshes a particle of the seed draws.
int ChooseParticleMesh(UInt32 randomSeed, int n);

// Draws every particle as its mesh in model space (world or the system's local space); a chunk the
// device cannot lend ends the draw.
void DrawParticleMeshes(GfxDevice& device, const ParticleMeshSlot* meshes, int meshCount, const Matrix4x4f& model,
                        const ParticleBuffer& buffer, const ParticleRenderData& data, const ChannelAssigns& channels,
                        bool swapRedBlue);
