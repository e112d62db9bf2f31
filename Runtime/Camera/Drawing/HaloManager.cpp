/*
 * Stores halo records in a vector and turns them into one strip of camera-space vertices per draw.
 * Records are found by a linear search on their handle, and the vector stays in rising handle
 * order, which AddHalo needs to pick the next one. RenderHalos is reached through the queue entry
 * that AwakeFromLoad registers: it moves each centre into camera space, drops what is too near or
 * masked out, writes the rest and draws them in a single call. The material is a static shared by
 * all managers.
 */
#include "Runtime/Camera/Drawing/HaloManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Drawing/CameraSpaceVertex.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_CLASS(HaloManager)

namespace
{
PPtr<Material> s_HaloMaterial;

// Centre, centre, then each rim point followed by the centre, and one more centre: 21 vertices whose
// repeated centres join one halo's fan to the next halo with degenerate triangles.
CameraSpaceVertex* WriteHalo(CameraSpaceVertex* out, const Vector3f& c, float s, ColorRGBA32 color)
{
    struct RimPoint
    {
        float x, y, u, v;
    };
    // The rim is a square with half side s, mapped to the full 0 to 1 texture range. Its first
    // point is repeated at the end to close the fan, so nine points give 2 + 9 x 2 + 1 = 21
    // vertices, which must match kVerticesPerHalo.
    static const RimPoint kRim[9] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0},
                                     {1, 0, 1, 0.5f},  {1, 1, 1, 1},   {0, 1, 0.5f, 1}, {-1, 1, 0, 1},
                                     {-1, 0, 0, 0.5f}};
    // Camera space looks down negative z, so the added depth brings the centre nearer to the
    // camera than the rim: size 3 at z -10 puts it at about -9.
    const CameraSpaceVertex centre{Vector3f(c.x, c.y, c.z + s * 0.333f), color, 0.5f, 0.5f};
    *out++ = centre;
    *out++ = centre;
    for (const RimPoint& rim : kRim)
    {
        *out++ = CameraSpaceVertex{Vector3f(c.x + rim.x * s, c.y + rim.y * s, c.z), color, rim.u, rim.v};
        *out++ = centre;
    }
    *out++ = centre;
    return out;
}
} // namespace

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode), m_QueueEntry(*this)
{
}

HaloManager::~HaloManager()
{
    // The render manager holds a pointer to a member of this object, so the entry has to leave the
    // queue before that member is destroyed.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveQueueRenderable(&m_QueueEntry);
}

template <class TransferFunction> void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(HaloManager)

void HaloManager::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // A second wake would otherwise draw every halo twice.
    RenderManager& manager = GetRenderManager();
    manager.RemoveQueueRenderable(&m_QueueEntry);
    manager.AddQueueRenderable(&m_QueueEntry, kRenderQueue);
}

int HaloManager::AddHalo()
{
    HaloEntry entry;
    entry.position = Vector3f(0, 0, 0);
    entry.color = ColorRGBA32(0, 0, 0, 255);
    entry.size = 1.0f;
    // Handles start at 1, which leaves 0 free to mean no record. With 1, 2 and 3 in use, deleting
    // 2 makes the next handle 4, but deleting 3 hands out 3 again, so a handle must not be kept
    // after its record is deleted.
    entry.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    entry.layerMask = 1;
    m_Halos.push_back(entry);
    return entry.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, UInt32 layerMask)
{
    auto found = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const HaloEntry& e) { return e.handle == handle; });
    // An unknown handle is ignored.
    if (found == m_Halos.end())
        return;
    found->position = position;
    found->color = color;
    found->size = size;
    found->layerMask = layerMask;
}

void HaloManager::DeleteHalo(int handle)
{
    auto found = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const HaloEntry& e) { return e.handle == handle; });
    // Erasing keeps the others in order, so the last entry still has the highest handle.
    if (found != m_Halos.end())
        m_Halos.erase(found);
}

Material* HaloManager::GetHaloMaterial()
{
    Material* material = s_HaloMaterial;
    if (material == nullptr)
    {
        // Nothing is stored when the lookup fails, so the next call tries again.
        if (Shader* shader = GetBuiltinResourceManager().GetResource<Shader>("Internal-Halo.shader"))
        {
            material = Material::CreateMaterial(shader, Object::kHideAndDontSave);
            s_HaloMaterial = material;
        }
    }
    return material;
}

void HaloManager::SetHaloMaterial(Material* material)
{
    s_HaloMaterial = material;
}

void HaloManager::RenderHalos(bool skip)
{
    if (skip || m_Halos.empty())
        return;
    Material* material = GetHaloMaterial();
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (material == nullptr || camera == nullptr)
        return;

    // The cap applies to records before culling, so the chunk has room for whatever the loop below
    // can write.
    const int count = std::min<int>(int(m_Halos.size()), kMaxDrawnHalos);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* chunk = nullptr;
    if (!vbo.GetChunk(kCameraSpaceVertexChannels, UInt32(count * kVerticesPerHalo), 0, DynamicVBO::kDrawTriangleStrip,
                      &chunk, nullptr))
        return;

    const UInt32 cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    CameraSpaceVertex* out = static_cast<CameraSpaceVertex*>(chunk);
    int drawn = 0;
    for (int i = 0; i < count; ++i)
    {
        const HaloEntry& entry = m_Halos[i];
        const Vector3f c = worldToCamera.MultiplyPoint3(entry.position);
        const float s = entry.size;
        // A halo whose centre is behind the camera or nearer than its own size is dropped: with
        // size 5, z -4 goes and z -5 stays. The negated comparison also drops a NaN depth.
        if (!(c.z <= -s) || (entry.layerMask & cullingMask) == 0)
            continue;
        ColorRGBA32 color = entry.color;
        // The factor falls from 255 at two sizes to 0 at one: size 5 at z -7.5 gives floor(382.5 -
        // 255 + 0.5) = 128. Size 0 can't reach the division, because the test above has already
        // required z <= 0.
        if (c.z > -2.0f * s)
            color = color.Scale(int(std::floor(-c.z * 255.0f / s - 255.0f + 0.5f)));
        out = WriteHalo(out, c, s, ToDeviceVertexColor(color));
        ++drawn;
    }
    // Only what was written is handed over, which may be fewer vertices than were asked for, or
    // none.
    vbo.ReleaseChunk(UInt32(drawn * kVerticesPerHalo), 0);

    // The vertices are already in camera space, so the view matrix must be identity for the draw.
    // Both matrices are copied out, not kept as the device's pointers, so that the restore doesn't
    // depend on what those point to later. It runs even when the pass can't be set.
    Matrix4x4f savedView, savedWorld;
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(savedWorld.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    if (const ChannelAssigns* channels = material->SetPassWithShader(0, material->GetShader(), 0))
        vbo.DrawChunk(*channels);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

HaloManager* GetHaloManagerPtr()
{
    return static_cast<HaloManager*>(GetManagerPtrFromContext(ManagerContext::kHaloManager));
}
