#pragma once
// LightManager: the one list of lights that are enabled on active game objects, in the order they were
// added; the main light (the brightest directional light); and, per rendered camera, the culled
// VisibleLight records, computed inline or as one job on the job scheduler.
//
// Per camera: StartLightCulling -> FinishLightCulling (before the first read of the results) ->
// EndLightCulling. Between start and finish the lights and the list must not change (the job reads
// them).

#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Threads/JobScheduler.h"

class Light;

class LightManager
{
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Unlinks the light when linked, links it at the end, then UpdateMainLight.
    void AddLight(Light* light);
    // Unlinks it; a removed main light is replaced by the brightest remaining one.
    void RemoveLight(Light* light);
    void UpdateMainLight(Light* light);
    void RecalculateMainLight();

    Light* GetFirstLight() const { return m_FirstLight; }
    int GetLightCount() const { return m_LightCount; }
    Light* GetMainLight() const { return m_MainLight; }
    float GetMainLightBrightness() const { return m_MainLightBrightness; }

    void StartLightCulling(const LightCullingParameters& parameters, bool asJob);
    void FinishLightCulling();
    void EndLightCulling();
    // Valid after FinishLightCulling.
    const VisibleLightList& GetVisibleLights() const { return m_VisibleLights; }

    // ---- Per-object selection over the culled lights (ForwardLights.cpp) -------------------------
    // Appends the culled lights that reach the object, sorted by importance, highest first; answers
    // how many.
    int FindLightsForObject(const TransformInfo& info, UInt32 layerMask, bool excludeAuto,
                            LightForObjectArray& records) const;
    // Appends one ForwardLightsBlock and its light pointers to blocks; records keeps its size.
    void FindForwardLightsForObject(const TransformInfo& info, int layer, const ForwardLightsQuery& query,
                                    ForwardLightsBuffer& blocks, LightForObjectArray& records) const;

private:
    static void* CullLightsJob(void* manager);
    void Unlink(Light* light);

    Light* m_FirstLight;
    Light* m_LastLight;
    int m_LightCount;
    Light* m_MainLight;
    float m_MainLightBrightness; // 0 when there is no main light

    VisibleLightList m_VisibleLights; // the results of the camera being rendered
    VisibleLightList m_JobLights;     // written only by the culling job
    LightCullingParameters m_Parameters;
    JobGroupID m_JobGroup;
    bool m_CullingStarted;
    bool m_CullingAsJob;
    bool m_ResultsTaken;
};

// The brightness that ranks directional lights for the main light; 0 for lights that cannot be it.
float GetMainLightBrightness(const Light& light);

void CreateLightManager();
void DestroyLightManager();
LightManager& GetLightManager();
LightManager* GetLightManagerPtr();
