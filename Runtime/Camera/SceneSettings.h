#pragma once
// SceneSettings: the level manager that carries a scene's precomputed occlusion data and the lists of
// static renderers and portals the data refers to by index. Loading the settings makes the occlusion
// database from the data's bytes (none when they cannot be read: cameras then cull by their frustum)
// and the renderer scene rebuild its static part before the next frame's cameras.

#include "Platform/OcclusionKit/OcclusionData.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

class OcclusionPortal;
class Renderer;

class SceneSettings;

// What the renderer scene reads of the settings' occlusion data: the data's objects and portals, mapped
// to the settings' renderer and portal lists (indices outside them resolve to nothing).
class SceneOcclusionDatabase : public OcclusionDatabase
{
public:
    explicit SceneOcclusionDatabase(const SceneSettings& settings) : m_Settings(settings) {}
    int GetObjectCount() const override;
    int GetPortalCount() const override;
    int GetObjectUserIndex(int objectIndex) const override;
    int GetPortalUserIndex(int portalIndex) const override;
    int ResolveObjectSceneHandle(int userIndex) const override;
    bool ResolvePortal(int userIndex, int portalIndex, bool& outOpen) const override;
    const OcclusionData* GetRuntimeData() const override;

private:
    const SceneSettings& m_Settings;
};

class SceneSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(SceneSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

public:
    SceneSettings(MemLabelId label, ObjectCreationMode mode);

    // Create and destroy the renderer scene.
    static void InitializeClass();
    static void CleanupClass();

    // Makes the occlusion database anew from the data and hands it to the renderer scene, which rebuilds
    // its static part before the next frame's cameras.
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    // The database made from the data when it was loaded; null without data or when it cannot be read.
    const OcclusionData* GetOcclusionData() const { return m_OcclusionData; }

    const dynamic_array<UInt8>& GetPVSData() const { return m_PVSData; }
    UInt32 GetQueryMode() const { return m_QueryMode; }
    const std::vector<PPtr<Renderer>>& GetPVSObjects() const { return m_PVSObjectsArray; }
    const std::vector<PPtr<OcclusionPortal>>& GetPVSPortals() const { return m_PVSPortalsArray; }

protected:
    ~SceneSettings() override;

private:
    dynamic_array<UInt8> m_PVSData;                       // the occlusion runtime's opaque block, as stored
    UInt32 m_QueryMode;                                   // passed to every visibility query
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;        // the static renderers, by data index
    std::vector<PPtr<OcclusionPortal>> m_PVSPortalsArray; // the portals, indexed after the renderers
    OcclusionData* m_OcclusionData = nullptr;              // made from m_PVSData; owned
    SceneOcclusionDatabase m_Database{*this};              // what the renderer scene reads of it
};
