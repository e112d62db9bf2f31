#pragma once
// FlareManager: one record per lens flare source (lens flare components and lights with a flare) and,
// for every camera with a flare layer, one fade per record. Rendering a flare-layer camera moves each
// fade towards 1 while the source is in view and unoccluded and towards 0 otherwise, then draws every
// visible flare over the image. Made on first use and kept for the process.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <map>
#include <vector>

class Camera;
class Flare;
class Material;

class FlareManager
{
public:
    struct Record
    {
        ColorRGBAf color;
        Vector3f position; // world position, or the facing direction of a directional flare
        PPtr<Flare> flare;
        UInt32 layerMask;
        UInt32 ignoreLayers;
        float brightness;
        bool directional;
        bool used;
    };

    // The manager, after another try at its material while that is missing.
    static FlareManager& Get();

    // A record index, the lowest unused one (its fades back at 0) or a new one.
    int AddFlare();
    void UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, UInt32 layerMask, UInt32 ignoreLayers);
    void DeleteFlare(int index);

    // The camera's fades start again at 0, one per record.
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);

    // Moves the current camera's fades (3 dt in, 1.5 dt out while playing; a full step otherwise).
    void Update();
    // Updates, then draws the current camera's flares with the view matrix at identity.
    void RenderFlares();

    const std::vector<Record>& GetRecords() const { return m_Flares; }
    // Null when the camera has no flare layer registered.
    const std::vector<float>* GetFades(Camera* camera) const;

    // The shared material from the built-in "Internal-Flare.shader"; tests hand in one of their own.
    Material* GetMaterial() const;
    void SetMaterial(Material* material);

private:
    FlareManager() = default;
    void EnsureMaterial();

    std::map<Camera*, std::vector<float>> m_Cameras;
    std::vector<Record> m_Flares;
    PPtr<Material> m_Material;
};
