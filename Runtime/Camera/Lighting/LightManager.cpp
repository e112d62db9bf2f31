/*
 * Keeps lights in an intrusive doubly linked list whose links live in the Light objects, so adding
 * and removing need no allocation. Adding a light compares it with the stored main light, while
 * removing or dimming the main light rescans the list. Culling runs either at once into
 * m_VisibleLights or as a job into m_JobLights, which FinishLightCulling swaps in; m_ResultsTaken
 * tells which state holds. A single global instance serves the callers between CreateLightManager
 * and DestroyLightManager.
 */
#include "Runtime/Camera/Lighting/LightManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Lighting/Light.h"

namespace
{
LightManager* s_LightManager = nullptr;
}

LightManager::LightManager()
    : m_FirstLight(nullptr), m_LastLight(nullptr), m_LightCount(0), m_MainLight(nullptr),
      m_MainLightBrightness(0.0f), m_VisibleLights(kMemRenderer), m_JobLights(kMemRenderer), m_Parameters(),
      m_JobGroup(JobScheduler::kNoJobGroup), m_CullingStarted(false), m_CullingAsJob(false),
      m_ResultsTaken(false)
{
}

LightManager::~LightManager()
{
    // Unlink moves m_FirstLight on, which ends the loop. The lights are not deleted, since the
    // list does not own them.
    while (m_FirstLight != nullptr)
        Unlink(m_FirstLight);
}

// ---- The light list
// ----------------------------------------------------------------------------------------------

void LightManager::Unlink(Light* light)
{
    if (!light->m_InManagerList)
        return;
    (light->m_PrevInList != nullptr ? light->m_PrevInList->m_NextInList : m_FirstLight) = light->m_NextInList;
    (light->m_NextInList != nullptr ? light->m_NextInList->m_PrevInList : m_LastLight) = light->m_PrevInList;
    light->m_PrevInList = nullptr;
    light->m_NextInList = nullptr;
    light->m_InManagerList = false;
    --m_LightCount;
}

void LightManager::AddLight(Light* light)
{
    // A light that is already linked moves to the end instead of being linked twice.
    Unlink(light);
    light->m_PrevInList = m_LastLight;
    (m_LastLight != nullptr ? m_LastLight->m_NextInList : m_FirstLight) = light;
    m_LastLight = light;
    light->m_InManagerList = true;
    ++m_LightCount;
    UpdateMainLight(light);
}

void LightManager::RemoveLight(Light* light)
{
    // Unlinking comes first so that the rescan cannot choose this light again.
    Unlink(light);
    if (light == m_MainLight)
        RecalculateMainLight();
}

// ---- The main light
// ----------------------------------------------------------------------------------------------

float GetMainLightBrightness(const Light& light)
{
    if (light.GetType() != kLightDirectional || light.GetRenderMode() == kLightRenderModeForceVertex ||
        light.GetLightmappingForRender() == kLightmappingBakedOnly)
        return 0.0f;
    float brightness = light.GetLuminance();
    // Shadows only come from the main light in the forward base pass, so shadowing lights win.
    if (light.GetShadows() != 0)
        brightness *= 16.0f;
    return brightness;
}

void LightManager::UpdateMainLight(Light* light)
{
    // The leading :: is needed because the member function of the same name hides the free one.
    const float brightness = ::GetMainLightBrightness(*light);
    // A dimmed main light may now rank below another, which only a rescan can find. The rescan
    // clears m_MainLight first and visits each light once, so it does not come back here.
    if (light == m_MainLight && brightness < m_MainLightBrightness)
    {
        RecalculateMainLight();
        return;
    }
    // The strict comparison lets the earlier light keep its place on a tie, and a brightness of 0
    // never makes a main light. A main light that grew brighter passes too, which updates its
    // stored brightness.
    if ((m_MainLight == nullptr || brightness > m_MainLightBrightness) && brightness > 0.0f)
    {
        m_MainLight = light;
        m_MainLightBrightness = brightness;
    }
}

void LightManager::RecalculateMainLight()
{
    m_MainLight = nullptr;
    m_MainLightBrightness = 0.0f;
    for (Light* light = m_FirstLight; light != nullptr; light = light->m_NextInList)
        UpdateMainLight(light);
}

// ---- Culling
// ------------------------------------------------------------------------------------------------------

void* LightManager::CullLightsJob(void* manager)
{
    LightManager& self = *static_cast<LightManager*>(manager);
    CullLightsForCamera(self.m_Parameters, self.m_FirstLight, self.m_JobLights);
    return nullptr;
}

void LightManager::StartLightCulling(const LightCullingParameters& parameters, bool asJob)
{
    m_CullingStarted = true;
    m_CullingAsJob = asJob;
    // The job reads this copy after the call has returned. Only the pointer to the shadow data is
    // copied, so that data must live until the culling is finished.
    m_Parameters = parameters;
    m_ResultsTaken = false;
    JobScheduler* scheduler = GetJobScheduler();
    if (asJob && scheduler != nullptr)
    {
        // CullLightsForCamera appends, so the list must be empty before the job starts.
        m_JobLights.resize_uninitialized(0);
        m_JobGroup = scheduler->BeginGroup(1);
        scheduler->SubmitJob(m_JobGroup, &LightManager::CullLightsJob, this, nullptr);
        return;
    }
    m_CullingAsJob = false;
    m_VisibleLights.resize_uninitialized(0);
    CullLightsForCamera(m_Parameters, m_FirstLight, m_VisibleLights);
    m_ResultsTaken = true;
}

void LightManager::FinishLightCulling()
{
    // Inline culling and a repeated call have nothing to wait for; a second swap would bring the
    // old list back.
    if (m_ResultsTaken)
        return;
    GetJobScheduler()->WaitForGroup(m_JobGroup);
    m_JobGroup = JobScheduler::kNoJobGroup;
    m_VisibleLights.swap(m_JobLights);
    m_ResultsTaken = true;
}

void LightManager::EndLightCulling()
{
    // Call this only after FinishLightCulling: a job still running would be writing to m_JobLights
    // while it is freed.
    m_CullingAsJob = false;
    m_Parameters = LightCullingParameters();
    m_VisibleLights.clear_dealloc();
    m_JobLights.clear_dealloc();
    m_CullingStarted = false;
    m_ResultsTaken = false;
}

// ---- The instance
// ------------------------------------------------------------------------------------------------

void CreateLightManager()
{
    if (s_LightManager == nullptr)
        s_LightManager = ENGINE_NEW(LightManager, kMemRenderer)();
}

void DestroyLightManager()
{
    ENGINE_DELETE(s_LightManager, kMemRenderer);
}

LightManager& GetLightManager()
{
    // Dereferences without a check, so CreateLightManager must have run; GetLightManagerPtr suits
    // callers that may come earlier.
    return *s_LightManager;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}
