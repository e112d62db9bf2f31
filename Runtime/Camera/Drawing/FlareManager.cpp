/*
 * Keeps a table of lens flares and draws them for the current camera, easing each in and out as it
 * comes into view or is hidden. A flare is a slot in m_Flares, and each camera's entry holds fades
 * under the same indices, so slots are reused and not erased. RenderFlares first runs Update,
 * which moves the fades towards 1 or 0 by view, depth and occlusion tests, and then draws the
 * flares whose fade is above 0. A camera must be added before flares show in it.
 */
#include "Runtime/Camera/Drawing/FlareManager.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Drawing/Flare.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderNames.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

namespace
{
// How far along its direction a directional flare can be occluded.
const float kDirectionalOcclusionDistance = 10000.0f;
} // namespace

FlareManager& FlareManager::Get()
{
    // Created on first use and not deleted here. The material is checked on each call, so one that
    // is null, or could not be made earlier, gets another chance.
    static FlareManager* manager = new FlareManager();
    manager->EnsureMaterial();
    return *manager;
}

void FlareManager::EnsureMaterial()
{
    if (m_Material.Get() != nullptr)
        return;
    // If the shader is not found, the material stays null and RenderFlares draws nothing.
    if (Shader* shader = GetBuiltinResourceManager().GetResource<Shader>("Internal-Flare.shader"))
        m_Material = Material::CreateMaterial(shader, Object::kHideAndDontSave);
}

Material* FlareManager::GetMaterial() const
{
    return m_Material;
}

void FlareManager::SetMaterial(Material* material)
{
    m_Material = material;
}

int FlareManager::AddFlare()
{
    auto unused = std::find_if(m_Flares.begin(), m_Flares.end(), [](const Record& r) { return !r.used; });
    if (unused != m_Flares.end())
    {
        const int index = int(unused - m_Flares.begin());
        // The slot keeps its former owner's data until UpdateFlare overwrites it, but the fades
        // must restart at 0 for every camera, or the new flare would appear at the old one's
        // strength.
        unused->used = true;
        for (auto& camera : m_Cameras)
            camera.second[index] = 0.0f;
        return index;
    }
    Record record;
    record.color = ColorRGBAf(0, 0, 0, 0);
    record.position = Vector3f(0, 0, 0);
    record.layerMask = 0xFFFFFFFFu;
    // With all layers ignored, Update skips the new record, so it cannot fade in before
    // UpdateFlare has given it real values.
    record.ignoreLayers = 0xFFFFFFFFu;
    record.brightness = 0.0f;
    record.directional = false;
    record.used = true;
    m_Flares.push_back(record);
    // Every camera's fades grow along with m_Flares, since both are read with the same index.
    for (auto& camera : m_Cameras)
        camera.second.push_back(0.0f);
    return int(m_Flares.size()) - 1;
}

void FlareManager::UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, UInt32 layerMask, UInt32 ignoreLayers)
{
    // An index outside the table is ignored, as in DeleteFlare.
    if (index < 0 || index >= int(m_Flares.size()))
        return;
    Record& record = m_Flares[index];
    record.flare = flare;
    record.position = position;
    record.directional = directional;
    record.brightness = brightness;
    record.color = color;
    record.layerMask = layerMask;
    record.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int index)
{
    // The slot is only marked free; erasing it would shift the indices that other flares' owners
    // hold.
    if (index >= 0 && index < int(m_Flares.size()))
        m_Flares[index].used = false;
}

void FlareManager::AddCamera(Camera* camera)
{
    // Adding a camera again restarts all of its fades at 0.
    m_Cameras[camera].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera* camera)
{
    m_Cameras.erase(camera);
}

const std::vector<float>* FlareManager::GetFades(Camera* camera) const
{
    auto found = m_Cameras.find(camera);
    return found != m_Cameras.end() ? &found->second : nullptr;
}

void FlareManager::Update()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    auto found = m_Cameras.find(camera);
    if (camera == nullptr || found == m_Cameras.end())
        return;
    // Without a time manager there is no frame time either: a full step, as outside play.
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = IsWorldPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f;
    // Fading in takes a third of a second and fading out two thirds. A frame of 0.02 seconds steps
    // by 0.06 or 0.03, while the full step of 1 finishes either fade at once.
    const float fadeIn = 3.0f * dt, fadeOut = 1.5f * dt;
    const Vector3f origin = camera->GetGameObject().GetComponent<Transform>().GetPosition();
    GameManager* physics = static_cast<GameManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));

    std::vector<float>& fades = found->second;
    // A camera freed without its flare layer leaves its entry behind for a later camera at that address.
    fades.resize(m_Flares.size(), 0.0f);
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const Record& record = m_Flares[i];
        // A flare needs at least one of its layers to be outside ignoreLayers: layerMask 4 passes
        // when bit 2 of ignoreLayers is clear.
        if (!record.used || (~record.ignoreLayers & record.layerMask) == 0)
            continue;
        float target = 0.0f;
        // A directional flare stands where its light comes from, against the direction it faces: there
        // it is drawn and towards there the occlusion ray goes, so there it must be in view.
        const Vector3f v = camera->WorldToViewportPoint(record.directional ? origin - record.position : record.position);
        // A point behind the camera projects mirrored into the view: it is hidden like one past the far
        // plane.
        const bool outOfDepth = !record.directional && !(v.z > 0.0f && v.z < camera->GetFar());
        if (!outOfDepth && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f)
        {
            target = 1.0f;
            // For a directional flare, position holds a direction, so the ray runs against it for
            // a fixed length.
            Vector3f direction = -record.position;
            float length = kDirectionalOcclusionDistance;
            if (!record.directional)
            {
                const Vector3f toFlare = record.position - origin;
                length = Magnitude(toFlare);
                // A zero vector cannot be normalised, so a flare exactly at the camera gets an
                // arbitrary direction.
                direction = length > 0.0f ? toFlare / length : Vector3f(0, 0, 1);
            }
            // The ray ends at a positional flare, so things behind it do not hide it. Layers in
            // ignoreLayers do not block, and without a physics manager nothing does.
            if (physics != nullptr && physics->PhysicsRaycastTest(Ray(origin, direction), length, int(~record.ignoreLayers)))
                target = 0.0f;
        }
        float& fade = fades[i];
        // The target is only ever 0 or 1, so clamping there keeps a step from overshooting: 0.98
        // plus 0.06 becomes 1.
        if (fade < target)
            fade = std::min(fade + fadeIn, 1.0f);
        else if (fade > target)
            fade = std::max(fade - fadeOut, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Material* material = m_Material;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (shader == nullptr || camera == nullptr)
        return;
    // A directional flare has no place of its own and is drawn this far out, beyond the near plane
    // when it is close to the view axis. With near 0.3 and a unit direction, that is 0.6.
    const float directionalDistance = 2.0f * camera->GetNear();
    // Runs before the fades are read, both to apply this draw's step and to match their number to
    // m_Flares. Each call advances the fades, so rendering twice in a frame moves them twice.
    Update();
    auto found = m_Cameras.find(camera);
    if (found == m_Cameras.end())
        return;

    GfxDevice& device = GetGfxDevice();
    Matrix4x4f savedView, savedWorld;
    // The matrices are copied by value because the device hands out pointers, and its view matrix
    // is about to be replaced.
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(savedWorld.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
    // Flare positions are transformed to camera space here on the CPU, so the device must not
    // apply the view again.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());

    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const std::vector<float>& fades = found->second;
    Texture* previousTexture = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const Record& record = m_Flares[i];
        if (!record.used || !(fades[i] > 0.0f))
            continue;
        Flare* flare = record.flare;
        if (flare == nullptr)
            continue;
        // The direction is transformed without the camera's translation, so a directional flare
        // stays equally far away wherever the camera moves. A positional one needs the full
        // transform.
        const Vector3f p = record.directional
                               ? worldToCamera.MultiplyVector3(-record.position * directionalDistance)
                               : worldToCamera.MultiplyPoint3(record.position);
        Texture* texture = flare->GetTexture();
        if (texture == nullptr)
            continue;
        // Neighbouring flares with the same texture share one pass setup. On a change, the texture
        // is set first so that the pass is set up with it in place.
        if (texture != previousTexture)
        {
            GetGlobalProperties().SetTexture(kPropFlareTexture, texture);
            channels = material->SetPassWithShader(0, shader, 0);
            previousTexture = texture;
        }
        // No channels means the pass could not be set, so flares are skipped until a different
        // texture brings another attempt.
        if (channels != nullptr)
            flare->Render(p, fades[i] * record.brightness, record.color, *channels);
    }

    // Both matrices are put back so that later drawing does not inherit the flares' camera space.
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
