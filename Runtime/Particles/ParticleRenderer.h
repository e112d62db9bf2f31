#pragma once
// ParticleRenderer (class 26): draws the particles of the legacy emitter on its game object as one quad
// each, built in the camera's space for every camera that renders it: camera-facing billboards
// (sorted far to near in mode 2), quads stretched along the velocity ahead of (1) or behind (3) the
// particle, or billboards lying horizontally (4) or standing vertically (5). A texture sheet of
// x × y tiles can run over each particle's life. Sizes are limited to a fraction of the view's width.

#include "Runtime/Math/Rect.h"
#include "Runtime/Particles/LegacyParticle.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Utilities/dynamic_array.h"

enum LegacyParticleRenderMode
{
    kLegacyBillboard = 0,
    kLegacyStretchedHead = 1, // the quad reaches ahead of the particle along its velocity
    kLegacySortedBillboard = 2,
    kLegacyStretchedTail = 3, // the quad trails behind the particle
    kLegacyHorizontalBillboard = 4,
    kLegacyVerticalBillboard = 5
};

// The texture sheet: tiles across and down, and how often it runs over a particle's life.
struct UVAnimation
{
    int xTile = 1;
    int yTile = 1;
    float cycles = 1.0f;

    static const char* GetTypeString() { return "UVAnimation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile");
        transfer.Transfer(yTile, "y Tile");
        transfer.Transfer(cycles, "cycles");
    }
};

// One vertex of a particle quad: view-space position, normal, colour, texture coordinate.
struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
};

class ParticleRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleRenderer(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Visible exactly while the emitter has particles; without an emitter off the update list.
    void UpdateSceneHandle() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Frames of the sheet, left to right from the top row; none for a single tile.
    void GenerateUVFrames();
    const dynamic_array<Rectf>& GetUVFrames() const { return m_UVFrames; }
    void SetUVFrames(const Rectf* frames, int count);
    // 0 or less is taken as 1; a change makes the frames anew.
    void SetUVAnimationXTile(int tiles);
    void SetUVAnimationYTile(int tiles);
    const UVAnimation& GetUVAnimation() const { return m_UVAnimation; }
    void SetUVAnimationCycles(float cycles) { m_UVAnimation.cycles = std::max(cycles, 0.0f); }

    int m_StretchParticles; // the render mode
    float m_LengthScale;
    float m_VelocityScale;
    float m_MaxParticleSize; // a fraction of the view's width
    float m_CameraVelocityScale;

protected:
    ~ParticleRenderer() override = default;

private:
    UVAnimation m_UVAnimation;
    dynamic_array<Rectf> m_UVFrames;
    dynamic_array<float> m_SortDepths; // kept between frames
};

// Quads for particles [0, count) into vertices (4 each); exposed for the tests and the benchmark.
struct LegacyQuadParameters
{
    Matrix4x4f view;        // the emitter's space to the camera's
    Vector3f cameraVelocity; // in the emitter's space
    Vector3f right, up;      // the axes of modes 4 and 5
    float sizeScale;  // size limit at depth z: -z × sizeScale + sizeBias
    float sizeBias;
    int mode;
    float lengthScale, velocityScale, cameraVelocityScale;
    const Rectf* frames; // null: the whole texture
    int frameCount;
    float cycles;
    bool swapRedBlue;
};
void BuildLegacyParticleQuads(const LegacyQuadParameters& parameters, const LegacyParticle* particles, size_t count,
                              LegacyParticleVertex* vertices);
// Orders the particles by depth along the matrix's third row, farthest first, as a gnome sort does
// (equal depths keep their order); depths is the scratch.
void SortLegacyParticles(const Matrix4x4f& view, LegacyParticle* particles, size_t count, dynamic_array<float>& depths);
