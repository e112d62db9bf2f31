#pragma once
// HaloManager: the loaded scene's halos (of Halo components and of lights that draw one) as plain
// records, drawn at render queue 3000 for the current camera as one triangle strip in camera space:
// soft discs that face the camera and fade out as it comes within two radii.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class Material;

struct HaloEntry
{
    Vector3f position; // world space
    ColorRGBA32 color;
    float size; // radius
    int handle;
    UInt32 layerMask;
};

class HaloManager : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(HaloManager, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Halos a frame draws at most: 3120 x 21 vertices stay inside 16-bit vertex counts.
    static constexpr int kMaxDrawnHalos = 3120;
    static constexpr int kVerticesPerHalo = 21;
    static constexpr int kRenderQueue = 3000;

    HaloManager(MemLabelId label, ObjectCreationMode mode);

    // Joins the render manager's queue renderables at queue 3000, once however often it wakes.
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    // A new entry at the origin, black, size 1, layer 0; its handle is one past the last entry's.
    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, UInt32 layerMask);
    void DeleteHalo(int handle);
    const std::vector<HaloEntry>& GetHalos() const { return m_Halos; }

    // Draws the halos the current camera sees; nothing when skip is set.
    void RenderHalos(bool skip);

    // The material every halo draws with: made from the built-in "Internal-Halo.shader" on first need
    // (null while that shader is missing). Tests hand in a material of their own.
    static Material* GetHaloMaterial();
    static void SetHaloMaterial(Material* material);

protected:
    ~HaloManager() override;

private:
    class QueueEntry : public QueueRenderable
    {
    public:
        explicit QueueEntry(HaloManager& owner) : m_Owner(owner) {}
        void RenderQueue(bool hasReplacementShader) override { m_Owner.RenderHalos(hasReplacementShader); }

    private:
        HaloManager& m_Owner;
    };

    std::vector<HaloEntry> m_Halos; // in the order they were added
    QueueEntry m_QueueEntry;
};

// The loaded scene's halo manager; null while no scene has one.
HaloManager* GetHaloManagerPtr();
