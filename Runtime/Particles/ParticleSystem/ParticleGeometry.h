#pragma once
// The quads particles are drawn as: four 52-byte vertices a particle, in camera space, for billboards,
// stretched quads and quads aligned to the horizontal or vertical plane, with texture-sheet frames, a
// size limit and normals bent towards the corners; and the chunked draw through the device's dynamic
// vertex buffer.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Particles/ParticleSystem/ParticleBuffer.h"

class ChannelAssigns;
class GfxDevice;

enum ParticleRenderMode
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4
};

struct ParticleQuadVertex
{
    Vector3f position; // camera space
    Vector3f normal;   // world space
    ColorRGBA32 color;
    Vector2f uv;
    Vector4f nextFrame; // the next sheet frame's u and v, the blend towards it, 0 (tangent channel)
};
static_assert(sizeof(ParticleQuadVertex) == 52);

// Vertex, normal, colour, first texture coordinate and tangent.
const UInt32 kParticleQuadChannels = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 5);
// Particles of one locked range (21,332 vertices).
const size_t kMaxParticlesPerQuadChunk = 5333;

struct ParticleQuadParameters
{
    int renderMode = kParticleRenderBillboard;
    Matrix4x4f modelView;   // simulation space to camera space
    Matrix4x4f viewToWorld; // the inverse view rotation
    float sizeScale = 0.0f; // a particle's size is limited to sizeScale × depth + sizeBias
    float sizeBias = 0.0f;
    int tilesX = 1;
    int tilesY = 1;
    float normalDirection = 1.0f; // 1 flat normals facing the viewer, 0 bent out to the corners
    Vector3f axisA = Vector3f(1, 0, 0); // camera space, modes 2 and 3
    Vector3f axisB = Vector3f(0, 1, 0);
    Vector3f cameraVelocity = Vector3f(0, 0, 0); // camera space, stretched mode
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
};

// The quad axes of modes 2 and 3 from the view matrix.
void SetAxisAlignedAxes(ParticleQuadParameters& parameters, const Matrix4x4f& view);

// Writes the four vertices of particles [first, last) to out.
void GenerateQuads(const ParticleQuadParameters& parameters, const ParticleBuffer& buffer,
                   const ParticleRenderData& data, size_t first, size_t last, ParticleQuadVertex* out);

// Draws every particle in chunks of at most kMaxParticlesPerQuadChunk with the view matrix set to
// identity (the vertices are in camera space) and restored after; a chunk the device cannot lend ends
// the draw.
void DrawQuads(GfxDevice& device, const ParticleQuadParameters& parameters, const ParticleBuffer& buffer,
               const ParticleRenderData& data, const ChannelAssigns& channels);
