/*
 * Draws a sky cube centred on the camera, and holds the component that stores a camera's own sky
 * material. RenderSkybox replaces the world and projection matrices, then picks one of two paths
 * by the material's pass count: flat textures per face through the dynamic vertex buffer, or the
 * whole cube in immediate mode. Both paths read the same face table. The component is not
 * consulted while drawing: the caller hands in the material.
 */
#include "Runtime/Camera/Drawing/Skybox.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

IMPLEMENT_CLASS(Skybox)

namespace
{
// Four vertices a face (x, y, z, u, v), faces +z, -z, +x, -x, +y, -y.
const float kSkyboxFaces[6][4][5] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
};
// Position and first texture coordinate.
const UInt32 kSkyboxChannelMask = 9;

void DrawSkyboxFaces(GfxDevice& device, Material& material, int subShader)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (int face = 0; face < 6; ++face)
    {
        void* vertices = nullptr;
        // A refused chunk loses this face only; the others are still tried.
        if (!vbo.GetChunk(kSkyboxChannelMask, 4, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
            continue;
        // Copies 4 vertices * 5 floats = 80 bytes, so the table's columns must keep the layout
        // that the channel mask asks for.
        std::memcpy(vertices, kSkyboxFaces[face], sizeof(kSkyboxFaces[face]));
        vbo.ReleaseChunk(4, 0);
        const ChannelAssigns* channels = material.SetPass(face, subShader, true);
        if (channels != nullptr)
            vbo.DrawChunk(*channels);
    }
}

void DrawSkyboxCube(GfxDevice& device, Material& material, int subShader, int passCount)
{
    for (int pass = 0; pass < passCount; ++pass)
    {
        if (material.SetPass(pass, subShader, true) == nullptr)
            continue;
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& face : kSkyboxFaces)
        {
            for (const float* v : {face[0], face[1], face[2], face[3]})
            {
                // The corner itself serves as the lookup direction. It is taken before the world
                // matrix applies, so neither the cube's size nor the camera's position changes
                // what is sampled.
                device.ImmediateTexCoordAll(v[0], v[1], v[2]);
                device.ImmediateVertex(v[0], v[1], v[2]);
            }
        }
        device.ImmediateEnd();
    }
}
} // namespace

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

template <class TransferFunction> void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", 0x800);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(Skybox)

Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox.Get();
}

void Skybox::SetMaterial(Material* material)
{
    m_CustomSkybox = material;
}

void RenderSkybox(Material* material, const Camera& camera)
{
    if (material == nullptr || material->GetShader() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);

    const float nearPlane = camera.GetNear() * 0.01f;
    Matrix4x4f projection = Matrix4x4f::identity;
    // An orthographic camera skips this and keeps the identity's x and y scale of 1; the three
    // entries below are overwritten either way.
    if (!camera.GetOrthographic())
        camera.CalculateProjectionMatrix(nearPlane, projection);
    // An infinite far plane: the cube, ten times beyond the far plane, is never clipped away.
    projection.Get(2, 2) = -0.999999f;
    projection.Get(3, 2) = -1.0f;
    // For a perspective camera, depth at distance d becomes 0.999999 - 1.999999 * nearPlane / d:
    // -1 at the near plane, and still just under 1 however large d grows.
    projection.Get(2, 3) = -1.999999f * nearPlane;

    const float scale = camera.GetFar() * 10.0f;
    Matrix4x4f world;
    world.SetScale(Vector3f(scale, scale, scale));
    const Vector3f position = camera.GetGameObject().GetComponent<Transform>().GetPosition();
    // The cube moves with the camera but takes no rotation from it, so the sky keeps its world
    // directions as the camera turns.
    world.Get(0, 3) = position.x;
    world.Get(1, 3) = position.y;
    world.Get(2, 3) = position.z;
    device.SetWorldMatrix(world.GetPtr());
    // The view matrix is not set here: the camera's own must already be on the device.
    device.SetProjectionMatrix(projection.GetPtr());

    const int subShader = material->GetShader()->GetActiveSubShaderIndex();
    const int passCount = material->GetPassCount();
    if (passCount == 6)
        DrawSkyboxFaces(device, *material, subShader);
    else
        DrawSkyboxCube(device, *material, subShader, passCount);
}
