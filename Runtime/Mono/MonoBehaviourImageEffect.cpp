// A script with OnRenderImage on a camera's game object post-processes that camera's image: while the
// behaviour is enabled, the camera runs it as one of its image filters, in the order of the components.

#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Drawing/ImageFilters.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"

namespace
{
// An engine assembly without the attribute class marks no method with it.
UInt8 MethodHasAttribute(const ScriptingMethod& method, MonoClass* attribute)
{
    return attribute != nullptr && ScriptingMethodHasAttribute(&method, attribute) ? 1 : 0;
}

Camera* CameraOf(const MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}
} // namespace

void MonoBehaviour::AddImageEffectAndAudioFilter()
{
    ScriptingMethod* renderImage = Method(MonoScriptCache::kRenderImageFilter);
    if (Camera* camera = renderImage != nullptr ? CameraOf(*this) : nullptr)
    {
        const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
        camera->AddImageFilter({this, &MonoBehaviour::RenderImageFilter,
                                MethodHasAttribute(*renderImage, common.imageEffectTransformsToLDR),
                                MethodHasAttribute(*renderImage, common.imageEffectOpaque)});
    }
    if (AudioCustomFilter* filter = GetAudioCustomFilter(false))
        filter->ApplyEnabled();
}

// Whatever the method table holds now: an entry left behind would outlive the behaviour.
void MonoBehaviour::RemoveImageEffect()
{
    if (Camera* camera = CameraOf(*this))
        camera->RemoveImageFilter({this, &MonoBehaviour::RenderImageFilter, 0, 0});
}
